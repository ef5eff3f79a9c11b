// The writer's commands and the store builders share their rules: for every
// degenerate-geometry and clamp case of one table, what an S_ command writes
// (read back by the reader) and what the matching A_ command stores agree:
// dropped by both, or kept by both with the same normalised values.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "tests/probe.h"
#include "tsurane/common/MyFunc.h"
#include "tsurane/exchange/JwwGaibu.h"

using P = TStoreProbe;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kIn = 1e-11;  // inside the geometry tolerance
constexpr double kAt = 1e-10;  // at it

std::string Ascii(std::u16string_view s) {
  std::string out;
  for (const char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// The words of a description, each behind a space. Appended, not joined
// with "+": GCC 12 warns wrongly about such chains of temporaries.
std::string N(double v) { return std::string(" ").append(Ascii(FToStr(v))); }
std::string I(int32_t v) { return std::string(" ").append(std::to_string(v)); }
std::string T(std::u16string_view s) { return std::string(" [").append(Ascii(s)).append("]"); }
template <class... A>
std::string Cat(const char* first, const A&... rest) {
  std::string s(first);
  (s.append(rest), ...);
  return s;
}

// Entity i of the order list with its kind and every value a rule can touch.
std::string Describe(const TJGdata& g, const TJwwEntNo& en) {
  const auto at = [](const auto& arr, int32_t i) -> const auto& { return arr[static_cast<size_t>(i)]; };
  const int32_t i = en.no;
  switch (en.yn) {
    case kKindLine: {
      const TJwwEntLine& e = at(g.EntLine, i);
      return Cat("line", N(e.x1), N(e.y1), N(e.x2), N(e.y2));
    }
    case kKindCircle: {
      const TJwwEntCircle& e = at(g.EntCirc, i);
      return Cat("circle", N(e.cx), N(e.cy), N(e.cr));
    }
    case kKindArc: {
      const TJwwEntArc& e = at(g.EntArc, i);
      return Cat("arc", N(e.cr), N(e.sa), N(e.ea), N(e.he), N(e.ka));
    }
    case kKindText: {
      const TJwwEntText& e = at(g.EntText, i);
      return Cat("text", I(e.no), N(e.x2), N(e.y2), T(e.st));
    }
    case kKindPoint: {
      const TJwwEntPnt& e = at(g.EntPnt, i);
      return Cat("point", N(e.px), N(e.py));
    }
    case kKindMark: {
      const TJwwEntMark& e = at(g.EntMark, i);
      return Cat("mark", N(e.bai), N(e.ang), I(e.cod));
    }
    case kKindDim: {
      const TJwwEntDim& e = at(g.EntDim, i);
      return Cat("dim", N(e.lin.x2), N(e.lin.y2), T(e.txt.st));
    }
    case kKindSolid2: {
      const TJwwEntSld2& e = at(g.EntSld2, i);
      return Cat("solid2", N(e.x1), N(e.y1), N(e.x2), N(e.y2));
    }
    case kKindSolid3: {
      const TJwwEntSld3& e = at(g.EntSld3, i);
      return Cat("solid3", N(e.x1), N(e.y1), N(e.x2), N(e.y2), N(e.x3), N(e.y3));
    }
    case kKindSolid4: {
      const TJwwEntSld4& e = at(g.EntSld4, i);
      return Cat("solid4", N(e.x1), N(e.y1), N(e.x2), N(e.y2), N(e.x3), N(e.y3), N(e.x4), N(e.y4));
    }
    case kKindSolidC:
    case kKindSolidE: {
      const TJwwEntSldC& e = en.yn == kKindSolidC ? at(g.EntSldC, i) : at(g.EntSldE, i);
      return Cat(en.yn == kKindSolidC ? "sc" : "se", N(e.cr), N(e.he), I(e.fl));
    }
    case kKindSolidO:
    case kKindSolidG: {
      const TJwwEntSldD& e = en.yn == kKindSolidO ? at(g.EntSldO, i) : at(g.EntSldG, i);
      return Cat(en.yn == kKindSolidO ? "so" : "sg", N(e.cr), N(e.he), N(e.ri));
    }
  }
  return Cat("kind", I(en.yn));
}

// The working values the attribute rules set, as the reader or a builder left
// them, then every entity.
std::string DescribeStore(TJGdata& g) {
  std::string s = Cat("wid", I(P::w_Wid(g)), " cc", I(P::w_Mbs(g)), " solid", I(P::w_SlCol(g)), " kind", I(P::w_Mjs(g)),
                      " font", T(P::w_Font(g).str()));
  if (P::w_Mjs(g) == 0) s.append(Cat(" size", N(P::w_MjsW(g)), N(P::w_MjsH(g)), N(P::w_MjsD(g)), I(P::w_MjsC(g))));
  for (int32_t i = 0; i < g.EntN; ++i) {
    s.push_back('\n');
    s.append(Describe(g, g.EntNo[static_cast<size_t>(i)]));
  }
  return s;
}

// The same file-wide values in both stores: a first width, text kind and
// font for the rules that fall back to them, and widths sent at all.
void Prepare(TJGdata& g) {
  g.CurWid = 5;
  g.CurMjs = 0;
  g.CurMjsW = 4.5;
  g.CurMjsH = 3.5;
  g.CurMjsD = 0.25;
  g.CurMjsC = 7;
  g.CurFont = u"First";
  g.WidF = true;
}

struct TCase {
  const char* name;
  std::function<void(TJGdata&)> write;  // the S_ command
  std::function<void(TJGdata&)> store;  // the A_ command with the same arguments
};

// One call, as an S_ command and as the A_ command of the same name.
#define BOTH(call) [](TJGdata& g) { g.S_##call; }, [](TJGdata& g) { g.A_##call; }

TEST(SharedRules, WriterAndBuildersAgreeOnEveryCase) {
  const TCase cases[] = {
      // lines and simple solids
      {"line kept", BOTH(Line(0, 0, 3, 4))},
      {"line of coinciding ends", BOTH(Line(1, 1, 1 + kIn, 1 - kIn))},
      {"line ends apart by the tolerance", BOTH(Line(0, 0, kAt, 0))},
      {"solid2 coinciding", BOTH(Solid2(2, 2, 2, 2 + kIn))},
      {"solid2 kept", BOTH(Solid2(0, 0, 1, 1))},
      // triangles
      {"triangle kept", BOTH(Solid3(0, 0, 1, 0, 0, 1))},
      {"triangle 1-2", BOTH(Solid3(0, 0, kIn, 0, 0, 1))},
      {"triangle 2-3", BOTH(Solid3(0, 0, 1, 0, 1, kIn))},
      {"triangle 3-1", BOTH(Solid3(0, 0, 1, 0, 0, kIn))},
      // quadrilaterals: every pair, and the first pair deciding
      {"quad kept", BOTH(Solid4(0, 0, 1, 0, 1, 1, 0, 1))},
      {"quad 1-2", BOTH(Solid4(0, 0, kIn, 0, 1, 1, 0, 1))},
      {"quad 1-3", BOTH(Solid4(0, 0, 1, 0, kIn, kIn, 0, 1))},
      {"quad 1-4", BOTH(Solid4(0, 0, 1, 0, 1, 1, 0, kIn))},
      {"quad 2-3", BOTH(Solid4(0, 0, 1, 0, 1, kIn, 0, 1))},
      {"quad 2-4", BOTH(Solid4(0, 0, 1, 0, 1, 1, 1, kIn))},
      {"quad 3-4", BOTH(Solid4(0, 0, 1, 0, 1, 1, 1 + kIn, 1))},
      {"quad 1-2 and 3-4", BOTH(Solid4(0, 0, 0, kIn, 1, 1, 1, 1))},
      {"quad all in one", BOTH(Solid4(5, 5, 5, 5, 5, 5, 5, 5))},
      // circles and arcs
      {"circle kept", BOTH(Circle(0, 0, 2))},
      {"circle radius at the tolerance", BOTH(Circle(0, 0, kAt))},
      {"circle negative radius", BOTH(Circle(0, 0, -3))},
      {"arc kept", BOTH(Arc(0, 0, 2, 0.5, 1.5, 0.75, 30))},
      {"arc zero radius", BOTH(Arc(0, 0, 0, 0.5, 1.5, 1, 0))},
      // circular solids: radius, flatness, codes, rings
      {"sc kept", BOTH(SolidC(0, 0, 2, 1, 0, 0, 6.28, 5))},
      {"sc code -1", BOTH(SolidC(0, 0, 2, 1, 0, 0, 6.28, -1))},
      {"sc code not allowed", BOTH(SolidC(0, 0, 2, 1, 0, 0, 6.28, 3))},
      {"sc zero radius", BOTH(SolidC(0, 0, kIn, 1, 0, 0, 6.28, 0))},
      {"sc zero flatness", BOTH(SolidC(0, 0, 2, -kIn, 0, 0, 6.28, 0))},
      {"se kept", BOTH(SolidD(0, 0, 2, 0.5, 0, 0, 6.28, 100))},
      {"se code 5 not allowed", BOTH(SolidD(0, 0, 2, 0.5, 0, 0, 6.28, 5))},
      {"so kept", BOTH(SolidO(0, 0, 2, 1, 0, 0, 6.28, 1))},
      {"so inner zero", BOTH(SolidO(0, 0, 2, 1, 0, 0, 6.28, 0))},
      {"so inner equal to outer", BOTH(SolidO(0, 0, 2, 1, 0, 0, 6.28, 2))},
      {"so inner within the tolerance of outer", BOTH(SolidO(0, 0, 2, 1, 0, 0, 6.28, 2 - kIn))},
      {"so inner above outer", BOTH(SolidO(0, 0, 2, 1, 0, 0, 6.28, 3))},
      {"so zero flatness", BOTH(SolidO(0, 0, 2, 0, 0, 0, 6.28, 1))},
      {"sg kept", BOTH(SolidG(0, 0, 2, 1, 0, 0, 6.28, 1.5))},
      {"sg NaN inner radius", BOTH(SolidG(0, 0, 2, 1, 0, 0, 6.28, kNaN))},
      {"sg NaN outer radius", BOTH(SolidG(0, 0, kNaN, 1, 0, 0, 6.28, 1))},
      // points and marks
      {"point", BOTH(Ten(1, 2))},
      {"mark kept", BOTH(Mark(1, 2, 2, 45, 11))},
      {"mark code below", BOTH(Mark(1, 2, 2, 45, -8))},
      {"mark code above", BOTH(Mark(1, 2, 2, 45, 12))},
      {"mark scale zero", BOTH(Mark(1, 2, kIn, 45, 0))},
      // texts and dimensions
      {"text kept", BOTH(Text(3, 0, 0, 1, 0, u"abc"))},
      {"text number out of range", BOTH(Text(12, 0, 0, 1, 0, u"abc"))},
      {"text negative number", BOTH(Text(-1, 0, 0, 1, 0, u"abc"))},
      {"text zero direction", BOTH(Text(0, 0, 0, kIn, -kIn, u"abc"))},
      {"text blank", BOTH(Text(0, 0, 0, 1, 0, u"   "))},
      {"text with control characters", BOTH(Text(0, 0, 0, 1, 0,
                                                 u"a\tb\x01"
                                                 u"c\r\nd"))},
      {"dim kept", BOTH(Dim(0, 0, 3, 4, 0, 1, 1, 0, u"5m"))},
      {"dim blank text is the length", BOTH(Dim(0, 0, 3, 4, 0, 1, 1, 0, u""))},
      {"dim of coinciding ends", BOTH(Dim(0, 0, kIn, 0, 0, 1, 1, 0, u"x"))},
      {"dim zero text direction", BOTH(Dim(0, 0, 3, 4, 0, 1, 0, 0, u"x"))},
      // attribute clamps
      {"width kept", BOTH(Wid(30000))},
      {"width -1 is the first one", BOTH(Wid(-1))},
      {"width above", BOTH(Wid(30001))},
      {"width below", BOTH(Wid(-2))},
      {"cc kept", BOTH(Mbs(8))},
      {"cc above", BOTH(Mbs(9))},
      {"cc below", BOTH(Mbs(-1))},
      {"solid colour kept", BOTH(SCol(0xFFFFFF))},
      {"solid colour above", BOTH(SCol(0x1000000))},
      {"solid colour below", BOTH(SCol(-1))},
      {"RGB kept", BOTH(SColRGB(1, 2, 255))},
      {"RGB components out of range", BOTH(SColRGB(256, -1, 7))},
      {"text kind of the table", BOTH(Mjs(4, 1, 1, 0, 1, 0))},
      {"text kind free size", BOTH(Mjs(0, 1.5, 2.5, 0.5, 3, 0))},
      {"text kind out of range is the first one", BOTH(Mjs(11, 1, 1, 0, 1, 0))},
      {"font kept", BOTH(Font(u"Mincho"))},
      {"font empty is the first one", BOTH(Font(u""))},
      {"font <> is the first one", BOTH(Font(u"<>"))},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TJGdata written;
    Prepare(written);
    c.write(written);
    TJGdata readBack;
    Prepare(readBack);
    for (int32_t i = 0; i < written.t_MemN; ++i)
      P::ParseLine(readBack, std::as_const(written.t_Mem)[static_cast<size_t>(i)]);
    TJGdata stored;
    Prepare(stored);
    c.store(stored);
    EXPECT_EQ(DescribeStore(readBack), DescribeStore(stored));
  }
}

#undef BOTH

// The one rule that differs on purpose: an arc of zero flatness is not
// written (the host would get no arc from it), but a builder keeps it round.
TEST(SharedRules, ZeroFlatArcIsDroppedByTheWriterAndKeptRoundByTheBuilders) {
  TJGdata written;
  written.S_Arc(0, 0, 2, 0.5, 1.5, 1e-11, 30);
  EXPECT_EQ(0, written.t_MemN);
  TJGdata stored;
  stored.A_Arc(0, 0, 2, 0.5, 1.5, 1e-11, 30);
  ASSERT_EQ(1, stored.EntArcN);
  EXPECT_EQ(1.0, stored.EntArc[0].he);
}

}  // namespace
