// JwwGaibu: the drawing store TJGdata, its records, and everything that works
// on it: the exchange-file reader, the writer, re-emission of stored entities
// and store building.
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
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// ---- Records ------------------------------------------------------------------
// Plain values, copied by assignment. Value-initialised records (as new array
// slots are) read 0 in every number and empty in every text.

// The attribute block every entity carries.
struct TJwwEntAttr {
  int32_t IPNo;  // indicated point named by the last "hhp" before the entity; 0 = none
  int32_t LGrp;  // layer group 0..15
  int32_t Lay;   // layer 0..15 within the group
  int32_t Col;   // colour number: text colour for texts, point colour for points and marks
  int32_t Ltp;   // line-type number
  int32_t Wid;   // line width
  int32_t Attr;  // attribute bits: 1 "z1", 2 "z2", 4 "z3", 8 "z4", 16 "z5"
};

// One indicated point ("hp" k).
struct TJwwIndPoint {
  bool flg;  // the point was given
  double x;
  double y;
  int32_t sta;  // how the label was written: 0 plain, 1 "-", 2 "ln", 3 "ci", 4 "ch"
};

// One entry of the file-order list.
struct TJwwEntNo {
  int32_t yn;  // kind code (kKind...)
  int32_t no;  // 0-based index into that kind's array
};

struct TJwwEntLine {
  TJwwEntAttr att;
  int32_t CrvNo;          // polyline group number; 0 = not part of one
  double x1, y1, x2, y2;  // end points
};

struct TJwwEntCircle {
  TJwwEntAttr att;
  double cx, cy;  // centre
  double cr;      // radius
};

struct TJwwEntArc {
  TJwwEntAttr att;
  double cx, cy, cr;
  double sa;  // start angle
  double ea;  // end angle
  double he;  // flatness ratio
  double ka;  // tilt angle
};

// A font name, shared by every text that was given the same one. A file
// names a font once and may then hold any number of texts in it; a copy per
// text made memory grow with texts times font length (a long crafted font
// name took gigabytes). Reads as a const std::u16string& (and as a
// std::u16string_view); a new value only
// replaces this holder's name. The text itself never changes, so sharing it
// keeps value semantics.
class TJwwFontName {
 public:
  TJwwFontName() noexcept = default;
  TJwwFontName& operator=(std::u16string_view s) {
    p_ = s.empty() ? nullptr : std::make_shared<const std::u16string>(s);
    return *this;
  }
  TJwwFontName& operator=(const std::u16string& s) { return *this = std::u16string_view(s); }
  TJwwFontName& operator=(const char16_t* s) { return *this = std::u16string_view(s); }

  const std::u16string& str() const noexcept { return p_ ? *p_ : Empty(); }
  operator const std::u16string&() const noexcept { return str(); }
  operator std::u16string_view() const noexcept { return str(); }
  size_t size() const noexcept { return str().size(); }
  bool empty() const noexcept { return str().empty(); }
  const char16_t* c_str() const noexcept { return str().c_str(); }
  // The same shared text (true also for two empty names).
  bool SharesWith(const TJwwFontName& o) const noexcept { return p_ == o.p_; }

  friend bool operator==(const TJwwFontName& a, const TJwwFontName& b) noexcept {
    return a.p_ == b.p_ || a.str() == b.str();
  }
  friend bool operator==(const TJwwFontName& a, std::u16string_view b) noexcept { return a.str() == b; }
  friend bool operator==(const TJwwFontName& a, const char16_t* b) noexcept { return a.str() == b; }

 private:
  static const std::u16string& Empty() noexcept {
    static const std::u16string kEmpty;
    return kEmpty;
  }
  std::shared_ptr<const std::u16string> p_;
};

struct TJwwEntText {
  TJwwEntAttr att;
  int32_t no;         // text record code: 0 "ch", 1 "cv", 2 "cs", ... 9 "c2"
  int32_t cc;         // the "cc" code 0..8 in force
  int32_t cn;         // text kind: 1..10 a row of Mojisyu, any other value a free size
  double mw, mh;      // character width and height
  double md;          // character spacing
  double x1, y1;      // start point
  double x2, y2;      // direction vector from the start point (not an end point)
  TJwwFontName fo;    // font name (shared; reads as a std::u16string)
  std::u16string st;  // the string
};

struct TJwwEntPnt {
  TJwwEntAttr att;
  double px, py;
};

struct TJwwEntMark {
  TJwwEntAttr att;
  double px, py;
  double bai;   // scale factor
  double ang;   // angle
  int32_t cod;  // mark code
};

struct TJwwEntDim {
  TJwwEntAttr att;
  TJwwEntLine lin;  // the dimension line (CrvNo 0)
  TJwwEntText txt;  // the dimension text (no 2)
};

struct TJwwEntBlk {
  TJwwEntAttr att;
  double px, py;       // insertion point
  std::u16string nam;  // block name
};

struct TJwwEntSld2 {
  TJwwEntAttr att;
  int32_t Color;  // solid colour as an RGB value
  double x1, y1, x2, y2;
};

struct TJwwEntSld3 {
  TJwwEntAttr att;
  int32_t Color;
  double x1, y1, x2, y2, x3, y3;
};

struct TJwwEntSld4 {
  TJwwEntAttr att;
  int32_t Color;
  double x1, y1, x2, y2, x3, y3, x4, y4;
};

// Circular solids "sc" and "se".
struct TJwwEntSldC {
  TJwwEntAttr att;
  int32_t Color;
  double cx, cy;  // centre
  double cr;      // radius
  double he;      // flatness ratio
  double ka;      // tilt angle
  double sa, da;  // the two angles, in record order
  int32_t fl;     // the solid's code (last value of its record)
};

// Circular solids "so" and "sg".
struct TJwwEntSldD {
  TJwwEntAttr att;
  int32_t Color;
  double cx, cy, cr, he, ka, sa, da;
  double ri;  // inner radius, smaller than cr
};

// One collected polyline segment of the writer.
struct TJwwPLine {
  double x1, y1, x2, y2;
};

// One row of the text-kind table.
struct TJwwMojisyu {
  double W;   // character width
  double H;   // character height
  double D;   // spacing
  int32_t C;  // colour number
};

// Kind codes of TJwwEntNo.yn.
inline constexpr int32_t kKindLine = 1;
inline constexpr int32_t kKindCircle = 2;
inline constexpr int32_t kKindArc = 3;
inline constexpr int32_t kKindText = 4;
inline constexpr int32_t kKindPoint = 5;
inline constexpr int32_t kKindMark = 6;
inline constexpr int32_t kKindDim = 7;
inline constexpr int32_t kKindBlock = 8;
inline constexpr int32_t kKindSolid2 = 9;
inline constexpr int32_t kKindSolid3 = 10;
inline constexpr int32_t kKindSolid4 = 11;
inline constexpr int32_t kKindSolidC = 12;  // "sc"
inline constexpr int32_t kKindSolidE = 13;  // "se"
inline constexpr int32_t kKindSolidO = 14;  // "so"
inline constexpr int32_t kKindSolidG = 15;  // "sg"

// Keywords of the text records, by text record code 0..9.
inline constexpr std::array<std::u16string_view, 10> kTextKeywords = {u"ch", u"cv", u"cs", u"cr", u"co",
                                                                      u"cp", u"ct", u"ck", u"cz", u"c2"};

// The default font of a new store and of the writer's reset.
inline constexpr std::u16string_view kDefaultFont = u"<ＭＳ ゴシック>";

// ---- Geometry tolerance of the writer and the store builders -----------------
// Held in extended precision: 1e-10 as a long double lies just below the
// double nearest to 1e-10, and the boundary behaves as the host's does.
inline constexpr long double kZeroTol = 1e-10L;

// Two points coincide when both differences are strictly below the tolerance.
inline bool PointsCoincide(double xa, double ya, double xb, double yb) noexcept {
  return std::fabs(static_cast<long double>(xa) - xb) < kZeroTol &&
         std::fabs(static_cast<long double>(ya) - yb) < kZeroTol;
}
// A vector component or flatness counts as zero when |v| <= tolerance.
inline bool IsZeroValue(double v) noexcept { return std::fabs(static_cast<long double>(v)) <= kZeroTol; }
// A radius counts as zero when r <= tolerance (negative radii too).
inline bool IsZeroRadius(double r) noexcept { return static_cast<long double>(r) <= kZeroTol; }
// A dimension length brought to the nearest multiple of 1e-10, halves upwards,
// computed in extended precision and held as a double.
inline double RoundDimLength(double d) noexcept {
  return static_cast<double>(std::trunc(static_cast<long double>(d) / kZeroTol + 0.5L) * kZeroTol);
}

// ---- Growth rule ----------------------------------------------------------------
// Every entity array, the order list and the output buffer: count n becomes
// n + 1, and at n = 1, 1001, 2001, ... the visible length becomes n + 999.
// Capacity is reserved geometrically behind it so that a million appends cost
// linear time. Returns the new element (index n - 1).
// The counts are public fields: a negative count is taken as 0, and a count
// at INT32_MAX has no next element (std::bad_alloc, as for memory).
inline void CountOneMore(int32_t& count) {
  if (count < 0) count = 0;
  if (count == INT32_MAX) throw std::bad_alloc();
  ++count;
}
template <class T>
T& GrowByBlock(std::vector<T>& a, int32_t& count) {
  CountOneMore(count);
  const size_t n = static_cast<size_t>(count);
  if (count % 1000 == 1 || a.size() < n) {
    const size_t want = n + 999;
    // Half again as much: still geometric, and at most a third of the
    // reserve lies idle, where doubling could leave half.
    const size_t grown = a.capacity() + a.capacity() / 2;
    if (a.capacity() < want) a.reserve(want > grown ? want : grown);
    if (a.size() < want) a.resize(want);
  }
  return a[n - 1];
}

// ---- Output buffer ------------------------------------------------------------------
// The writer's lines. A drawing of a million entities makes close to two
// million lines, and a string object per line (with its own heap block) cost
// more memory than the drawing itself and an allocation per record. So the
// lines lie one after another in two pools: a line of ASCII as its bytes
// (most records are keywords and numbers, and ASCII is written unchanged in
// both encodings of the file), any other line as UTF-16. t_Mem[i] reads as
// the line's text (a std::u16string) and can be assigned a new text;
// size() is the visible length of the block rule, lines beyond the count
// read as empty.
// A growable array of plain values in one malloc block. It grows through
// realloc, which moves a large block by remapping its pages instead of
// copying them, and touches no memory beyond what is written. Value-
// initialised elements are zero bytes.
template <class T>
class TJwwPodArray {
  static_assert(std::is_trivially_copyable_v<T>, "TJwwPodArray moves its elements as bytes (realloc, memcpy)");

 public:
  TJwwPodArray() = default;
  TJwwPodArray(const TJwwPodArray& o) {
    reserve(o.n_);
    if (o.n_ != 0) std::memcpy(p_, o.p_, o.n_ * sizeof(T));
    n_ = o.n_;
  }
  TJwwPodArray& operator=(const TJwwPodArray& o) {
    if (this != &o) {
      TJwwPodArray copy(o);
      swap(copy);
    }
    return *this;
  }
  TJwwPodArray(TJwwPodArray&& o) noexcept { swap(o); }
  TJwwPodArray& operator=(TJwwPodArray&& o) noexcept {
    TJwwPodArray moved(static_cast<TJwwPodArray&&>(o));
    swap(moved);
    return *this;
  }
  ~TJwwPodArray() { std::free(p_); }
  void swap(TJwwPodArray& o) noexcept {
    T* p = p_;
    p_ = o.p_, o.p_ = p;
    size_t t = n_;
    n_ = o.n_, o.n_ = t;
    t = cap_;
    cap_ = o.cap_, o.cap_ = t;
  }

  size_t size() const noexcept { return n_; }
  size_t capacity() const noexcept { return cap_; }
  T* data() noexcept { return p_; }
  const T* data() const noexcept { return p_; }
  T& operator[](size_t i) noexcept { return p_[i]; }
  const T& operator[](size_t i) const noexcept { return p_[i]; }
  void clear() noexcept { n_ = 0; }
  // Exactly n places (never fewer than held); std::bad_alloc when memory is out.
  void reserve(size_t n) {
    if (n <= cap_) return;
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* q = std::realloc(p_, n * sizeof(T));
    if (q == nullptr) throw std::bad_alloc();
    p_ = static_cast<T*>(q);
    cap_ = n;
  }
  // Room for extra more, half again as much as before when it grows; the
  // new elements are not initialised. Returns the first of them.
  T* Extend(size_t extra) {
    const size_t need = n_ + extra;
    if (need > cap_) {
      const size_t grown = cap_ + cap_ / 2;
      reserve(need > grown ? need : grown);
    }
    T* first = p_ + n_;
    n_ = need;
    return first;
  }
  // Shorter: drops the end; longer: zero elements at the end.
  void resize(size_t n) {
    if (n > n_) {
      const size_t old = n_;
      Extend(n - n_);
      std::memset(static_cast<void*>(p_ + old), 0, (n - old) * sizeof(T));
    }
    n_ = n;
  }

 private:
  T* p_ = nullptr;
  size_t n_ = 0;
  size_t cap_ = 0;
};

class TJwwMemLines {
 public:
  // Line i of the buffer: converts to its text, compares with a text, and
  // takes a new one by assignment.
  class TLine {
   public:
    TLine(TJwwMemLines& lines, size_t i) noexcept : lines_(&lines), i_(i) {}
    operator std::u16string() const { return lines_->Text(i_); }
    std::u16string str() const { return lines_->Text(i_); }
    size_t size() const noexcept { return lines_->Length(i_); }
    bool empty() const noexcept { return size() == 0; }
    TLine& operator=(std::u16string_view s) {
      lines_->Set(i_, s);
      return *this;
    }
    TLine& operator=(const TLine& o) { return *this = std::u16string_view(o.str()); }
    TLine(const TLine&) = default;
    friend bool operator==(const TLine& a, std::u16string_view b) noexcept { return a.lines_->Equals(a.i_, b); }
    friend bool operator==(const TLine& a, const TLine& b) { return a.lines_->Equals(a.i_, b.str()); }

   private:
    TJwwMemLines* lines_;
    size_t i_;
  };

  TLine operator[](size_t i) noexcept { return TLine(*this, i); }
  std::u16string operator[](size_t i) const { return Text(i); }
  size_t size() const noexcept { return spans_.size(); }
  bool empty() const noexcept { return spans_.size() == 0; }
  size_t capacity() const noexcept { return spans_.capacity(); }
  // New lines are empty; a shorter buffer keeps its pools (Release frees them).
  void resize(size_t n) { spans_.resize(n); }
  void reserve(size_t n) { spans_.reserve(n); }
  // Room for about lines more lines holding units more code units of ASCII,
  // made at once, so that the pools need not grow into fresh pages.
  void ReserveFor(size_t lines, size_t units);
  void clear() noexcept;
  void swap(TJwwMemLines& o) noexcept;

  std::u16string Text(size_t i) const;
  size_t Length(size_t i) const noexcept { return i < spans_.size() ? spans_[i].len : 0; }
  bool Equals(size_t i, std::u16string_view s) const noexcept;
  // Line i := s. A replaced text stays in its pool unused until the buffer
  // is emptied; replacing is rare (the writer only appends).
  void Set(size_t i, std::u16string_view s) {
    if (i >= spans_.size()) spans_.resize(i + 1);
    const size_t n = s.size();
    if (n > UINT32_MAX) throw std::bad_alloc();  // no line comes near it
    // Narrowed while copied; a unit beyond ASCII sends the line to the wide
    // pool instead, and the bytes written so far are taken back.
    const size_t base = ascii_.size();
    char* dst = ascii_.Extend(n);
    char16_t any = 0;
    char16_t lowest = 0xFFFF;
    for (size_t k = 0; k < n; ++k) {
      any |= s[k];
      lowest = s[k] < lowest ? s[k] : lowest;
      dst[k] = static_cast<char>(s[k]);
    }
    if (lowest < 0x20 && SetWithoutBreaks(i, s, base)) return;
    TSpan& sp = spans_[i];
    sp.len = static_cast<uint32_t>(n);
    if (any < 0x80) {
      sp.pos = base;
      sp.wide = 0;
      return;
    }
    ascii_.resize(base);
    sp.pos = wide_.size();
    sp.wide = 1;
    if (n == 0) return;
    // s may be a line of this buffer (WideAt): growing the pool can move it,
    // so it is found again by its place in the pool.
    const char16_t* const pool = wide_.data();
    const std::less<const char16_t*> before;
    const bool inPool = pool != nullptr && !before(s.data(), pool) && before(s.data(), pool + wide_.capacity());
    const size_t offset = inPool ? static_cast<size_t>(s.data() - pool) : 0;
    char16_t* const to = wide_.Extend(n);
    std::memmove(to, inPool ? wide_.data() + offset : s.data(), n * sizeof(char16_t));
  }
  // Appends lines 0 to count - 1, each followed by CR LF, as the file holds
  // them: UTF-8 with its signature when utf8, else the ANSI code page (as
  // textfile::EncodeLines). False if no converter is available.
  bool Encode(size_t count, bool utf8, std::string& out) const;
  // Appends lines from i on, without a signature, until count or until out
  // holds at least limit bytes; i moves past the lines appended.
  bool EncodeFrom(size_t& i, size_t count, bool utf8, std::string& out, size_t limit) const;
  // Line i of ASCII: its bytes; else (IsAscii false) its UTF-16 text.
  bool IsAscii(size_t i) const noexcept { return i >= spans_.size() || !spans_[i].wide; }
  std::string_view AsciiAt(size_t i) const noexcept;
  std::u16string_view WideAt(size_t i) const noexcept;

 private:
  // A line holds no line break and no NUL: either would end the record in
  // the written file and start records of the text's choosing (the reader
  // drops control characters too). Stores s without them, when it has any.
  bool SetWithoutBreaks(size_t i, std::u16string_view s, size_t base);

  struct TSpan {
    uint64_t pos = 0;   // start in its pool
    uint32_t len = 0;   // code units (= bytes for ASCII)
    uint32_t wide = 0;  // 1: in wide_, 0: in ascii_
  };
  TJwwPodArray<TSpan> spans_;
  TJwwPodArray<char> ascii_;
  TJwwPodArray<char16_t> wide_;
};

// The block rule of GrowByBlock for the output buffer; returns the new line.
inline TJwwMemLines::TLine GrowByBlock(TJwwMemLines& a, int32_t& count) {
  CountOneMore(count);
  const size_t n = static_cast<size_t>(count);
  if (count % 1000 == 1 || a.size() < n) {
    const size_t want = n + 999;
    const size_t grown = a.capacity() + a.capacity() / 2;
    if (a.capacity() < want) a.reserve(want > grown ? want : grown);
    if (a.size() < want) a.resize(want);
  }
  return a[n - 1];
}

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

struct TJGdataProbe;  // tests' one way in to the private members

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
  friend struct TJGdataProbe;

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
  void SendLine();  // appends t_Line as the next output line
  // The cache rule of the integer attribute records: keyword and value
  // (decimal, or hex for layers) when forced or changed; true if written.
  bool SendCached(bool& force, int32_t& last, int32_t value, std::u16string_view keyword, bool hex);
  // S_Font; a re-emitted text hands its shared name over, so the next text
  // in the same font is recognised without comparing the names.
  void SendFont(const std::u16string& fnt, const TJwwFontName* shared);
  // The colour-10 record of S_SCol and S_SColRGB, with their wider write test.
  void SendSolidColour(int32_t rgb);
  // The attribute-bit records of the three S_Attr forms.
  void SendAttrBits(bool at1, bool at2, bool at3, bool at4, bool at5);
  // t_Line := keyword and the seven numbers shared by "sc", "se", "so", "sg".
  void BeginCircularSolid(std::u16string_view keyword, double x, double y, double r, double h, double ka, double sa,
                          double da);

  // ---- re-emission internals (reemit.cpp) ----
  template <class F>
  void PutBitsAnd(int32_t attr, F&& entity);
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
  // Shared steps of the re-emitters: the two layer records, the colour, line
  // type and width of lines, circles and arcs, the solid colour rule, and the
  // text kind, "cc" and font of texts and dimension texts.
  void PutLayers(const TJwwEntAttr& a, int32_t lgrp, int32_t lay);
  void PutLineAttrs(const TJwwEntAttr& a, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid);
  void PutSolidColour(const TJwwEntAttr& a, int32_t storedRgb, int32_t col, int32_t scol);
  void PutTextAttrs(const TJwwEntText& t, int32_t mcol, int32_t mbs);
  // The order-list entries there are, and whether one names a stored element.
  int32_t EntriesHeld() const noexcept;
  bool EntryHeld(const TJwwEntNo& en) const noexcept;
  bool StopRequested() const { return StopEmission && StopEmission(); }
  // One order-list entry through the re-emitter of its kind (blocks and
  // unknown kinds write nothing).
  void PutEntry(const TJwwEntNo& en, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                int32_t a8);

  // ---- builder internals (builder.cpp) ----
  // Appends one record of kind `kind`: its order entry, its slot by the growth
  // rule, then the working values every record of that type takes (block,
  // solid colour, point colour). Returns the new record.
  template <class T>
  T& AppendEnt(int32_t kind, std::vector<T>& arr, int32_t& n);
  // The form with an attribute block of every appender: copies `at` first (it
  // may live in `arr`), runs the plain form, and gives the copy to the record
  // that form appended. Returns that record, or nullptr when none was.
  template <class T, class Plain>
  T* AppendWithBlock(const TJwwEntAttr& at, std::vector<T>& arr, const int32_t& n, Plain&& plain);
  // The circular solids share their checks and fields; the caller adds the
  // code or the inner radius.
  template <class T>
  T* AppendRoundSolid(int32_t kind, std::vector<T>& arr, int32_t& n, double ax, double ay, double ar, double ah,
                      double aka, double asa, double ada);
  // Text kind, "cc" code, size, text colour and font of an appended text.
  void FillTextSettings(TJwwEntText& t) const;
};
