// JwwGaibu: the drawing store TJGdata and everything that works on it: the
// exchange-file reader, the writer, re-emission of stored entities and store
// building. Its records are in Records.h, its arrays' growth rule and the
// output buffer in Containers.h; including this header gives all three.
//
// One exchange file ("JWC_TEMP.TXT") is one TJGdata. The reader fills it, the
// writer's commands append records to its output buffer t_Mem, and
// SaveTempFile writes that buffer back for the host. Public fields are read
// and written directly by callers; the class offers creation, reset, release
// and the commands.
//
// Exceptions: reading (OpenTempFile, ReadTempFile) and SaveTempFile catch
// everything and say so in their results. Everything else that stores or
// writes can run out of memory and then throws std::bad_alloc: creation,
// DataInit, copying, SendMem and every S_ and A_ command, S_EntAll and
// S_EntAllp (which also pass on whatever StopEmission throws). The store
// stays valid, with the output buffer holding what was written before. A
// program that must not fail that way (the window) catches at its handler.
// Nothing else throws.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tsurane/exchange/Containers.h"
#include "tsurane/exchange/Records.h"

// ---- Result of a read ------------------------------------------------------------
// How far a read of the exchange file got. Only Complete means the store
// holds the whole file; a tool must not write a result from anything else,
// or the host replaces the selection with part of it.
enum class TJwwReadStatus {
  Complete,     // every line read and interpreted
  NotRead,      // no read has been made yet
  Missing,      // no file of that name (or an empty name)
  NotAFile,     // the name is a folder or another thing that is not a file
  Unreadable,   // the file could not be opened or read (sharing, permission, device)
  OutOfMemory,  // memory ran out part-way; the store holds the lines before
  EndedAtNul,   // a NUL byte ended the text early; the lines before it were read
};

// What a read found. Filled by ReadTempFile and kept by the store (LastRead).
struct TJwwReadResult {
  TJwwReadStatus status = TJwwReadStatus::NotRead;
  bool beganWithHq = false;      // the first line was the host's "hq"
  bool hadInvalid = false;       // decoding met bytes that are invalid in the file's encoding
  std::u16string systemMessage;  // the system's reason where there is one (Missing, Unreadable), else empty

  bool complete() const noexcept { return status == TJwwReadStatus::Complete; }
  // One line for a user: the reason, and the system's text where there is one.
  std::u16string Message() const;
};

// A fixed English phrase for each status ("file not found", ...).
std::u16string_view ReadStatusText(TJwwReadStatus status) noexcept;

// The one way in to the store's working state for tests and diagnostic
// tools (defined in tests/probe.h). Not part of the stable interface: what
// it reaches may change with any release.
struct TJGdataInternals;

class TJGdata {
 public:
  TJGdata();           // Create: every field zero, then DataInit
  virtual ~TJGdata();  // Destroy: DataFree

  TJGdata(const TJGdata&) = default;
  TJGdata& operator=(const TJGdata&) = default;
  // A move hands the arrays over without copying them. The source is left
  // valid but unspecified (its counts may name elements it no longer holds;
  // the emission skips those): DataInit it before use.
  TJGdata(TJGdata&&) noexcept = default;
  TJGdata& operator=(TJGdata&&) noexcept = default;

  // ---- store (store.cpp) ----
  void DataInit();      // every field to its default; every array emptied
  void DataFree();      // releases the tables and arrays; counts stay
  void StopJwwGaibu();  // empties the output buffer
  void CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2);

  // ---- reader (reader.cpp) ----
  // Reads the exchange file fn into the store, appending to what it holds
  // (a fresh or DataInit'ed store is expected). MojiCode becomes true exactly
  // when the file starts with the UTF-8 signature. Every line goes through
  // ParseLine in file order.
  // Result: true when the file was read and every line interpreted; false
  // when fn is empty or no file, when it cannot be read (nothing is then
  // interpreted and MojiCode stays false), or when memory ran out part-way
  // (the store then holds the lines before). Does not throw.
  // Choices where the host's format leaves the decision to the reader:
  // - a line of more than 400 fields keeps its first 400; the rest of the
  //   line is ignored;
  // - "hrgb" values beyond number 356 are ignored, the first 356 are stored;
  // - half-width katakana are kept like every other character, so texts
  //   written back keep them;
  // - every index into a table is checked before use: a "lgn", "lyn" or
  //   state value is not stored while the layer group or layer in force lies
  //   outside 0..15 (the store builders can leave it there), nor is an "hp"
  //   point whose number lies outside 1..99.
  // Kept as it was for callers: true also for EndedAtNul (the lines before
  // the NUL were all interpreted). ReadTempFile tells the cases apart.
  bool OpenTempFile(const std::u16string& fn);
  // The same read, with its whole result; also kept as LastRead().
  const TJwwReadResult& ReadTempFile(const std::u16string& fn);
  // The result of the last OpenTempFile or ReadTempFile (NotRead before any).
  const TJwwReadResult& LastRead() const noexcept { return r_Last; }

  // ---- output buffer and saving (writer.cpp) ----
  void SendMem(std::u16string s);
  void S_Init();
  void S_Comment(const std::u16string& s);
  // Writes the buffer over fn ("hq" alone when it is empty), every line ended
  // by CR LF: UTF-8 with EF BB BF when MojiCode, else the ANSI code page, in
  // which a character the code page cannot hold becomes its default
  // character "?". The file is replaced atomically; on failure a file of that
  // name is deleted, so the host never reads a stale result, and the result
  // is false. The buffer is left as it is.
  bool SaveTempFile(const std::u16string& fn);

  // ---- attribute commands (writer.cpp) ----
  void S_Area();
  void S_LGrp(int32_t lgrp);
  void S_Lay(int32_t lay);
  void S_Col(int32_t col, int32_t mode);
  void S_Ltp(int32_t ltp, int32_t mode);
  void S_Wid(int32_t wid);
  void S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
  void S_Mbs(int32_t mbs);
  void S_Font(const std::u16string& fnt);
  void S_PCol(int32_t col, int32_t mode);
  void S_SCol(int32_t col);
  void S_SColRGB(int32_t r, int32_t g, int32_t b);
  void S_Attr(int32_t att);
  void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
  void S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5);

  // ---- entity commands (writer.cpp) ----
  void S_Line(double x1, double y1, double x2, double y2);
  void S_PLineStart();
  void S_PLineEnd();
  void S_PLine();
  void S_PLineReset();
  void S_PLineSet(double px1, double py1, double px2, double py2);
  void S_Ten(double x, double y);
  void S_Mark(double x, double y, double bai, double ang, int32_t cod);
  void S_Circle(double x, double y, double r);
  void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
  void S_Text(int32_t no, double x1, double y1, double x2, double y2, const std::u16string& m);
  void S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2, double ty2,
             const std::u16string& m);
  void S_Solid2(double x1, double y1, double x2, double y2);
  void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
  void S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
  void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da, int32_t cod);
  void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da, int32_t cod);
  void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da, double ri);
  void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da, double ri);

  // ---- whole-store emission (reemit.cpp) ----
  // Both stop when StopEmission returns true, asked every 100 entities (and
  // once per polyline in the second pass of S_EntAllp): the output buffer is
  // then emptied and only the closing layer records follow. A new store asks
  // the Escape key (EscPressed), as the window wants and as the store always
  // did; an empty function never stops, which is what a program without a
  // keyboard of its own wants. Entries of the order list that name no stored
  // element (counts set by hand, or after DataFree) are skipped.
  std::function<bool()> StopEmission;
  void S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8);
  void S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8);

  // ---- working attribute setters (builder.cpp) ----
  void A_LGrp(int32_t lgrp);
  void A_Lay(int32_t lay);
  void A_Col(int32_t col, int32_t mode);
  void A_Ltp(int32_t ltp, int32_t mode);
  void A_Wid(int32_t wid);
  void A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
  void A_Mbs(int32_t mbs);
  void A_Font(const std::u16string& fnt);
  void A_PCol(int32_t col, int32_t mode);
  void A_SCol(int32_t col);
  void A_SColRGB(int32_t r, int32_t g, int32_t b);
  void A_Attr(int32_t att);

  // ---- entity appenders (builder.cpp) ----
  // Each appends one entity with the working attributes, or drops degenerate
  // geometry; the forms with a leading block give the entity that block.
  void A_Line(double ax1, double ay1, double ax2, double ay2);
  void A_Ten(double ax, double ay);
  void A_Mark(double ax, double ay, double abai, double aang, int32_t acod);
  void A_Circle(double ax, double ay, double ar);
  void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
  void A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2, const std::u16string& am);
  void A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2, double ty2,
             const std::u16string& m);
  void A_Solid2(double ax1, double ay1, double ax2, double ay2);
  void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
  void A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3, double ax4, double ay4);
  void A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada, int32_t acod);
  void A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada, int32_t acod);
  void A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada, double ari);
  void A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada, double ari);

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

 private:
  friend struct TJGdataInternals;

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

  // Working attributes: the reader's state, the writer's last values written,
  // the store builders' attributes of the next entity.
  int32_t w_IPNo = 0;    // indicated-point number of the next entity
  int32_t w_LGrp = 0;    // layer group
  int32_t w_Lay = 0;     // layer
  int32_t w_Col = 1;     // line colour number
  int32_t w_Ltp = 1;     // line-type number
  int32_t w_Wid = 0;     // line width
  int32_t w_Mjs = 1;     // text kind (1..10 a Mojisyu row, else free size)
  double w_MjsW = 2.0;   // free-size width
  double w_MjsH = 2.0;   // free-size height
  double w_MjsD = 0.0;   // free-size spacing
  int32_t w_MjsC = 1;    // free-size colour number
  int32_t w_Mbs = 0;     // "cc" code 0..8
  TJwwFontName w_Font;   // font name, shared with the texts read or built in it
  int32_t w_Attr = 0;    // attribute bits of the next entity
  int32_t w_CrvNo = 0;   // polyline counter
  bool w_CrvFl = false;  // inside a polyline group
  bool w_DimFl = false;  // a "msg" announced a dimension
  int32_t w_PtCol = 1;   // point and mark colour number
  int32_t w_SlCol = 0;   // solid colour, RGB value

 public:
  // ---- drawing-wide values ----
  bool MojiCode = false;               // the file was read as UTF-8; output is saved as UTF-8
  double Jikukaku = 0.0;               // axis angle in degrees ("hk")
  std::u16string ZumenFile;            // drawing file name ("file=")
  std::array<double, 16> LGrpScale{};  // scale per layer group ("hs")
  double ZumenXsize = 1189.0;          // sheet size ("hzs")
  double ZumenYsize = 841.0;
  std::array<TJwwMojisyu, 11> Mojisyu{};                          // text-kind table, rows 1..10 (0 unused)
  std::array<int32_t, 357> RGB{};                                 // "hrgb" values numbered 1..356 (0 unused)
  bool Zusun = false;                                             // a "bz" record was read
  double AreaX1 = 0.0, AreaY1 = 0.0, AreaX2 = 0.0, AreaY2 = 0.0;  // "hn"
  int32_t CurLGrp = 0;                                            // first layer group of the file
  int32_t CurLay = 0;                                             // first layer
  int32_t CurCol = 1;                                             // first line colour
  int32_t CurLtp = 1;                                             // first line type
  int32_t CurWid = 0;                                             // first line width
  int32_t CurMjs = 1;                                             // first text kind
  double CurMjsW = 2.0, CurMjsH = 2.0, CurMjsD = 0.0;             // free size given with it
  int32_t CurMjsC = 1;
  std::u16string CurFont;                // first font named
  std::vector<TJwwIndPoint> IPoints;     // 100 entries; point k at index k (1..99)
  int32_t IPointN = 0;                   // indicated-point records accepted
  bool WidF = false;                     // a line-width record was read
  std::vector<int32_t> LGrpStat;         // 16, by layer group
  std::vector<std::u16string> LGrpName;  // 16
  std::vector<int32_t> LayStat;          // 256, group * 16 + layer
  std::vector<std::u16string> LayName;   // 256

  // ---- entities; counts are the valid elements, arrays grow by GrowByBlock ----
  int32_t EntN = 0;
  std::vector<TJwwEntNo> EntNo;  // file order across kinds
  int32_t EntLineN = 0;
  std::vector<TJwwEntLine> EntLine;
  TJwwEntLine EntSunLine{};  // pending dimension line after "msg"
  int32_t EntCircN = 0;
  std::vector<TJwwEntCircle> EntCirc;
  int32_t EntArcN = 0;
  std::vector<TJwwEntArc> EntArc;
  int32_t EntTextN = 0;
  std::vector<TJwwEntText> EntText;
  int32_t EntPntN = 0;
  std::vector<TJwwEntPnt> EntPnt;
  int32_t EntMarkN = 0;
  std::vector<TJwwEntMark> EntMark;
  int32_t EntDimN = 0;
  std::vector<TJwwEntDim> EntDim;
  int32_t EntBlkN = 0;
  std::vector<TJwwEntBlk> EntBlk;
  int32_t EntSld2N = 0;
  std::vector<TJwwEntSld2> EntSld2;
  int32_t EntSld3N = 0;
  std::vector<TJwwEntSld3> EntSld3;
  int32_t EntSld4N = 0;
  std::vector<TJwwEntSld4> EntSld4;
  int32_t EntSldCN = 0;
  std::vector<TJwwEntSldC> EntSldC;
  int32_t EntSldEN = 0;
  std::vector<TJwwEntSldC> EntSldE;
  int32_t EntSldON = 0;
  std::vector<TJwwEntSldD> EntSldO;
  int32_t EntSldGN = 0;
  std::vector<TJwwEntSldD> EntSldG;

  // ---- writer ----
  int32_t t_MemN = 0;
  TJwwMemLines t_Mem;  // output lines, without line ends (see TJwwMemLines)
  int32_t t_PLineN = 0;
  std::vector<TJwwPLine> t_PLine;  // collected polyline segments

  int32_t aCol = 0;   // RGB of the colour last set by A_Col, A_Mjs or A_PCol
  int32_t aSCol = 0;  // RGB of the solid colour last set by A_SCol or A_SColRGB

 private:
  // ---- store internals (store.cpp) ----
  void AddEntNo(int32_t kind, int32_t index);
  void SetWorkAttr(TJwwEntAttr& a);
  // The append step of the reader and the builders (exchange/Rules.h).
  template <bool kFresh, class T>
  T& AppendRecord(int32_t kind, std::vector<T>& arr, int32_t& n);

  // ---- codes (codes.cpp) ----
  int32_t ConvCol(int32_t c);
  int32_t ConvLtp(int32_t t);
  int32_t ColToRGB(int32_t c);

  // ---- reader internals (reader.cpp) ----
  // Splits one line into the field table and dispatches it on field 0.
  void ParseLine(std::u16string_view line);

  // The field table of the line being interpreted. As a rule a field is a
  // piece of the line itself, field i at [r_FldBeg[i], r_FldEnd[i]) from
  // r_FldBase, so splitting copies nothing. A line whose fields are not
  // pieces of it (a dropped control character, a quote inside a field) is
  // split into r_Buf instead, reused from line to line so that it costs no
  // allocation once the buffer has grown to the longest such line. The
  // fields stay valid while the line does.
  static constexpr int32_t kMaxFields = 400;
  TJwwReadResult r_Last;
  std::u16string r_Buf;
  const char16_t* r_FldBase = nullptr;
  std::array<size_t, kMaxFields + 1> r_FldBeg{};
  std::array<size_t, kMaxFields + 1> r_FldEnd{};
  int32_t r_FldN = 0;  // field count n of the current line
  // Field i of the current line; empty at or beyond n.
  std::u16string_view Fld(int32_t i) const noexcept {
    return i < r_FldN ? std::u16string_view(r_FldBase + r_FldBeg[i], r_FldEnd[i] - r_FldBeg[i]) : std::u16string_view();
  }
  // The copying split of SplitFields.
  void SplitFieldsCopy(std::u16string_view line);
  void SplitFields(std::u16string_view line);
  struct TRecords;  // one function per record kind (reader.cpp)

  // ---- writer internals (writer.cpp) ----
  // The record being built. Reused for every line, so a record costs one
  // copy into t_Mem and no temporaries.
  std::u16string t_Line;
  // S_Font; a re-emitted text hands its shared name over, so the next text
  // in the same font is recognised without comparing the names.
  void SendFont(const std::u16string& fnt, const TJwwFontName* shared);
  struct TWriter;  // the record steps of the commands (writer.cpp)

  // ---- re-emission internals (reemit.cpp) ----
  // One stored entity through the commands, with the overrides of S_EntAll.
  void PutLine(int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid);
  bool PutLineP(int32_t i, int32_t p, int32_t& crvNo, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid);
  void PutCircle(int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid);
  void PutArc(int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid);
  void PutText(int32_t i, int32_t lgrp, int32_t lay, int32_t mcol, int32_t mbs);
  void PutTen(int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t wid);
  void PutMark(int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t wid);
  void PutDim(int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid, int32_t mcol, int32_t mbs);
  void PutSolid2(int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol, int32_t wid);
  void PutSolid3(int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol);
  void PutSolid4(int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol);
  void PutSolidC(int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol);
  void PutSolidD(int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol, int32_t wid);
  void PutSolidO(int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol);
  void PutSolidG(int32_t i, int32_t lgrp, int32_t lay, int32_t col, int32_t scol);
  struct TReemitter;  // the re-emitters' shared steps and the order-list walk

  // ---- builder internals (builder.cpp) ----
  struct TBuilder;  // the append steps of the appenders
};
