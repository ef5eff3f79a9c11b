// The exchange-file writer: the save of the output buffer, the attribute
// commands with their write-only-on-change cache, and one command per entity
// record.
//
// Every record is built field by field in t_Line and copied into the buffer
// once (SendLine); numbers go straight from FToStrBuf or the integer
// formatters below into it, so a record costs no temporary texts.
//
// Saving encodes the buffer piece by piece: UTF-8 with EF BB BF when the input
// was UTF-8, else the ANSI code page. A character that the code page cannot
// hold is written as the code page's default character "?" (the host reads it
// back as such), a lone surrogate in UTF-8 as U+FFFD, and LastSave() counts
// them; nothing else is lost or reordered. The file is replaced
// atomically, so a crash or a full disk never leaves a torn exchange file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "exchange/Inside.h"
#include "exchange/Rules.h"
#include "tsurane/common/MyFunc.h"
#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/platform/Platform.h"
#include "tsurane/text/TextFile.h"

namespace {

// ---- record primitives ----
// A field is preceded by one space unless it is the first of the line (the
// line record of a straight line has no keyword).

inline void Sep(std::u16string& b) {
  if (!b.empty()) b.push_back(u' ');
}

// Decimal digits directly behind what is there, as IToStr writes them.
void AddDec(std::u16string& b, int32_t v) {
  char16_t tmp[12];
  int n = 0;
  uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  do {
    tmp[n++] = static_cast<char16_t>(u'0' + u % 10u);
    u /= 10u;
  } while (u != 0u);
  if (v < 0) b.push_back(u'-');
  while (n > 0) b.push_back(tmp[--n]);
}

// Upper-case hexadecimal digits directly behind what is there; a negative
// value gives the eight digits of its two's complement.
void AddHex(std::u16string& b, int32_t v) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  char16_t tmp[8];
  int n = 0;
  uint32_t u = static_cast<uint32_t>(v);
  do {
    tmp[n++] = kDigits[u & 15u];
    u >>= 4;
  } while (u != 0u);
  while (n > 0) b.push_back(tmp[--n]);
}

// A floating field.
void AddNum(std::u16string& b, double v) {
  Sep(b);
  char16_t tmp[kFToStrMax];
  const int n = FToStrBuf(v, tmp);
  b.append(tmp, static_cast<size_t>(n));
}

// An integer field.
void AddIntField(std::u16string& b, int32_t v) {
  Sep(b);
  AddDec(b, v);
}

// The text field: always last, a space and a double quote, then the text as
// it stands (no closing quote, no escaping).
void AddText(std::u16string& b, std::u16string_view s) {
  b.append(u" \"");
  b.append(s);
}

// line := "sl" and the corners of a triangle or a quadrilateral.
void SetSolidCorners(std::u16string& line, const TSolidCorners& c) {
  line.assign(u"sl");
  for (int32_t k = 0; k < c.n; ++k) {
    AddNum(line, c.x[k]);
    AddNum(line, c.y[k]);
  }
}

// ---- what an entity command leaves out ----
// Each command's whole rule for writing nothing, as one function of what it
// would write; the commands and OmittedByEmission both ask it, so the counts
// of the two cannot differ.

// Why a command writes nothing: the reasons of TJwwOmitted, in its order.
enum class TOmit { kNone, kNonFinite, kDegenerate, kBlankText, kInvalidCode };

template <class... D>
bool AllFinite(D... v) noexcept {
  return (std::isfinite(v) && ...);
}

// The reason for a record of these numbers whose own test gave `own`: a
// number that is not finite comes first, whatever the test found.
template <class... D>
TOmit Omission(TOmit own, D... numbers) noexcept {
  return AllFinite(numbers...) ? own : TOmit::kNonFinite;
}

TOmit Degenerate(bool degenerate) noexcept { return degenerate ? TOmit::kDegenerate : TOmit::kNone; }

void Count(TJwwOmitted& n, TOmit why) noexcept {
  switch (why) {
    case TOmit::kNone:
      break;
    case TOmit::kNonFinite:
      ++n.nonFinite;
      break;
    case TOmit::kDegenerate:
      ++n.degenerate;
      break;
    case TOmit::kBlankText:
      ++n.blankTexts;
      break;
    case TOmit::kInvalidCode:
      ++n.invalidCodes;
      break;
  }
}

TOmit LineOmission(double x1, double y1, double x2, double y2) noexcept {
  return Omission(Degenerate(PointsCoincide(x1, y1, x2, y2)), x1, y1, x2, y2);
}
TOmit PointOmission(double x, double y) noexcept { return Omission(TOmit::kNone, x, y); }
TOmit MarkOmission(double x, double y, double bai, double ang) noexcept {
  return Omission(TOmit::kNone, x, y, MarkScale(bai), ang);
}
TOmit CircleOmission(double x, double y, double r) noexcept { return Omission(Degenerate(IsZeroRadius(r)), x, y, r); }
TOmit ArcOmission(double x, double y, double r, double sa, double ea, double h, double ka) noexcept {
  return Omission(Degenerate(IsZeroRadius(r) || IsZeroValue(h)), x, y, r, sa, ea, h, ka);
}
TOmit TextOmission(double x1, double y1, double x2, double y2, std::u16string_view m) noexcept {
  if (!AllFinite(x1, y1, x2, y2)) return TOmit::kNonFinite;
  if (IsZeroValue(x2) && IsZeroValue(y2)) return TOmit::kDegenerate;
  return IsBlankText(m) ? TOmit::kBlankText : TOmit::kNone;
}
// A blank dimension text is no reason: the length is written in its place.
TOmit DimOmission(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
                  double ty2) noexcept {
  const bool degenerate = PointsCoincide(lx1, ly1, lx2, ly2) || (IsZeroValue(tx2) && IsZeroValue(ty2));
  return Omission(Degenerate(degenerate), lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2);
}
TOmit Solid2Omission(double x1, double y1, double x2, double y2) noexcept { return LineOmission(x1, y1, x2, y2); }
TOmit Solid3Omission(double x1, double y1, double x2, double y2, double x3, double y3) noexcept {
  return Omission(Degenerate(!TriangleHolds(x1, y1, x2, y2, x3, y3)), x1, y1, x2, y2, x3, y3);
}
// q is what the quadrilateral of these corners reduces to: degenerate when
// nothing remains or the triangle that remains collapses.
TOmit Solid4Omission(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                     const TSolidCorners& q) noexcept {
  const bool degenerate = q.n == 3 ? !TriangleHolds(q.x[0], q.y[0], q.x[1], q.y[1], q.x[2], q.y[2]) : q.n != 4;
  return Omission(Degenerate(degenerate), x1, y1, x2, y2, x3, y3, x4, y4);
}
TOmit CircularSolidOmission(double x, double y, double r, double h, double ka, double sa, double da,
                            bool codeHolds) noexcept {
  const TOmit own = !RoundSolidHolds(r, h) ? TOmit::kDegenerate : codeHolds ? TOmit::kNone : TOmit::kInvalidCode;
  return Omission(own, x, y, r, h, ka, sa, da);
}
TOmit RingSolidOmission(double x, double y, double r, double h, double ka, double sa, double da, double ri) noexcept {
  return Omission(Degenerate(!RoundSolidHolds(r, h) || !RingHolds(r, ri)), x, y, r, h, ka, sa, da, ri);
}
// A free text size goes out only with a finite width, height and spacing.
bool FreeSizeWritable(const TTextKind& k) noexcept { return k.mjs != 0 || AllFinite(k.w, k.h, k.d); }

}  // namespace

// The record steps of the commands: appending the built line, the cache
// rule of the integer attribute records, the solid colour record, the
// attribute bits and the start of a circular solid.
struct TJGdata::TInside::TWriter {
  // The guard of every entity command: true, and counted by its reason, when
  // the command leaves its entity out.
  static bool Omits(TJGdata& g, TOmit why) noexcept {
    if (why == TOmit::kNone) return false;
    Count(g.work.s_Omitted, why);
    return true;
  }
  // The same for an attribute record with a value that is not finite.
  static bool OmitsAttribute(TJGdata& g, bool finite) noexcept {
    if (finite) return false;
    ++g.work.s_Omitted.nonFiniteAttributes;
    return true;
  }
  // Appends t_Line as the next output line.
  static void SendLine(TJGdata& g) { GrowByBlock(g.t_Mem, g.t_MemN) = g.work.t_Line; }
  // Keyword and value (decimal, or hex for layers) when forced or changed;
  // true if written.
  static bool SendCached(TJGdata& g, bool& force, int32_t& last, int32_t value, std::u16string_view keyword, bool hex) {
    if (!force && value == last) return false;
    g.work.t_Line.assign(keyword);
    if (hex) {
      AddHex(g.work.t_Line, value);
    } else {
      AddDec(g.work.t_Line, value);
    }
    SendLine(g);
    last = value;
    force = false;
    return true;
  }
  // The colour-10 record of S_SCol and S_SColRGB, with their wider write test.
  static void SendSolidColour(TJGdata& g, int32_t rgb) {
    // Written whenever the colour in force is not already this RGB colour,
    // so a plain colour record in between always brings it back.
    if (!g.work.w_FlgCol && g.work.w_Col == kColourRgb && !g.work.w_FlgSCol && rgb == g.work.w_SlCol) return;
    g.work.t_Line.assign(u"lc10");
    AddIntField(g.work.t_Line, rgb);
    SendLine(g);
    g.work.w_SlCol = rgb;
    g.work.w_FlgSCol = false;
    g.work.w_Col = 10;
    g.work.w_FlgCol = false;
  }
  // The attribute-bit records of the three S_Attr forms.
  static void SendAttrBits(TJGdata& g, bool at1, bool at2, bool at3, bool at4, bool at5) {
    // "z4" never goes out together with "z5".
    if (at1) g.SendMem(u"z1");
    if (at2) g.SendMem(u"z2");
    if (at3) g.SendMem(u"z3");
    if (at4 && !at5) g.SendMem(u"z4");
    if (at5) g.SendMem(u"z5");
  }
  // t_Line := keyword and the seven numbers shared by "sc", "se", "so", "sg".
  static void BeginCircularSolid(TJGdata& g, std::u16string_view keyword, double x, double y, double r, double h,
                                 double ka, double sa, double da) {
    g.work.t_Line.assign(keyword);
    AddNum(g.work.t_Line, x);
    AddNum(g.work.t_Line, y);
    AddNum(g.work.t_Line, r);
    AddNum(g.work.t_Line, h);
    AddNum(g.work.t_Line, ka);
    AddNum(g.work.t_Line, sa);
    AddNum(g.work.t_Line, da);
  }
};

// ---- output buffer and saving ---------------------------------------------------

void TJGdata::SendMem(std::u16string s) { GrowByBlock(t_Mem, t_MemN) = s; }

void TJGdata::S_Init() {
  work.w_FlgLGrp = work.w_FlgLay = work.w_FlgCol = work.w_FlgLtp = work.w_FlgWid = true;
  work.w_FlgMjs = work.w_FlgMbs = work.w_FlgFont = work.w_FlgPCol = work.w_FlgSCol = true;
  work.w_LGrp = kResetValues.LGrp;
  work.w_Lay = kResetValues.Lay;
  work.w_Col = kResetValues.Col;
  work.w_Ltp = kResetValues.Ltp;
  work.w_Wid = kResetValues.Wid;
  work.w_Mjs = kResetValues.Mjs;
  work.w_MjsW = kResetValues.MjsW;
  work.w_MjsH = kResetValues.MjsH;
  work.w_MjsD = kResetValues.MjsD;
  work.w_MjsC = kResetValues.MjsC;
  work.w_Mbs = kResetValues.Mbs;
  work.w_Font = kResetValues.Font;
  work.w_PtCol = kResetValues.PtCol;
  work.w_SlCol = kResetValues.SlCol;
  work.s_Omitted = TJwwOmitted{};
}

void TJGdata::S_Comment(const std::u16string& s) {
  work.t_Line.assign(u"h#");
  work.t_Line.append(s);
  TInside::TWriter::SendLine(*this);
}

namespace {

// The bytes of a save, made piece by piece for the atomic write (or for
// memory): the buffer's lines, or "hq" alone when it is empty, each ended by
// CR LF, after the signature when UTF-8. A piece holds the lines that start
// before it passes 1 MB; its room is reused, so the encoded text is never
// held whole beside the buffer. Records why it stopped early.
class TSavePieces {
 public:
  explicit TSavePieces(const TJGdata& g)
      : mem_(g.t_Mem), count_(HeldCount(g.t_MemN, g.t_Mem.size())), utf8_(g.MojiCode) {}

  bool Next(std::string_view& piece, bool& failed) noexcept {
    try {
      if (!first_ && i_ >= count_) return false;
      bytes_.clear();
      if (first_ && utf8_) bytes_.append(textfile::kUtf8Signature);
      const bool empty = first_ && count_ == 0;
      first_ = false;
      if (empty) {
        bytes_.append("hq\r\n");
      } else if (!AppendLines()) {
        noEncoder = true;
        failed = true;
        return false;
      }
      piece = bytes_;
      return true;
    } catch (...) {
      outOfMemory = true;
      failed = true;
      return false;
    }
  }

  bool noEncoder = false;
  bool outOfMemory = false;
  size_t replaced = 0;  // characters the encoding cannot hold, written as "?" or U+FFFD

 private:
  static constexpr size_t kPiece = size_t{1} << 20;

  // Appends the lines from i_ on, each with CR LF, until the piece holds
  // kPiece bytes or the lines end. ASCII lines are written as they stand in
  // both encodings. False if no converter is available.
  bool AppendLines() {
    for (; i_ < count_ && bytes_.size() < kPiece; ++i_) {
      if (mem_.IsAscii(i_)) {
        bytes_.append(mem_.AsciiAt(i_));
      } else if (utf8_) {
        replaced += textfile::AppendUtf8(mem_.WideAt(i_), bytes_);
      } else if (!textfile::AppendAnsi(mem_.WideAt(i_), bytes_, &replaced)) {
        return false;
      }
      bytes_.append("\r\n", 2);
    }
    return true;
  }

  const TJwwMemLines& mem_;
  const size_t count_;
  const bool utf8_;
  std::string bytes_;
  size_t i_ = 0;
  bool first_ = true;
};

// Why a save to fn failed, asked before the failed save's file is deleted.
TJwwSaveStatus SaveFailure(const std::u16string& fn, const TSavePieces& pieces) {
  if (pieces.outOfMemory) return TJwwSaveStatus::OutOfMemory;
  if (pieces.noEncoder) return TJwwSaveStatus::NoEncoder;
  if (fn.empty()) return TJwwSaveStatus::NotAFile;
  switch (platform::PathKind(fn)) {
    case platform::TPathKind::kFolder:
    case platform::TPathKind::kDevice:
    case platform::TPathKind::kOther:
      return TJwwSaveStatus::NotAFile;
    default:
      return TJwwSaveStatus::Unwritable;
  }
}

}  // namespace

bool TJGdata::SaveTempFile(const std::u16string& fn) { return SaveTempFile(fn, platform::DefaultSaveOptions()); }

bool TJGdata::SaveTempFileKeepingOld(const std::u16string& fn) {
  return SaveTempFileKeepingOld(fn, platform::DefaultSaveOptions());
}

bool TJGdata::SaveTempFile(const std::u16string& fn, const platform::TSaveOptions& options) {
  if (SaveTempFileKeepingOld(fn, options)) return true;
  // The atomic save has removed its temporary file and left the target as it
  // was; the host must still not read a stale file as the result.
  if (FileExist(fn)) FileDel(fn);
  return false;
}

bool TJGdata::SaveTempFileKeepingOld(const std::u16string& fn, const platform::TSaveOptions& options) {
  TSavePieces pieces(*this);
  bool saved = false;
  try {
    platform::ClearLastError();
    saved = platform::WriteFileAtomicPieces(
        fn, [&pieces](std::string_view& piece, bool& failed) { return pieces.Next(piece, failed); }, options);
  } catch (...) {
    pieces.outOfMemory = true;  // the function object could not be made
  }
  work.s_Last = TJwwSaveResult{};
  if (saved) {
    work.s_Last.status = TJwwSaveStatus::Saved;
    work.s_Last.replaced = pieces.replaced;
    return true;
  }
  // The system's reason first: telling the failure apart asks the system again.
  try {
    std::u16string reason = LastSystemReason();
    work.s_Last.status = SaveFailure(fn, pieces);
    if (work.s_Last.status == TJwwSaveStatus::Unwritable) work.s_Last.systemMessage = std::move(reason);
  } catch (...) {
    // the reason stays without the system's text
    if (work.s_Last.status == TJwwSaveStatus::NotSaved) work.s_Last.status = TJwwSaveStatus::Unwritable;
  }
  return false;
}

bool TJGdata::SaveTempBytes(std::string& out) {
  TSavePieces pieces(*this);
  work.s_Last = TJwwSaveResult{};
  out.clear();
  std::string_view piece;
  bool failed = false;
  try {
    while (pieces.Next(piece, failed)) out.append(piece);
  } catch (...) {
    pieces.outOfMemory = failed = true;
  }
  if (!failed) {
    work.s_Last.status = TJwwSaveStatus::Saved;
    work.s_Last.replaced = pieces.replaced;
    return true;
  }
  work.s_Last.status = pieces.outOfMemory ? TJwwSaveStatus::OutOfMemory : TJwwSaveStatus::NoEncoder;
  out.clear();  // nothing half-made
  return false;
}

std::u16string_view SaveStatusText(TJwwSaveStatus status) noexcept {
  switch (status) {
    case TJwwSaveStatus::Saved:
      return u"saved";
    case TJwwSaveStatus::NotSaved:
      return u"not saved yet";
    case TJwwSaveStatus::NotAFile:
      return u"not a file that can be replaced";
    case TJwwSaveStatus::Unwritable:
      return u"cannot be written";
    case TJwwSaveStatus::NoEncoder:
      return u"no converter for the encoding";
    case TJwwSaveStatus::OutOfMemory:
      return u"out of memory while saving";
  }
  return u"unknown save status";
}

std::u16string TJwwSaveResult::Message() const {
  std::u16string m(SaveStatusText(status));
  if (!systemMessage.empty()) m.append(u" (").append(systemMessage).append(u")");
  return m;
}

std::u16string TJwwOmitted::Message() const {
  struct TPhrase {
    int64_t count;
    std::u16string_view one, many;
  };
  const TPhrase phrases[] = {
      {nonFinite, u"entity with a number that is not finite", u"entities with a number that is not finite"},
      {degenerate, u"degenerate entity", u"degenerate entities"},
      {blankTexts, u"blank text", u"blank texts"},
      {invalidCodes, u"circular solid with a code it does not take", u"circular solids with a code they do not take"},
      {blockInsertions, u"block insertion", u"block insertions"},
      {nonFiniteAttributes, u"attribute record with a number that is not finite",
       u"attribute records with a number that is not finite"},
  };
  std::u16string m;
  for (const TPhrase& p : phrases) {
    if (p.count == 0) continue;
    if (!m.empty()) m.append(u", ");
    const std::string digits = std::to_string(p.count);
    m.append(digits.begin(), digits.end()).append(u" ").append(p.count == 1 ? p.one : p.many);
  }
  return m;
}

// ---- attribute commands -----------------------------------------------------------

void TJGdata::S_Area() {
  if (TInside::TWriter::OmitsAttribute(*this, AllFinite(AreaX1, AreaY1, AreaX2, AreaY2))) return;
  work.t_Line.assign(u"hn");
  AddNum(work.t_Line, AreaX1);
  AddNum(work.t_Line, AreaY1);
  AddNum(work.t_Line, AreaX2);
  AddNum(work.t_Line, AreaY2);
  TInside::TWriter::SendLine(*this);
}

void TJGdata::S_LGrp(int32_t lgrp) {
  // The host selects the layer within the new group afresh.
  if (TInside::TWriter::SendCached(*this, work.w_FlgLGrp, work.w_LGrp, lgrp, u"lg", true)) work.w_FlgLay = true;
}

void TJGdata::S_Lay(int32_t lay) { TInside::TWriter::SendCached(*this, work.w_FlgLay, work.w_Lay, lay, u"ly", true); }

void TJGdata::S_Col(int32_t col, int32_t mode) {
  if (mode == 1) col = TInside::ConvCol(*this, col);
  if (TInside::TWriter::SendCached(*this, work.w_FlgCol, work.w_Col, col, u"lc", false)) work.w_FlgSCol = false;
}

void TJGdata::S_Ltp(int32_t ltp, int32_t mode) {
  if (mode == 1) ltp = TInside::ConvLtp(*this, ltp);
  TInside::TWriter::SendCached(*this, work.w_FlgLtp, work.w_Ltp, ltp, u"lt", false);
}

void TJGdata::S_Wid(int32_t wid) {
  // Widths go out only when the host sent one: it did not ask for them otherwise.
  if (!WidF) return;
  TInside::TWriter::SendCached(*this, work.w_FlgWid, work.w_Wid, LineWidth(wid, CurWid), u"lw", false);
}

void TJGdata::S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode) {
  if (mode == 1) col = TInside::ConvCol(*this, col);
  const TTextKind k = ResolveTextKind({mjs, mw, mh, md, col}, {CurMjs, CurMjsW, CurMjsH, CurMjsD, CurMjsC});
  const bool sizeChanged =
      k.mjs == 0 && (k.w != work.w_MjsW || k.h != work.w_MjsH || k.d != work.w_MjsD || k.col != work.w_MjsC);
  if (!work.w_FlgMjs && k.mjs == work.w_Mjs && !sizeChanged) return;
  if (TInside::TWriter::OmitsAttribute(*this, FreeSizeWritable(k))) return;
  if (k.mjs != 0) {
    work.t_Line.assign(u"cn");
    AddDec(work.t_Line, k.mjs);
  } else {
    work.t_Line.assign(u"cn0");
    AddNum(work.t_Line, k.w);
    AddNum(work.t_Line, k.h);
    AddNum(work.t_Line, k.d);
    AddNum(work.t_Line, static_cast<double>(k.col));  // the host reads the colour as a number
    work.w_MjsW = k.w;
    work.w_MjsH = k.h;
    work.w_MjsD = k.d;
    work.w_MjsC = k.col;
  }
  TInside::TWriter::SendLine(*this);
  work.w_Mjs = k.mjs;
  work.w_FlgMjs = false;
}

void TJGdata::S_Mbs(int32_t mbs) {
  TInside::TWriter::SendCached(*this, work.w_FlgMbs, work.w_Mbs, TextCode(mbs), u"cc", false);
}

void TJGdata::S_Font(const std::u16string& fnt) { TInside::SendFont(*this, fnt, nullptr); }

void TJGdata::TInside::SendFont(TJGdata& g, const std::u16string& fnt, const TJwwFontName* shared) {
  const bool current = MeansFirstFont(fnt);
  const std::u16string& font = current ? g.CurFont : fnt;
  if (!g.work.w_FlgFont && (&font == &g.work.w_Font.str() || font == g.work.w_Font.str())) return;
  // The quote keeps a name with spaces in one field when it is read back.
  g.work.t_Line.assign(u"cn\"$");
  g.work.t_Line.append(font);
  TInside::TWriter::SendLine(g);
  if (shared != nullptr && !current) {
    g.work.w_Font = *shared;
  } else {
    g.work.w_Font = font;
  }
  g.work.w_FlgFont = false;
}

void TJGdata::S_PCol(int32_t col, int32_t mode) {
  if (mode == 1) col = TInside::ConvCol(*this, col);
  TInside::TWriter::SendCached(*this, work.w_FlgPCol, work.w_PtCol, col, u"pn", false);
}

void TJGdata::S_SCol(int32_t col) { TInside::TWriter::SendSolidColour(*this, SolidColour(col)); }

void TJGdata::S_SColRGB(int32_t r, int32_t g, int32_t b) {
  TInside::TWriter::SendSolidColour(*this, MakeRGB(RgbComponent(r), RgbComponent(g), RgbComponent(b)));
}

void TJGdata::S_Attr(int32_t att) {
  TInside::TWriter::SendAttrBits(*this, (att & 1) != 0, (att & 2) != 0, (att & 4) != 0, (att & 8) != 0,
                                 (att & 16) != 0);
}

void TJGdata::S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5) {
  TInside::TWriter::SendAttrBits(*this, at1, at2, at3, at4, at5);
}

void TJGdata::S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5) {
  TInside::TWriter::SendAttrBits(*this, at1 != 0, at2 != 0, at3 != 0, at4 != 0, at5 != 0);
}

// ---- entity commands ------------------------------------------------------------------

void TJGdata::S_Line(double x1, double y1, double x2, double y2) {
  if (TInside::TWriter::Omits(*this, LineOmission(x1, y1, x2, y2))) return;
  work.t_Line.clear();
  AddNum(work.t_Line, x1);
  AddNum(work.t_Line, y1);
  AddNum(work.t_Line, x2);
  AddNum(work.t_Line, y2);
  TInside::TWriter::SendLine(*this);
}

void TJGdata::S_PLineStart() { SendMem(u"pl"); }

void TJGdata::S_PLineEnd() { SendMem(u"#"); }

void TJGdata::S_PLine() {
  // t_PLineN is a public field: never read past the segments that exist.
  const int32_t n = static_cast<int32_t>(HeldCount(t_PLineN, t_PLine.size()));
  if (n <= 0) return;
  if (n == 1) {
    const TJwwPLine& s = t_PLine[0];
    S_Line(s.x1, s.y1, s.x2, s.y2);
    return;
  }
  S_PLineStart();
  for (int32_t k = 0; k < n; ++k) {
    const TJwwPLine& s = t_PLine[static_cast<size_t>(k)];
    S_Line(s.x1, s.y1, s.x2, s.y2);
  }
  S_PLineEnd();
}

void TJGdata::S_PLineReset() {
  t_PLineN = 0;
  t_PLine = {};
}

void TJGdata::S_PLineSet(double px1, double py1, double px2, double py2) {
  // t_PLineN is a public field: a negative count starts afresh, and a full
  // one takes no more segments (counting on would overflow).
  if (t_PLineN < 0) t_PLineN = 0;
  if (t_PLineN == INT32_MAX) return;
  ++t_PLineN;
  t_PLine.resize(static_cast<size_t>(t_PLineN));
  t_PLine.back() = TJwwPLine{px1, py1, px2, py2};
}

void TJGdata::S_Ten(double x, double y) {
  if (TInside::TWriter::Omits(*this, PointOmission(x, y))) return;
  work.t_Line.assign(u"pt");
  AddNum(work.t_Line, x);
  AddNum(work.t_Line, y);
  TInside::TWriter::SendLine(*this);
}

void TJGdata::S_Mark(double x, double y, double bai, double ang, int32_t cod) {
  if (TInside::TWriter::Omits(*this, MarkOmission(x, y, bai, ang))) return;
  work.t_Line.assign(u"pt");
  AddNum(work.t_Line, x);
  AddNum(work.t_Line, y);
  AddNum(work.t_Line, MarkScale(bai));
  AddNum(work.t_Line, ang);
  AddIntField(work.t_Line, MarkCode(cod));
  TInside::TWriter::SendLine(*this);
}

void TJGdata::S_Circle(double x, double y, double r) {
  if (TInside::TWriter::Omits(*this, CircleOmission(x, y, r))) return;
  work.t_Line.assign(u"ci");
  AddNum(work.t_Line, x);
  AddNum(work.t_Line, y);
  AddNum(work.t_Line, r);
  TInside::TWriter::SendLine(*this);
}

void TJGdata::S_Arc(double x, double y, double r, double sa, double ea, double h, double ka) {
  // Zero flatness drops the arc here; the builders keep it (StoredArcFlatness).
  if (TInside::TWriter::Omits(*this, ArcOmission(x, y, r, sa, ea, h, ka))) return;
  work.t_Line.assign(u"ci");
  AddNum(work.t_Line, x);
  AddNum(work.t_Line, y);
  AddNum(work.t_Line, r);
  AddNum(work.t_Line, sa);
  AddNum(work.t_Line, ea);
  AddNum(work.t_Line, h);
  AddNum(work.t_Line, ka);
  TInside::TWriter::SendLine(*this);
}

void TJGdata::S_Text(int32_t no, double x1, double y1, double x2, double y2, const std::u16string& m) {
  if (TInside::TWriter::Omits(*this, TextOmission(x1, y1, x2, y2, m))) return;
  work.t_Line.assign(kTextKeywords[static_cast<size_t>(TextRecordNo(no))]);
  AddNum(work.t_Line, x1);
  AddNum(work.t_Line, y1);
  AddNum(work.t_Line, x2);
  AddNum(work.t_Line, y2);
  AddText(work.t_Line, m);
  TInside::TWriter::SendLine(*this);
}

void TJGdata::S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2, double ty2,
                    const std::u16string& m) {
  if (TInside::TWriter::Omits(*this, DimOmission(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2))) return;
  SendMem(u"msg");
  work.t_Line.clear();
  AddNum(work.t_Line, lx1);
  AddNum(work.t_Line, ly1);
  AddNum(work.t_Line, lx2);
  AddNum(work.t_Line, ly2);
  TInside::TWriter::SendLine(*this);
  work.t_Line.assign(u"cs");
  AddNum(work.t_Line, tx1);
  AddNum(work.t_Line, ty1);
  AddNum(work.t_Line, tx2);
  AddNum(work.t_Line, ty2);
  if (IsBlankText(m)) {
    // A blank dimension text shows the measured length, "INF" when finite
    // ends lie too far apart for a double.
    char16_t tmp[kFToStrMax];
    const int n = FToStrBuf(RoundDimLength(Dist2P(lx1, ly1, lx2, ly2)), tmp);
    AddText(work.t_Line, std::u16string_view(tmp, static_cast<size_t>(n)));
  } else {
    AddText(work.t_Line, m);
  }
  TInside::TWriter::SendLine(*this);
}

void TJGdata::S_Solid2(double x1, double y1, double x2, double y2) {
  if (TInside::TWriter::Omits(*this, Solid2Omission(x1, y1, x2, y2))) return;
  work.t_Line.assign(u"sl");
  AddNum(work.t_Line, x1);
  AddNum(work.t_Line, y1);
  AddNum(work.t_Line, x2);
  AddNum(work.t_Line, y2);
  TInside::TWriter::SendLine(*this);
}

void TJGdata::S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (TInside::TWriter::Omits(*this, Solid3Omission(x1, y1, x2, y2, x3, y3))) return;
  SetSolidCorners(work.t_Line, TSolidCorners{3, {x1, x2, x3, 0.0}, {y1, y2, y3, 0.0}});
  TInside::TWriter::SendLine(*this);
}

void TJGdata::S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  // What remains of it is written as S_Solid3 or as four corners would be.
  const TSolidCorners q = ReduceQuadrilateral(x1, y1, x2, y2, x3, y3, x4, y4);
  if (TInside::TWriter::Omits(*this, Solid4Omission(x1, y1, x2, y2, x3, y3, x4, y4, q))) return;
  SetSolidCorners(work.t_Line, q);
  TInside::TWriter::SendLine(*this);
}

void TJGdata::S_SolidC(double x, double y, double r, double h, double ka, double sa, double da, int32_t cod) {
  if (TInside::TWriter::Omits(*this, CircularSolidOmission(x, y, r, h, ka, sa, da, IsSolidCCode(cod)))) return;
  TInside::TWriter::BeginCircularSolid(*this, u"sc", x, y, r, h, ka, sa, da);
  AddIntField(work.t_Line, cod);
  TInside::TWriter::SendLine(*this);
}

void TJGdata::S_SolidD(double x, double y, double r, double h, double ka, double sa, double da, int32_t cod) {
  if (TInside::TWriter::Omits(*this, CircularSolidOmission(x, y, r, h, ka, sa, da, IsSolidDCode(cod)))) return;
  TInside::TWriter::BeginCircularSolid(*this, u"se", x, y, r, h, ka, sa, da);
  AddIntField(work.t_Line, cod);
  TInside::TWriter::SendLine(*this);
}

void TJGdata::S_SolidO(double x, double y, double r, double h, double ka, double sa, double da, double ri) {
  if (TInside::TWriter::Omits(*this, RingSolidOmission(x, y, r, h, ka, sa, da, ri))) return;
  TInside::TWriter::BeginCircularSolid(*this, u"so", x, y, r, h, ka, sa, da);
  AddNum(work.t_Line, ri);
  TInside::TWriter::SendLine(*this);
}

void TJGdata::S_SolidG(double x, double y, double r, double h, double ka, double sa, double da, double ri) {
  if (TInside::TWriter::Omits(*this, RingSolidOmission(x, y, r, h, ka, sa, da, ri))) return;
  TInside::TWriter::BeginCircularSolid(*this, u"sg", x, y, r, h, ka, sa, da);
  AddNum(work.t_Line, ri);
  TInside::TWriter::SendLine(*this);
}

// ---- what the whole-store emission would leave out ---------------------------------

namespace {

// Each stored record asked with what its re-emitter hands the commands
// (reemit.cpp), the overrides all kept; texts and dimension texts also with
// the free size their text kind record would carry.
struct TEmissionOmissions {
  TJwwOmitted& n;

  void TextSize(const TJwwEntText& t) const {
    if (!FreeSizeWritable(TTextKind{EmittedTextKind(t.cn), t.mw, t.mh, t.md, 0})) ++n.nonFiniteAttributes;
  }
  void operator()(const TJwwEntNo&, const TJwwEntLine& e) const { Count(n, LineOmission(e.x1, e.y1, e.x2, e.y2)); }
  void operator()(const TJwwEntNo&, const TJwwEntCircle& e) const { Count(n, CircleOmission(e.cx, e.cy, e.cr)); }
  void operator()(const TJwwEntNo&, const TJwwEntArc& e) const {
    Count(n, ArcOmission(e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka));
  }
  void operator()(const TJwwEntNo&, const TJwwEntText& e) const {
    TextSize(e);
    Count(n, TextOmission(e.x1, e.y1, e.x2, e.y2, e.st));
  }
  void operator()(const TJwwEntNo&, const TJwwEntPnt& e) const { Count(n, PointOmission(e.px, e.py)); }
  void operator()(const TJwwEntNo&, const TJwwEntMark& e) const { Count(n, MarkOmission(e.px, e.py, e.bai, e.ang)); }
  void operator()(const TJwwEntNo&, const TJwwEntDim& e) const {
    TextSize(e.txt);
    Count(n, DimOmission(e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2, e.txt.x1, e.txt.y1, e.txt.x2, e.txt.y2));
  }
  void operator()(const TJwwEntNo&, const TJwwEntBlk&) const { ++n.blockInsertions; }
  void operator()(const TJwwEntNo&, const TJwwEntSld2& e) const { Count(n, Solid2Omission(e.x1, e.y1, e.x2, e.y2)); }
  void operator()(const TJwwEntNo&, const TJwwEntSld3& e) const {
    Count(n, Solid3Omission(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3));
  }
  void operator()(const TJwwEntNo&, const TJwwEntSld4& e) const {
    const TSolidCorners q = ReduceQuadrilateral(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4);
    Count(n, Solid4Omission(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4, q));
  }
  // "sc" and "se" share the record; the entry's kind tells their codes apart.
  void operator()(const TJwwEntNo& en, const TJwwEntSldC& e) const {
    const bool codeHolds = en.yn == kKindSolidC ? IsSolidCCode(e.fl) : IsSolidDCode(e.fl);
    Count(n, CircularSolidOmission(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, codeHolds));
  }
  void operator()(const TJwwEntNo&, const TJwwEntSldD& e) const {
    Count(n, RingSolidOmission(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri));
  }
};

}  // namespace

TJwwOmitted TJGdata::OmittedByEmission() const noexcept {
  TJwwOmitted n;
  VisitEntities(TEmissionOmissions{n});
  return n;
}
