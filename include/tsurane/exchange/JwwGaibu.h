/// @file
/// @brief JwwGaibu: the drawing store TJGdata and everything that works on it.
///
/// The exchange-file reader, the writer, re-emission of stored entities and
/// store building. Its records are in Records.h, its arrays' growth rule and
/// the output buffer in Containers.h; including this header gives all three.
///
/// One exchange file ("JWC_TEMP.TXT") is one TJGdata. The reader fills it, the
/// writer's commands append records to its output buffer t_Mem, and
/// SaveTempFile writes that buffer back for the host. Public fields are read
/// and written directly by callers; the class offers creation, reset, release
/// and the commands.
///
/// Exceptions: reading (OpenTempFile, ReadTempFile, ReadTempBytes) and saving
/// (SaveTempFile, SaveTempBytes) catch everything and say so in their results.
/// Everything else that stores or writes can run out of memory and then
/// throws std::bad_alloc: creation, DataInit, copying, SendMem and every S_
/// and A_ command, S_EntAll and S_EntAllp (which also pass on whatever
/// StopEmission throws). The store stays valid, with the output buffer
/// holding what was written before. A program that must not fail that way
/// (the window) catches at its handler. Nothing else throws: the views
/// (Texts() and the others) and VisitEntities neither throw nor allocate
/// (VisitEntities passes on what its callback throws).
#pragma once

// Checked before anything else, so that an older language mode is told what
// it lacks instead of failing somewhere inside the standard headers.
#if (defined(_MSVC_LANG) && _MSVC_LANG < 202002L) || (!defined(_MSVC_LANG) && __cplusplus < 202002L)
#error "Tsurane's library needs C++20: compile with -std=c++20 (GCC, Clang) or /std:c++20 (MSVC)"
#endif

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tsurane/exchange/Containers.h"
#include "tsurane/exchange/Records.h"

namespace platform {
struct TSaveOptions;
}  // namespace platform

// ---- Result of a read ------------------------------------------------------------

/// @brief How far a read of the exchange file got.
///
/// Only Complete means the store holds the whole file; a tool must not write
/// a result from anything else, or the host replaces the selection with part
/// of it.
enum class TJwwReadStatus {
  Complete,     ///< every line read and interpreted
  NotRead,      ///< no read has been made yet
  Missing,      ///< no file of that name (or an empty name)
  NotAFile,     ///< the name is a folder or another thing that is not a file
  Unreadable,   ///< the file could not be opened or read (sharing, permission, device)
  OutOfMemory,  ///< memory ran out part-way; the store holds the lines before
  EndedAtNul,   ///< a NUL byte ended the text early; the lines before it were read
};

/// @brief The encoding a read found the file in, by its signature (see TextFile.h).
enum class TJwwEncoding {
  Ansi,     ///< no signature: the ANSI code page
  Utf8,     ///< EF BB BF: UTF-8 (MojiCode)
  Utf16LE,  ///< FF FE: UTF-16 little-endian
  Utf16BE,  ///< FE FF: UTF-16 big-endian
};

/// @brief What a read found. Filled by ReadTempFile and ReadTempBytes and kept by the store (TJGdata::LastRead).
struct TJwwReadResult {
  TJwwReadStatus status = TJwwReadStatus::NotRead;  ///< how far the read got
  bool beganWithHq = false;                         ///< the first line was the host's "hq"
  bool beganWithHd = false;                         ///< the first line was "hd": an answer a tool has already written
  bool hadInvalid = false;                          ///< decoding met bytes that are invalid in the file's encoding
  TJwwEncoding encoding = TJwwEncoding::Ansi;       ///< the file's encoding (an answer is UTF-8 or ANSI, see MojiCode)
  std::u16string systemMessage;  ///< the system's reason where there is one (Missing, Unreadable), else empty

  /// @brief True when the status is Complete.
  bool complete() const noexcept { return status == TJwwReadStatus::Complete; }
  /// @brief True when every line the file holds was interpreted: Complete, or EndedAtNul (the lines before the
  /// NUL). What OpenTempFile answers; whether to write an answer from an EndedAtNul read is the tool's choice.
  bool countsAsRead() const noexcept {
    return status == TJwwReadStatus::Complete || status == TJwwReadStatus::EndedAtNul;
  }
  /// @brief One line for a user: the reason, and the system's text where there is one.
  std::u16string Message() const;
  /// @brief Message() in UTF-8, for a console or a log (a lone surrogate becomes U+FFFD).
  std::string MessageUtf8() const;
};

/// @brief A fixed English phrase for each read status ("file not found", ...). Never allocates.
std::u16string_view ReadStatusText(TJwwReadStatus status) noexcept;

// ---- Result of a save -------------------------------------------------------------

/// @brief How a save of the output buffer ended (SaveTempFile, SaveTempBytes).
enum class TJwwSaveStatus {
  Saved,        ///< every byte written (and, for a file, put in place)
  NotSaved,     ///< no save has been made yet
  NotAFile,     ///< the name is empty, or a folder, device or other thing that a save never replaces
  Unwritable,   ///< the file could not be written or put in place (permission, sharing, disk full)
  NoEncoder,    ///< the text could not be encoded (no converter for the ANSI code page)
  OutOfMemory,  ///< memory ran out while encoding
};

/// @brief What the last save found. Kept by the store (TJGdata::LastSave).
struct TJwwSaveResult {
  TJwwSaveStatus status = TJwwSaveStatus::NotSaved;  ///< how the save ended
  std::u16string systemMessage;  ///< the system's reason for Unwritable where it gives one, else empty
  /// Saved only: the characters the file's encoding cannot hold, each written
  /// as "?" (the ANSI code page; U+FFFD from bytes that did not decode among
  /// them) or as U+FFFD (UTF-8: a lone surrogate).
  size_t replaced = 0;

  /// @brief True when the status is Saved.
  bool saved() const noexcept { return status == TJwwSaveStatus::Saved; }
  /// @brief One line for a user: the reason, and the system's text where there is one.
  std::u16string Message() const;
  /// @brief Message() in UTF-8, for a console or a log (a lone surrogate becomes U+FFFD).
  std::string MessageUtf8() const;
};

/// @brief A fixed English phrase for each save status ("cannot be written", ...). Never allocates.
std::u16string_view SaveStatusText(TJwwSaveStatus status) noexcept;

// ---- What the writer left out -----------------------------------------------------

/// @brief What the writer's commands were asked to write and left out, by reason.
///
/// An answer that begins with "hd" replaces the host's selection, so every
/// entity left out is removed from the drawing. Each entity counts once, for
/// the first reason that applies in the order of the fields below. The
/// output itself is what the commands define; these counts only tell.
struct TJwwOmitted {
  /// Entities with a coordinate, radius, size or angle that is not finite (infinite or NaN):
  /// the host would read such a field as 0.
  int64_t nonFinite = 0;
  /// Entities of degenerate geometry: a line, polyline segment or dimension line whose ends
  /// coincide, a circle, arc or circular solid of zero radius or flatness, a ring whose inner
  /// radius is not inside the outer one, a solid whose corners collapse, a text or dimension
  /// text without direction.
  int64_t degenerate = 0;
  /// Texts whose string holds nothing but spaces and control characters (an empty one too).
  int64_t blankTexts = 0;
  /// Circular solids with a code their record does not take ("sc": 0, 5, 100, -1; "se": 0, 100).
  int64_t invalidCodes = 0;
  /// Block insertions: the whole-store emission writes none.
  int64_t blockInsertions = 0;
  /// Attribute records (a free text size, the area) with a value that is not finite. Not
  /// entities: the entities after such a record are written with the attributes in force before.
  int64_t nonFiniteAttributes = 0;

  /// @brief Entities left out, for every reason (attribute records not included).
  int64_t Entities() const noexcept { return nonFinite + degenerate + blankTexts + invalidCodes + blockInsertions; }
  /// @brief Everything left out: Entities() and nonFiniteAttributes.
  int64_t Total() const noexcept { return Entities() + nonFiniteAttributes; }
  /// @brief The counts that are not 0 in English, in the order above, e.g. "4 degenerate entities,
  /// 1 blank text, 1 block insertion"; empty when nothing was left out.
  std::u16string Message() const;
  /// @brief Every count equal.
  bool operator==(const TJwwOmitted&) const = default;
};

// ---- Reset values ----------------------------------------------------------------

/// @brief The values a store starts from and its resets return to.
///
/// The one home of these values: TJGdata's member initialisers, DataInit
/// (the whole store) and S_Init (the writer's working attributes) all take
/// them from kResetValues.
struct TJwwResetValues {
  /// @name Attributes
  /// @{

  /// The working attributes after S_Init, the current values (CurLGrp ...) after DataInit.
  int32_t LGrp = 0;
  int32_t Lay = 0;
  int32_t Col = 1;
  int32_t Ltp = 1;
  int32_t Wid = 0;
  int32_t Mjs = 1;
  double MjsW = 2.0;
  double MjsH = 2.0;
  double MjsD = 0.0;
  int32_t MjsC = 1;
  int32_t Mbs = 0;
  int32_t PtCol = 1;
  int32_t SlCol = 0;
  std::u16string_view Font = kDefaultFont;
  /// @}

  /// @name Drawing-wide values
  /// @{

  /// The drawing-wide values of the same names after DataInit.
  double ZumenXsize = 1189.0;
  double ZumenYsize = 841.0;
  std::array<double, 16> LGrpScale = [] {
    std::array<double, 16> a{};
    a.fill(1.0);
    return a;
  }();
  std::array<TJwwMojisyu, 11> Mojisyu = [] {
    std::array<TJwwMojisyu, 11> a{};
    a.fill(TJwwMojisyu{3.0, 3.0, 0.0, 2});
    return a;
  }();
  /// The pending dimension line: a unit line in layer 0 of group 0, colour 1, line type 1.
  TJwwEntLine EntSunLine{TJwwEntAttr{0, 0, 0, 1, 1, 0, 0}, 0, 0.0, 0.0, 1.0, 0.0};
  /// @}
};

/// @brief The reset values (see TJwwResetValues).
inline constexpr TJwwResetValues kResetValues{};

/// @brief The drawing store: one exchange file, read, changed, built and written back.
///
/// The usual round trip: OpenTempFile (or ReadTempFile for the whole result),
/// change the records in place, SaveAnswer (the four calls S_Init,
/// SendMem(u"hd"), S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0) and SaveTempFile
/// in one). Not thread-safe: one store belongs to one thread at a time.
class TJGdata {
 public:
  /// @brief An empty drawing with every default (DataInit).
  TJGdata();
  /// @brief Releases everything (DataFree).
  virtual ~TJGdata();

  /// @brief A deep copy: arrays, output buffer and working state.
  TJGdata(const TJGdata&) = default;
  /// @brief A deep copy: arrays, output buffer and working state.
  TJGdata& operator=(const TJGdata&) = default;
  /// @brief Hands the arrays over without copying them.
  ///
  /// The source is left valid but unspecified (its counts may name elements
  /// it no longer holds; the emission skips those): DataInit it before use.
  TJGdata(TJGdata&&) noexcept = default;
  /// @brief As the move constructor.
  TJGdata& operator=(TJGdata&&) noexcept = default;

  /// @name Store
  /// @{

  /// @brief Every field to its default; every array emptied, the output buffer too.
  void DataInit();
  /// @brief Releases the tables, arrays, output buffer and polyline segments.
  ///
  /// The counts stay as they are, so DataInit must run before the store is
  /// used again (the emission skips entries that name no stored element).
  void DataFree();
  /// @brief Empties the output buffer (t_MemN 0, its lines released); the next SendMem starts afresh.
  void StopJwwGaibu();
  /// @brief Copies all seven fields of a2 (IPNo included) into a1.
  void CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2);
  /// @}

  /// @name Reader
  /// @{

  /// @brief Reads the exchange file fn into the store.
  ///
  /// Appends to what the store holds (a fresh or DataInit'ed store is
  /// expected). MojiCode becomes true exactly when the file starts with the
  /// UTF-8 signature. Every line is interpreted in file order.
  ///
  /// Choices where the host's format leaves the decision to the reader:
  /// - a line of more than 400 fields keeps its first 400; the rest of the
  ///   line is ignored;
  /// - "hrgb" values beyond number 356 are ignored, the first 356 are stored;
  /// - half-width katakana are kept like every other character, so texts
  ///   written back keep them;
  /// - every index into a table is checked before use: a "lgn", "lyn" or
  ///   state value is not stored while the layer group or layer in force lies
  ///   outside 0..15 (the store builders can leave it there), nor is an "hp"
  ///   point whose number lies outside 1..99.
  /// @param fn the file's full path.
  /// @return true when the file was read and every line interpreted; false
  /// when fn is empty or no file, when it cannot be read (nothing is then
  /// interpreted and MojiCode stays false), or when memory ran out part-way
  /// (the store then holds the lines before). True also for EndedAtNul (the lines before the NUL were all
  /// interpreted); ReadTempFile tells the cases apart. Never throws.
  bool OpenTempFile(const std::u16string& fn);
  /// @brief The read of OpenTempFile, with its whole result.
  /// @param fn the file's full path.
  /// @return the result, also kept as LastRead() (valid until the next read). Never throws.
  const TJwwReadResult& ReadTempFile(const std::u16string& fn);
  /// @brief The result of the last read (NotRead before any). Never throws.
  const TJwwReadResult& LastRead() const noexcept { return work.r_Last; }
  /// @}

  /// @name Output buffer and saving
  /// @{

  /// @brief Appends s as the next output line (the growth rule of Containers.h).
  ///
  /// A line break or NUL in s is dropped: it would end the record in the
  /// written file.
  void SendMem(std::u16string s);
  /// @brief Resets the writer's attribute cache, so that the first command of each kind writes.
  ///
  /// Every force flag set, every last-written value to its default (layer
  /// group 0, layer 0, colour 1, line type 1, width 0, text kind 1, free size
  /// 2 x 2 spacing 0 colour 1, "cc" 0, the default font, point colour 1,
  /// solid colour 0). The output buffer, the polyline segments and the
  /// drawing-wide current values stay. The counts of what was left out
  /// (Omitted()) start again from zero. Call it after reading and before
  /// writing.
  void S_Init();
  /// @brief Appends the comment record "h#" followed directly by s.
  void S_Comment(const std::u16string& s);
  /// @brief Writes the output buffer over fn for the host.
  ///
  /// "hq" alone when the buffer is empty, every line ended by CR LF: UTF-8
  /// with EF BB BF when MojiCode, else the ANSI code page, in which a
  /// character the code page cannot hold becomes its default character "?".
  /// The file is replaced atomically; on failure a file of that name is
  /// deleted, so the host never reads a stale result. The buffer is left as
  /// it is, so saving twice writes the same bytes twice.
  /// @param fn the file's full path.
  /// @return true when saved; false on any failure, whose reason LastSave()
  /// gives. Never throws.
  bool SaveTempFile(const std::u16string& fn);
  /// @brief As SaveTempFile, except that a failure leaves fn as it was instead of deleting it.
  ///
  /// For a tool that reports the failure itself and promises to leave its
  /// input alone (the command line); the host's own exchange file is saved
  /// with SaveTempFile.
  bool SaveTempFileKeepingOld(const std::u16string& fn);
  /// @brief SaveTempFile with save options of this call's own (a read-only
  /// file replaced or not) instead of the process's default.
  bool SaveTempFile(const std::u16string& fn, const platform::TSaveOptions& options);
  /// @brief SaveTempFileKeepingOld with save options of this call's own.
  bool SaveTempFileKeepingOld(const std::u16string& fn, const platform::TSaveOptions& options);
  /// @brief Writes the host's answer for the store as it stands: "hd" and every entity, saved as fn.
  ///
  /// The one call a tool needs once it has changed the store. It empties the
  /// output buffer, then makes the four calls of the round trip, S_Init,
  /// SendMem(u"hd"), S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0) and
  /// SaveTempFile(fn), so the file holds the same bytes those four write.
  /// StopEmission applies as it does to S_EntAll: a new store stops when
  /// Escape is held down (the answer is then not "hd" and the entities); a
  /// console tool sets `StopEmission = nullptr` first. Memory that runs out
  /// while writing leaves fn as it was, with LastSave() OutOfMemory.
  /// @param fn the file's full path (the forms below take a UTF-8 name, as argv gives it).
  /// @return SaveTempFile's result: true when saved; LastSave() tells why not.
  bool SaveAnswer(const std::u16string& fn);
  bool SaveAnswer(const char* fn);         ///< SaveAnswer with a UTF-8 name
  bool SaveAnswer(const std::string& fn);  ///< SaveAnswer with a UTF-8 name
  /// @}

  /// @name Attribute commands
  /// Each writes its attribute record into the output buffer for the entities
  /// that follow. The cached ones (all but S_Area and S_Attr) write only when
  /// their force flag is set (after S_Init) or the value differs from the
  /// last one written, so a run of entities with equal attributes gets one
  /// record.
  ///
  /// The `mode` argument of S_Col, S_Ltp, S_Mjs and S_PCol: 1 means the
  /// number is in the caller's gap-free numbering and is mapped to the host's
  /// first (colours: 0 or less the drawing's CurCol, 1..9 themselves, 10 and
  /// up + 91, so 10 is 101; line types: 0 or less CurLtp, 1..9 themselves,
  /// 10..18 + 1, 19 and up + 12, so 19 is 31); any other mode takes the
  /// number as the host's own, unchanged.
  /// @{

  /// @brief Appends the area record "hn" with AreaX1, AreaY1, AreaX2, AreaY2. Not cached.
  ///
  /// Nothing is written (and Omitted().nonFiniteAttributes counts it) when a corner is not finite.
  void S_Area();
  /// @brief Layer group: "lg" and one hex digit (0-15 give "0".."F"); the next S_Lay always writes.
  /// @param lgrp the layer group, written unchanged.
  void S_LGrp(int32_t lgrp);
  /// @brief Layer: "ly" and the layer in hex.
  /// @param lay the layer within the group, written unchanged.
  void S_Lay(int32_t lay);
  /// @brief Line colour: "lc" and the colour number.
  /// @param col the colour number.
  /// @param mode 1: col is in the caller's numbering and mapped first; any other value: the host's number.
  void S_Col(int32_t col, int32_t mode);
  /// @brief Line type: "lt" and the line-type number.
  /// @param ltp the line-type number.
  /// @param mode 1: ltp is in the caller's numbering and mapped first; any other value: the host's number.
  void S_Ltp(int32_t ltp, int32_t mode);
  /// @brief Line width: "lw" and the width; only when the file held a width record (WidF).
  /// @param wid the width; -1 is the drawing's CurWid, a value outside 0..30000 becomes 0.
  void S_Wid(int32_t wid);
  /// @brief Text kind: "cn" and the kind 1..10, or "cn0" and a free size with its colour.
  ///
  /// A free size with a width, height or spacing that is not finite is not
  /// written and the cache keeps what it had (Omitted().nonFiniteAttributes
  /// counts it).
  /// @param mjs the text kind: 1..10 a row of Mojisyu (mw, mh, md, col are then ignored), 0 a free
  ///   size; outside 0..10 the drawing's CurMjs, and when that is 0 also its CurMjsW, CurMjsH,
  ///   CurMjsD, CurMjsC in place of mw, mh, md, col.
  /// @param mw character width of a free size.
  /// @param mh character height of a free size.
  /// @param md character spacing of a free size.
  /// @param col text colour of a free size.
  /// @param mode 1: col is in the caller's numbering and mapped first; any other value: the host's number.
  void S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
  /// @brief Text frame: "cc" and the code.
  /// @param mbs the code 0..8; any other value becomes 0.
  void S_Mbs(int32_t mbs);
  /// @brief Font: the characters c, n, a double quote, $ and the font name.
  /// @param fnt the name; empty or "<>" is the drawing's CurFont.
  void S_Font(const std::u16string& fnt);
  /// @brief Point colour (points and marks): "pn" and the colour number.
  /// @param col the colour number.
  /// @param mode 1: col is in the caller's numbering and mapped first; any other value: the host's number.
  void S_PCol(int32_t col, int32_t mode);
  /// @brief Solid colour by RGB value: "lc10 " and the value (colour 10 with its RGB).
  ///
  /// Written when the colour in force is not 10 or the value changed; the
  /// next S_Col then writes unless it asks for colour 10.
  /// @param col the RGB value (red + green * 256 + blue * 65536); outside 0..0xFFFFFF it becomes 0.
  void S_SCol(int32_t col);
  /// @brief S_SCol with the value r + g * 256 + b * 65536.
  /// @param r red 0..255 (another value counts as 0).
  /// @param g green 0..255 (another value counts as 0).
  /// @param b blue 0..255 (another value counts as 0).
  void S_SColRGB(int32_t r, int32_t g, int32_t b);
  /// @brief The attribute bits of the next entity: "z1" .. "z5", one record per bit. Not cached.
  /// @param att bits 1, 2, 4, 8, 16 give "z1", "z2", "z3", "z4", "z5"; with bit 16 set, "z4" is left
  ///   out; higher bits are ignored.
  void S_Attr(int32_t att);
  /// @brief S_Attr with the five bits as flags (at4 is left out when at5 is set).
  void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
  /// @brief S_Attr with the five bits as numbers, each set when not 0 (at4 left out when at5 is set).
  void S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5);
  /// @}

  /// @name Entity commands
  /// Each appends one entity record (or the few lines of one entity) with the
  /// attributes written before it. Degenerate geometry is dropped without a
  /// word, tested against 1e-10: two points coincide when both coordinates
  /// differ by less; a radius, flatness or direction component counts as zero
  /// at most that far from 0. An entity with a number to write that is not
  /// finite (infinite or NaN) is dropped too: the host would read it as 0.
  /// Every drop is counted by its reason in Omitted(). Coordinates in drawing
  /// units, angles in degrees.
  /// @{

  /// @brief A straight line: its four numbers, no keyword. Dropped when the ends coincide.
  void S_Line(double x1, double y1, double x2, double y2);
  /// @brief Opens a polyline: "pl" (the caller then writes its segments with S_Line).
  void S_PLineStart();
  /// @brief Closes a polyline: "#".
  void S_PLineEnd();
  /// @brief Writes the segments collected by S_PLineSet.
  ///
  /// None: nothing; one: its line alone; more: "pl", each line (degenerate
  /// ones dropped), "#". The segments stay collected.
  void S_PLine();
  /// @brief Forgets the collected polyline segments.
  void S_PLineReset();
  /// @brief Collects one polyline segment for S_PLine.
  void S_PLineSet(double px1, double py1, double px2, double py2);
  /// @brief A point: "pt" x y. Dropped only for a coordinate that is not finite.
  void S_Ten(double x, double y);
  /// @brief A mark: "pt" x y, scale, angle, code. Dropped only for a number that is not finite.
  /// @param x position
  /// @param y position
  /// @param bai scale; one within 1e-10 of 0 is written as 1.
  /// @param ang angle
  /// @param cod mark code -7..11; any other is written as -3.
  void S_Mark(double x, double y, double bai, double ang, int32_t cod);
  /// @brief A circle: "ci" centre, radius. Dropped for a radius of at most 1e-10.
  void S_Circle(double x, double y, double r);
  /// @brief An arc: "ci" centre, radius, start angle sa, end angle ea, flatness h, tilt ka.
  /// Dropped for a radius of at most 1e-10 or a flatness within 1e-10 of 0.
  void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
  /// @brief A text: keyword by its record code, start point, direction, a space, a quote and the text.
  /// @param no record code 1..9 ("cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2"); any other "ch".
  /// @param x1 start point
  /// @param y1 start point
  /// @param x2 direction from the start point; dropped when both components are within 1e-10 of 0.
  /// @param y2 direction from the start point
  /// @param m the text, unchanged; dropped when it holds nothing but spaces and control characters.
  void S_Text(int32_t no, double x1, double y1, double x2, double y2, const std::u16string& m);
  /// @brief A dimension: "msg", its line, and its text as a "cs" record.
  ///
  /// Dropped when the line's ends coincide or the text direction (tx2, ty2)
  /// is zero. A blank m writes the line's length instead (rounded to a
  /// multiple of 1e-10), as FToStr writes it: a length too large for a
  /// double (finite ends far apart) is the text "INF".
  void S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2, double ty2,
             const std::u16string& m);
  /// @brief A solid of two points: "sl" and two points. Dropped when they coincide.
  void S_Solid2(double x1, double y1, double x2, double y2);
  /// @brief A solid of three points: "sl" and three points. Dropped when any two coincide.
  void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
  /// @brief A solid of four points: "sl" and four points.
  ///
  /// Coinciding corners reduce it, the first rule that holds deciding: P1 = P2
  /// gives the triangle P1 P3 P4; P1 = P3 nothing; P1 = P4 P1 P2 P3; P2 = P3
  /// P1 P2 P4; P2 = P4 nothing; P3 = P4 P1 P2 P3.
  void S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
  /// @brief A circular solid "sc": centre, radius r, flatness h, tilt ka, angles sa da, code cod.
  /// Dropped for r at most 1e-10, h within 1e-10 of 0, or cod not 0, 5, 100 or -1.
  void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da, int32_t cod);
  /// @brief A circular solid "se", as S_SolidC; cod must be 0 or 100.
  void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da, int32_t cod);
  /// @brief A ring solid "so": as S_SolidC with an inner radius ri in place of the code.
  /// Dropped for r or ri at most 1e-10, ri not below r - 1e-10, or h within 1e-10 of 0.
  void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da, double ri);
  /// @brief A ring solid "sg", as S_SolidO.
  void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da, double ri);
  /// @}

  /// @name Whole-store emission
  /// S_EntAll and S_EntAllp write every stored entity back into the output
  /// buffer with its attribute records; block insertions are left out. Both
  /// begin with "bz" when Zusun and end, in every case, with the drawing's
  /// current layer group and layer (S_LGrp(CurLGrp), S_Lay(CurLay)).
  ///
  /// The eight overrides replace stored attributes for every entity:
  ///
  /// | arg | role | stored value stays when | used for |
  /// |---|---|---|---|
  /// | a1 | layer group | outside 0..15 (-1, 16) | all |
  /// | a2 | layer | outside 0..15 | all |
  /// | a3 | colour (see below) | -1 | all but texts |
  /// | a4 | line type | -1 | lines, circles, arcs, dimensions |
  /// | a5 | width | -1 | lines, circles, arcs, points, marks, dimensions, solids "sl" of two points, "se" |
  /// | a6 | text colour | -1 | texts, dimensions |
  /// | a7 | "cc" code of texts | -1 | texts, dimensions |
  /// | a8 | RGB colour of solids | (read only when a3 is 10) | solids |
  ///
  /// a3 is the line colour of lines, circles, arcs and a dimension's line,
  /// the point colour of points and marks, and the colour of solids, where 10
  /// selects the RGB colour a8. A text recoloured by a6 goes out as a free
  /// size (kind 0) with its stored width, height and spacing.
  ///
  /// Only -1 keeps the stored value of a3 to a7: 0, -2 and every other value
  /// are written (the commands apply their own ranges, e.g. S_Wid, S_Mbs).
  /// Colour and line-type numbers are always the host's own (mode 0).
  /// S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0) writes every entity with its own
  /// attributes.
  /// @{

  /// @brief Asked whether to stop: every 100 entities, and once per polyline in the second pass of S_EntAllp.
  ///
  /// When it returns true the output buffer is emptied (StopJwwGaibu, also
  /// dropping what was there before the call) and only the closing layer
  /// records follow; the caller is not told otherwise. A new store asks the
  /// Escape key (EscPressed), as the window wants; an empty function never
  /// stops, which is what a program without a keyboard of its own wants.
  /// What it throws passes through.
  std::function<bool()> StopEmission;
  /// @brief Every entity in file order, at its place; polyline members as plain lines.
  ///
  /// Entries of the order list that name no stored element (counts set by
  /// hand, or after DataFree) are skipped. See the group above for a1..a8.
  void S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8);
  /// @brief As S_EntAll, but each polyline is written bracketed ("pl" ... "#") after all other entities.
  ///
  /// Polylines come in ascending CrvNo, their members in file order. See the
  /// group above for a1..a8.
  void S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8);
  /// @}

  /// @name Working attribute setters
  /// Set the attributes the appenders (A_Line, ...) give every entity after
  /// them. They store the value (checked as said) and write nothing; the same
  /// fields are the writer's last-written values, so a following S_ command
  /// of the same attribute compares with them.
  ///
  /// The `mode` argument of A_Col, A_Ltp, A_Mjs and A_PCol: 1 means the
  /// number is in the caller's gap-free numbering and is mapped to the host's
  /// first (as for the S_ commands above); any other mode takes it unchanged.
  /// @{

  /// @brief The layer group of the next entities, with no range check.
  void A_LGrp(int32_t lgrp);
  /// @brief The layer of the next entities, with no range check.
  void A_Lay(int32_t lay);
  /// @brief The line colour of the next entities; aCol gets its RGB value (0 for an unknown colour).
  /// @param col the colour number.
  /// @param mode 1: col is in the caller's numbering and mapped first; any other value: the host's number.
  void A_Col(int32_t col, int32_t mode);
  /// @brief The line type of the next entities.
  /// @param ltp the line-type number.
  /// @param mode 1: ltp is in the caller's numbering and mapped first; any other value: the host's number.
  void A_Ltp(int32_t ltp, int32_t mode);
  /// @brief The line width of the next entities.
  /// @param wid the width; -1 is the drawing's CurWid, then outside 0..30000 becomes 0.
  void A_Wid(int32_t wid);
  /// @brief The text kind and free size of the next texts and dimensions; aCol gets the colour's RGB.
  /// @param mjs the text kind: 1..10 makes the texts take size and colour from that row of Mojisyu, 0 the
  ///   free size below; outside 0..10 it becomes CurMjs, and when that is 0 the size and colour become
  ///   CurMjsW, CurMjsH, CurMjsD, CurMjsC.
  /// @param mw character width of the free size.
  /// @param mh character height of the free size.
  /// @param md character spacing of the free size.
  /// @param col text colour of the free size.
  /// @param mode 1: col is in the caller's numbering and mapped first; any other value: the host's number.
  void A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
  /// @brief The "cc" text frame code of the next texts: 0..8, any other value 0.
  void A_Mbs(int32_t mbs);
  /// @brief The font of the next texts; empty or "<>" is the drawing's CurFont.
  void A_Font(const std::u16string& fnt);
  /// @brief The colour of the next points and marks; aCol gets its RGB value.
  /// @param col the colour number.
  /// @param mode 1: col is in the caller's numbering and mapped first; any other value: the host's number.
  void A_PCol(int32_t col, int32_t mode);
  /// @brief The RGB colour of the next solids (and aSCol); outside 0..0xFFFFFF it becomes 0.
  void A_SCol(int32_t col);
  /// @brief A_SCol with r + g * 256 + b * 65536; a component outside 0..255 counts as 0.
  void A_SColRGB(int32_t r, int32_t g, int32_t b);
  /// @brief The attribute bits of the next entities: bits 1, 2, 4, 16 kept, 8 kept unless 16 is set, others dropped.
  void A_Attr(int32_t att);
  /// @}

  /// @name Entity appenders
  /// Each appends one entity to its array and to the order list, with the
  /// working attributes, or drops degenerate geometry (the tests of the
  /// entity commands, 1e-10); nothing tells which but the kind's count. The
  /// forms with a leading attribute block give the entity that block instead
  /// (at may be a block of this store). A later S_EntAll writes appended
  /// entities after those read, in the order appended.
  /// @{

  /// @brief A line (kind 1); dropped when the ends coincide.
  void A_Line(double ax1, double ay1, double ax2, double ay2);
  /// @brief A point (kind 5) in the working point colour. Never dropped.
  void A_Ten(double ax, double ay);
  /// @brief A mark (kind 6) in the working point colour; a code outside -7..11 becomes -3, a scale within 1e-10 of 0
  /// becomes 1.
  void A_Mark(double ax, double ay, double abai, double aang, int32_t acod);
  /// @brief A circle (kind 2); dropped for a radius of at most 1e-10.
  void A_Circle(double ax, double ay, double ar);
  /// @brief An arc (kind 3); dropped for a radius of at most 1e-10; a flatness within 1e-10 of 0 becomes 1.
  void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
  /// @brief A text (kind 4) with the working text settings.
  ///
  /// Dropped when the direction (ax2, ay2) is zero or am holds nothing but
  /// spaces and control characters; a record code outside 0..9 becomes 0.
  /// Kinds 1..10 take size and colour from their row of Mojisyu, others the
  /// working free size.
  void A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2, const std::u16string& am);
  /// @brief A dimension (kind 7): its line and its "cs" text; a blank m becomes the line's length.
  /// Dropped when the line's ends coincide or the text direction is zero.
  void A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2, double ty2,
             const std::u16string& m);
  /// @brief A solid of two points (kind 9) in the working solid colour; dropped when they coincide.
  void A_Solid2(double ax1, double ay1, double ax2, double ay2);
  /// @brief A solid of three points (kind 10); dropped when any two coincide.
  void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
  /// @brief A solid of four points (kind 11), reduced to three points or dropped as S_Solid4 does.
  void A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3, double ax4, double ay4);
  /// @brief A circular solid "sc" (kind 12); dropped as S_SolidC drops it.
  void A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada, int32_t acod);
  /// @brief A circular solid "se" (kind 13, in EntSldE); dropped as S_SolidD drops it.
  void A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada, int32_t acod);
  /// @brief A ring solid "so" (kind 14); dropped as S_SolidO drops it.
  void A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada, double ari);
  /// @brief A ring solid "sg" (kind 15); dropped as S_SolidG drops it.
  void A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada, double ari);
  /// @}

  /// @name Entity appenders with an attribute block
  /// @{

  /// @brief As the appender of the same name, with the attribute block at in place of the
  /// working attributes, its colour included (for points, marks and texts of any kind too).
  ///
  /// A dimension takes it for itself, its line and its text, but a text of
  /// kind 1..10 keeps its row's colour; a solid's RGB colour stays the working
  /// one; a solid of four points takes it also when it falls back to three.
  void A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
  void A_Ten(const TJwwEntAttr& at, double ax, double ay);
  void A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang, int32_t acod);
  void A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar);
  void A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa, double aea, double ah, double aka);
  void A_Text(const TJwwEntAttr& at, int32_t ano, double ax1, double ay1, double ax2, double ay2,
              const std::u16string& am);
  void A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, const std::u16string& m);
  void A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
  void A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
  void A_Solid4(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                double ax4, double ay4);
  void A_SolidC(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int32_t acod);
  void A_SolidD(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int32_t acod);
  void A_SolidO(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  void A_SolidG(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  /// @}

 public:
  /// @cond
  // The library's own way in to the private state below: its reader, writer,
  // re-emitter and builders, and its tests (src/exchange/Inside.h). Not part
  // of the interface.
  struct TInside;
  /// @endcond

 private:
  // The working state: the attribute state the reader, the writer and the
  // store builders share, and what the reader and the writer keep between
  // calls. One aggregate held by value (no allocation, copied with the
  // store); the engines reach it through TInside.
  struct TWork {
    // Working attribute flags: while reading, "not seen yet"; while writing,
    // "write the next record whatever its value".
    bool w_FlgLGrp = true;
    bool w_FlgLay = true;
    bool w_FlgCol = true;
    bool w_FlgLtp = true;
    bool w_FlgWid = true;
    bool w_FlgMjs = true;
    bool w_FlgMbs = true;
    bool w_FlgFont = true;
    bool w_FlgPCol = true;
    bool w_FlgSCol = true;

    // Working attributes: the reader's state, the writer's last values
    // written, the store builders' attributes of the next entity.
    int32_t w_IPNo = 0;                  // indicated-point number of the next entity
    int32_t w_LGrp = kResetValues.LGrp;  // layer group
    int32_t w_Lay = kResetValues.Lay;    // layer
    int32_t w_Col = kResetValues.Col;    // line colour number
    int32_t w_Ltp = kResetValues.Ltp;    // line-type number
    int32_t w_Wid = kResetValues.Wid;    // line width
    int32_t w_Mjs = kResetValues.Mjs;    // text kind (1..10 a Mojisyu row, else free size)
    double w_MjsW = kResetValues.MjsW;   // free-size width
    double w_MjsH = kResetValues.MjsH;   // free-size height
    double w_MjsD = kResetValues.MjsD;   // free-size spacing
    int32_t w_MjsC = kResetValues.MjsC;  // free-size colour number
    int32_t w_Mbs = kResetValues.Mbs;    // "cc" code 0..8
    TJwwFontName w_Font;   // font name (kResetValues.Font after S_Init), shared with the texts read or built in it
    int32_t w_Attr = 0;    // attribute bits of the next entity
    int32_t w_CrvNo = 0;   // polyline counter
    bool w_CrvFl = false;  // inside a polyline group
    bool w_DimFl = false;  // a "msg" announced a dimension
    int32_t w_PtCol = kResetValues.PtCol;  // point and mark colour number
    int32_t w_SlCol = kResetValues.SlCol;  // solid colour, RGB value

    TJwwReadResult r_Last;  // the result of the last read
    // The size of the last read that got to its end, in lines and bytes (0
    // after any other read and after DataInit): the emission reserves room
    // for as much output.
    size_t r_LinesRead = 0;
    size_t r_BytesRead = 0;
    // The record being built by the writer. Reused for every line, so a
    // record costs one copy into t_Mem and no temporaries.
    std::u16string t_Line;
    TJwwSaveResult s_Last;  // the result of the last save
    TJwwOmitted s_Omitted;  // what was left out since the last S_Init
  };
  TWork work;

 public:
  /// @name Drawing-wide values
  /// Read from the header records; the writer reads some of them back.
  /// @{
  bool MojiCode = false;                                      ///< the file was read as UTF-8; output is saved as UTF-8
  double Jikukaku = 0.0;                                      ///< axis angle in degrees ("hk")
  std::u16string ZumenFile;                                   ///< drawing file name ("file=")
  std::array<double, 16> LGrpScale = kResetValues.LGrpScale;  ///< scale per layer group ("hs")
  double ZumenXsize = kResetValues.ZumenXsize;                ///< sheet width ("hzs")
  double ZumenYsize = kResetValues.ZumenYsize;                ///< sheet height ("hzs")
  /// text-kind table, rows 1..10 (0 unused): "hcw", "hch", "hcd", "hcc"
  std::array<TJwwMojisyu, 11> Mojisyu = kResetValues.Mojisyu;
  std::array<int32_t, 357> RGB{};  ///< "hrgb" values numbered 1..356 (0 unused)
  bool Zusun = false;              ///< a "bz" record was read; the emission writes it back first
  double AreaX1 = 0.0;             ///< area ("hn"), written back by S_Area
  double AreaY1 = 0.0;             ///< area ("hn")
  double AreaX2 = 0.0;             ///< area ("hn")
  double AreaY2 = 0.0;             ///< area ("hn")
  /// @}

  /// @name Current values
  /// The first value of each attribute record in the file: the drawing's
  /// current attributes, the writer's fall-backs for values out of range.
  /// @{

  /// @brief The first layer group, layer, line colour, line type, line width,
  /// text kind (with the free width, height, spacing and colour given with
  /// it) and font named in the file.
  int32_t CurLGrp = kResetValues.LGrp;
  int32_t CurLay = kResetValues.Lay;
  int32_t CurCol = kResetValues.Col;
  int32_t CurLtp = kResetValues.Ltp;
  int32_t CurWid = kResetValues.Wid;
  int32_t CurMjs = kResetValues.Mjs;
  double CurMjsW = kResetValues.MjsW;
  double CurMjsH = kResetValues.MjsH;
  double CurMjsD = kResetValues.MjsD;
  int32_t CurMjsC = kResetValues.MjsC;
  std::u16string CurFont;
  /// @}

  /// @name Indicated points and layers
  /// @{
  std::vector<TJwwIndPoint> IPoints;     ///< 100 entries; point k ("hp" k) at index k (1..99)
  int32_t IPointN = 0;                   ///< indicated-point records accepted
  bool WidF = false;                     ///< a line-width record was read (S_Wid writes only then)
  std::vector<int32_t> LGrpStat;         ///< state by layer group (16)
  std::vector<std::u16string> LGrpName;  ///< name by layer group ("lgn", 16)
  std::vector<int32_t> LayStat;          ///< state by layer (256, group * 16 + layer)
  std::vector<std::u16string> LayName;   ///< name by layer ("lyn", 256, group * 16 + layer)
  /// @}

  /// @name Entities
  /// One array per kind, in the order read or appended; each count gives the
  /// valid elements, and the arrays are longer (they grow by GrowByBlock), so
  /// walk them up to the count, or use the views (Texts() ...). EntNo gives
  /// the file order across kinds.
  /// @{
  int32_t EntN = 0;                                  ///< entries of EntNo
  std::vector<TJwwEntNo> EntNo;                      ///< file order across kinds: kind code and index
  int32_t EntLineN = 0;                              ///< lines (kind 1)
  std::vector<TJwwEntLine> EntLine;                  ///< lines, polyline segments with their CrvNo
  TJwwEntLine EntSunLine = kResetValues.EntSunLine;  ///< pending dimension line after "msg"
  int32_t EntCircN = 0;                              ///< circles (kind 2)
  std::vector<TJwwEntCircle> EntCirc;                ///< circles
  int32_t EntArcN = 0;                               ///< arcs (kind 3)
  std::vector<TJwwEntArc> EntArc;                    ///< arcs
  int32_t EntTextN = 0;                              ///< texts (kind 4)
  std::vector<TJwwEntText> EntText;                  ///< texts
  int32_t EntPntN = 0;                               ///< points (kind 5)
  std::vector<TJwwEntPnt> EntPnt;                    ///< points
  int32_t EntMarkN = 0;                              ///< marks (kind 6)
  std::vector<TJwwEntMark> EntMark;                  ///< marks
  int32_t EntDimN = 0;                               ///< dimensions (kind 7)
  std::vector<TJwwEntDim> EntDim;                    ///< dimensions
  int32_t EntBlkN = 0;                               ///< block insertions (kind 8, read only)
  std::vector<TJwwEntBlk> EntBlk;                    ///< block insertions
  int32_t EntSld2N = 0;                              ///< solids of two points (kind 9)
  std::vector<TJwwEntSld2> EntSld2;                  ///< solids of two points
  int32_t EntSld3N = 0;                              ///< solids of three points (kind 10)
  std::vector<TJwwEntSld3> EntSld3;                  ///< solids of three points
  int32_t EntSld4N = 0;                              ///< solids of four points (kind 11)
  std::vector<TJwwEntSld4> EntSld4;                  ///< solids of four points
  int32_t EntSldCN = 0;                              ///< circular solids "sc" (kind 12)
  std::vector<TJwwEntSldC> EntSldC;                  ///< circular solids "sc"
  int32_t EntSldEN = 0;                              ///< circular solids "se" (kind 13)
  std::vector<TJwwEntSldC> EntSldE;                  ///< circular solids "se"
  int32_t EntSldON = 0;                              ///< ring solids "so" (kind 14)
  std::vector<TJwwEntSldD> EntSldO;                  ///< ring solids "so"
  int32_t EntSldGN = 0;                              ///< ring solids "sg" (kind 15)
  std::vector<TJwwEntSldD> EntSldG;                  ///< ring solids "sg"
  /// @}

  /// @name Writer
  /// @{
  int32_t t_MemN = 0;              ///< output lines in use
  TJwwMemLines t_Mem;              ///< output lines, without line ends (see TJwwMemLines)
  int32_t t_PLineN = 0;            ///< collected polyline segments
  std::vector<TJwwPLine> t_PLine;  ///< collected polyline segments (S_PLineSet)

  int32_t aCol = 0;   ///< RGB of the colour last set by A_Col, A_Mjs or A_PCol
  int32_t aSCol = 0;  ///< RGB of the solid colour last set by A_SCol or A_SColRGB
  /// @}

  // ---- Views, the visit, paths, memory and the save's result ----

  /// @name Views over the live part of the arrays
  /// The first count elements of each array (a negative count gives none, a
  /// count beyond the array the whole array): after reading 5 texts,
  /// Texts().size() is 5 while EntText.size() is 1000. Valid until the array
  /// grows. Never throw, never allocate.
  /// @{

  /// @brief The live part of the array each name stands for: Order() EntNo (the
  /// file order), Lines() EntLine, Circles() EntCirc, Arcs() EntArc, Texts()
  /// EntText, Points() EntPnt, Marks() EntMark, Dims() EntDim, Blocks() EntBlk,
  /// Solids2() to Solids4() EntSld2 to EntSld4, SolidsC() EntSldC ("sc"),
  /// SolidsE() EntSldE ("se"), SolidsO() EntSldO ("so"), SolidsG() EntSldG
  /// ("sg"); the const forms give const elements.
  std::span<TJwwEntNo> Order() noexcept { return Live(EntNo, EntN); }
  std::span<const TJwwEntNo> Order() const noexcept { return Live(EntNo, EntN); }
  std::span<TJwwEntLine> Lines() noexcept { return Live(EntLine, EntLineN); }
  std::span<const TJwwEntLine> Lines() const noexcept { return Live(EntLine, EntLineN); }
  std::span<TJwwEntCircle> Circles() noexcept { return Live(EntCirc, EntCircN); }
  std::span<const TJwwEntCircle> Circles() const noexcept { return Live(EntCirc, EntCircN); }
  std::span<TJwwEntArc> Arcs() noexcept { return Live(EntArc, EntArcN); }
  std::span<const TJwwEntArc> Arcs() const noexcept { return Live(EntArc, EntArcN); }
  std::span<TJwwEntText> Texts() noexcept { return Live(EntText, EntTextN); }
  std::span<const TJwwEntText> Texts() const noexcept { return Live(EntText, EntTextN); }
  std::span<TJwwEntPnt> Points() noexcept { return Live(EntPnt, EntPntN); }
  std::span<const TJwwEntPnt> Points() const noexcept { return Live(EntPnt, EntPntN); }
  std::span<TJwwEntMark> Marks() noexcept { return Live(EntMark, EntMarkN); }
  std::span<const TJwwEntMark> Marks() const noexcept { return Live(EntMark, EntMarkN); }
  std::span<TJwwEntDim> Dims() noexcept { return Live(EntDim, EntDimN); }
  std::span<const TJwwEntDim> Dims() const noexcept { return Live(EntDim, EntDimN); }
  std::span<TJwwEntBlk> Blocks() noexcept { return Live(EntBlk, EntBlkN); }
  std::span<const TJwwEntBlk> Blocks() const noexcept { return Live(EntBlk, EntBlkN); }
  std::span<TJwwEntSld2> Solids2() noexcept { return Live(EntSld2, EntSld2N); }
  std::span<const TJwwEntSld2> Solids2() const noexcept { return Live(EntSld2, EntSld2N); }
  std::span<TJwwEntSld3> Solids3() noexcept { return Live(EntSld3, EntSld3N); }
  std::span<const TJwwEntSld3> Solids3() const noexcept { return Live(EntSld3, EntSld3N); }
  std::span<TJwwEntSld4> Solids4() noexcept { return Live(EntSld4, EntSld4N); }
  std::span<const TJwwEntSld4> Solids4() const noexcept { return Live(EntSld4, EntSld4N); }
  std::span<TJwwEntSldC> SolidsC() noexcept { return Live(EntSldC, EntSldCN); }
  std::span<const TJwwEntSldC> SolidsC() const noexcept { return Live(EntSldC, EntSldCN); }
  std::span<TJwwEntSldC> SolidsE() noexcept { return Live(EntSldE, EntSldEN); }
  std::span<const TJwwEntSldC> SolidsE() const noexcept { return Live(EntSldE, EntSldEN); }
  std::span<TJwwEntSldD> SolidsO() noexcept { return Live(EntSldO, EntSldON); }
  std::span<const TJwwEntSldD> SolidsO() const noexcept { return Live(EntSldO, EntSldON); }
  std::span<TJwwEntSldD> SolidsG() noexcept { return Live(EntSldG, EntSldGN); }
  std::span<const TJwwEntSldD> SolidsG() const noexcept { return Live(EntSldG, EntSldGN); }
  /// @}

  /// @brief Hands every entity, in file order, to f(entry, record).
  ///
  /// entry is the order-list entry (const TJwwEntNo&: its kind yn tells "sc"
  /// from "se" and "so" from "sg", which share a record type); record is the
  /// entity's record (TJwwEntLine&, TJwwEntText&, ...; const in the const
  /// form), so f is a generic lambda or an object overloaded on the record
  /// types. Block insertions are visited too; entries that name no stored
  /// element and unknown kinds are skipped. Neither throws (but what f throws)
  /// nor allocates. f must not add entities (the arrays may move).
  template <class F>
  void VisitEntities(F&& f) {
    VisitIn(*this, f);
  }
  /// @brief VisitEntities on a const store: the records are const.
  template <class F>
  void VisitEntities(F&& f) const {
    VisitIn(*this, f);
  }

  /// @brief OpenTempFile with a file-system path (a std::filesystem::path exactly).
  template <std::same_as<std::filesystem::path> P>
  bool OpenTempFile(const P& fn);
  /// @brief ReadTempFile with a file-system path (a std::filesystem::path exactly).
  template <std::same_as<std::filesystem::path> P>
  const TJwwReadResult& ReadTempFile(const P& fn);
  /// @brief SaveTempFile with a file-system path (a std::filesystem::path exactly).
  template <std::same_as<std::filesystem::path> P>
  bool SaveTempFile(const P& fn);

  /// @name Names as char texts
  /// The reads and the save with a file name in UTF-8, as main's argv gives
  /// it: OpenTempFile(argv[1]). On POSIX the bytes are the name as they are
  /// (UTF-8 by convention, any bytes reach the file); on Windows they are
  /// read as UTF-8. A null pointer is an empty name. Never throw.
  /// @{
  bool OpenTempFile(const char* fn);                          ///< OpenTempFile with a UTF-8 name
  bool OpenTempFile(const std::string& fn);                   ///< OpenTempFile with a UTF-8 name
  const TJwwReadResult& ReadTempFile(const char* fn);         ///< ReadTempFile with a UTF-8 name
  const TJwwReadResult& ReadTempFile(const std::string& fn);  ///< ReadTempFile with a UTF-8 name
  bool SaveTempFile(const char* fn);                          ///< SaveTempFile with a UTF-8 name
  bool SaveTempFile(const std::string& fn);                   ///< SaveTempFile with a UTF-8 name
  /// @}

  /// @brief Reads an exchange file that is already in memory, as ReadTempFile reads a file.
  ///
  /// The same decoding and line loop, the same result (never Missing,
  /// NotAFile or Unreadable), also kept as LastRead(): a tool can read a pipe,
  /// a test can parse a string.
  /// @param bytes the whole file's bytes, signature included.
  /// @return the result, valid until the next read. Never throws.
  const TJwwReadResult& ReadTempBytes(std::string_view bytes);
  /// @brief The bytes SaveTempFile would write, into memory.
  /// @param out replaced by exactly those bytes; emptied on failure.
  /// @return true when encoded; false (NoEncoder, OutOfMemory) otherwise, as LastSave() tells. Never throws.
  bool SaveTempBytes(std::string& out);
  /// @brief The result of the last SaveTempFile or SaveTempBytes (NotSaved before any). Never throws.
  const TJwwSaveResult& LastSave() const noexcept { return work.s_Last; }

  /// @brief What the S_ commands and the whole-store emission left out since the last S_Init, by reason.
  ///
  /// Read it after S_EntAll (or any commands) to tell the user what the
  /// answer does not hold. Never throws.
  const TJwwOmitted& Omitted() const noexcept { return work.s_Omitted; }
  /// @brief What S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0) (or S_EntAllp with the same overrides) would
  /// leave out of the store as it stands, counted without writing anything.
  ///
  /// Equals the Omitted() that such an emission right after S_Init gives,
  /// unless it is stopped. For a front end that tells the user before the
  /// answer is written. The store, the output buffer and the writer's state
  /// stay as they are. Never throws, never allocates.
  TJwwOmitted OmittedByEmission() const noexcept;

 private:
  template <class T>
  static std::span<T> Live(std::vector<T>& a, int32_t n) noexcept {
    return std::span<T>(a.data(), HeldCount(n, a.size()));
  }
  template <class T>
  static std::span<const T> Live(const std::vector<T>& a, int32_t n) noexcept {
    return std::span<const T>(a.data(), HeldCount(n, a.size()));
  }
  template <class Self, class F>
  static void VisitIn(Self& g, F& f);
};

// ---- Entity kinds -----------------------------------------------------------------

/// @brief One entity kind of the store: its code, its array and the array's count.
/// @tparam Code the kind code (kKind...).
/// @tparam Array the kind's array, a member pointer (&TJGdata::EntLine, ...).
/// @tparam Count its count, a member pointer (&TJGdata::EntLineN, ...).
template <int32_t Code, auto Array, auto Count>
struct TJwwKind {
  static constexpr int32_t kCode = Code;  ///< the kind code
  static constexpr auto kArray = Array;   ///< the kind's array in TJGdata
  static constexpr auto kCount = Count;   ///< the array's count in TJGdata
};

/// @brief A list of entity kinds, walked at compile time.
///
/// Both walks call f(kind, array, count): kind is the TJwwKind (its code
/// a constant: decltype(kind)::%kCode), array and count are references into
/// the store, const when the store is. Neither throws but what f throws.
template <class... Kind>
struct TJwwKindList {
  /// @brief f(kind, array, count) for every kind of the list, in its order.
  template <class Store, class F>
  static void ForEach(Store& g, F&& f) {
    (f(Kind{}, g.*Kind::kArray, g.*Kind::kCount), ...);
  }
  /// @brief f(kind, array, count) for the kind of that code.
  /// @return false, without calling f, for a code the list does not hold.
  template <class Store, class F>
  static bool ForCode(Store& g, int32_t code, F&& f) {
    return ((code == Kind::kCode && (static_cast<void>(f(Kind{}, g.*Kind::kArray, g.*Kind::kCount)), true)) || ...);
  }
};

/// @brief Every entity kind of the store in code order: the one table of
/// kind code to array and count that the visit, re-emission, reading and
/// the reset walk.
using TJwwEntityKinds = TJwwKindList<
    TJwwKind<kKindLine, &TJGdata::EntLine, &TJGdata::EntLineN>,
    TJwwKind<kKindCircle, &TJGdata::EntCirc, &TJGdata::EntCircN>,
    TJwwKind<kKindArc, &TJGdata::EntArc, &TJGdata::EntArcN>, TJwwKind<kKindText, &TJGdata::EntText, &TJGdata::EntTextN>,
    TJwwKind<kKindPoint, &TJGdata::EntPnt, &TJGdata::EntPntN>,
    TJwwKind<kKindMark, &TJGdata::EntMark, &TJGdata::EntMarkN>, TJwwKind<kKindDim, &TJGdata::EntDim, &TJGdata::EntDimN>,
    TJwwKind<kKindBlock, &TJGdata::EntBlk, &TJGdata::EntBlkN>,
    TJwwKind<kKindSolid2, &TJGdata::EntSld2, &TJGdata::EntSld2N>,
    TJwwKind<kKindSolid3, &TJGdata::EntSld3, &TJGdata::EntSld3N>,
    TJwwKind<kKindSolid4, &TJGdata::EntSld4, &TJGdata::EntSld4N>,
    TJwwKind<kKindSolidC, &TJGdata::EntSldC, &TJGdata::EntSldCN>,
    TJwwKind<kKindSolidE, &TJGdata::EntSldE, &TJGdata::EntSldEN>,
    TJwwKind<kKindSolidO, &TJGdata::EntSldO, &TJGdata::EntSldON>,
    TJwwKind<kKindSolidG, &TJGdata::EntSldG, &TJGdata::EntSldGN>>;

template <class Self, class F>
void TJGdata::VisitIn(Self& g, F& f) {
  for (const TJwwEntNo& en : g.Order()) {
    TJwwEntityKinds::ForCode(g, en.yn, [&](auto, auto& arr, auto& n) {
      if (NamesHeld(en.no, n, arr.size())) f(en, arr[static_cast<size_t>(en.no)]);
    });
  }
}

// The path forms are compiled once, in the library.
/// @cond
extern template bool TJGdata::OpenTempFile<std::filesystem::path>(const std::filesystem::path&);
extern template const TJwwReadResult& TJGdata::ReadTempFile<std::filesystem::path>(const std::filesystem::path&);
extern template bool TJGdata::SaveTempFile<std::filesystem::path>(const std::filesystem::path&);
/// @endcond
