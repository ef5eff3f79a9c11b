// Erasing and moving entities, and the filter that picks them. Every case
// compares the store's output with that of a store read from the fixture
// written without (or with moved) entities: the expected file is built from
// the fixture's text, never through the code under test.
#include "tsurane/exchange/Edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/exchange/Select.h"

namespace {

// One entity of the fixture: its kind, the attribute lines it needs and its
// record lines. Every entity sets all the attributes it uses, so that
// leaving it out of the file changes nothing for the others. Polyline
// members share their group's attribute lines and are bracketed by "pl" and
// "#" as long as any member of the group remains.
struct TItem {
  int32_t kind;
  std::vector<std::string> lines;
  int poly = 0;  // polyline group (1, 2), 0 for none
};

const std::vector<std::string> kPolyHead = {"lg0", "ly2", "lc3", "lt2"};

const std::vector<TItem>& Items() {
  static const std::vector<TItem> items = {
      {kKindLine, {"lg0", "ly1", "lc2", "lt1", "0 0 100 0"}},                                                    // 0
      {kKindLine, {"0 10 50 10"}, 1},                                                                            // 1
      {kKindLine, {"50 10 50 40"}, 1},                                                                           // 2
      {kKindLine, {"50 40 0 40"}, 1},                                                                            // 3
      {kKindCircle, {"lg1", "ly0", "lc4", "lt1", "ci 50 25 20"}},                                                // 4
      {kKindArc, {"lg1", "ly0", "lc5", "lt3", "ci 0 0 10 0 90 1 0"}},                                            // 5
      {kKindText, {"lg0", "ly3", "cn3", "cc0", "cn\"$<Font A>", "ch 10 60 1 0 \"題名"}},                         // 6
      {kKindText, {"lg0", "ly3", "cn0 2.5 2.5 0.5 4", "cc1", "cn\"$<Font B>", "z1", "cv 20 60 0 1 \"縦 書き"}},  // 7
      {kKindPoint, {"lg2", "ly0", "pn5", "pt 5 5"}},                                                             // 8
      {kKindMark, {"lg2", "ly0", "pn6", "pt 10 5 1 0 3"}},                                                       // 9
      {kKindDim,
       {"lg0", "ly3", "lc1", "lt1", "cn3", "cc0", "cn\"$<Font A>", "msg", "0 -10 100 -10",
        "cs 40 -14 1 0 \"100"}},                                                  // 10
      {kKindBlock, {"lg0", "ly0", "BL 0 0 \"部品A"}},                             // 11
      {kKindSolid2, {"lg3", "ly0", "lc10 255", "sl 0 0 5 5"}},                    // 12
      {kKindSolid3, {"lg3", "ly0", "lc10 65280", "sl 0 0 5 0 5 5"}},              // 13
      {kKindSolid4, {"lg3", "ly1", "lc10 255", "sl 110 0 130 0 130 20 110 20"}},  // 14
      {kKindSolidC, {"lg3", "ly1", "lc10 255", "sc 0 0 5 1 0 0 360 5"}},          // 15
      {kKindSolidE, {"lg3", "ly1", "lc10 255", "se 0 0 6 1 0 0 360 0"}},          // 16
      {kKindSolidO, {"lg3", "ly1", "lc10 255", "so 0 0 5 1 0 0 360 2"}},          // 17
      {kKindSolidG, {"lg3", "ly1", "lc10 255", "sg 0 0 7 1 0 0 360 2"}},          // 18
      {kKindLine, {"100 0 110 0"}, 2},                                            // 19
      {kKindLine, {"110 0 110 10"}, 2},                                           // 20
      {kKindLine, {"lg0", "ly1", "lc2", "lt1", "0 0 0 100"}},                     // 21
  };
  return items;
}

int32_t ItemCount() { return static_cast<int32_t>(Items().size()); }

// The fixture's text with the items of `order`, in that order.
std::string FileOf(const std::vector<int>& order) {
  // The first attribute records name the drawing's current values, which
  // the emission writes back last; no item's leaving changes them.
  std::string s = "\xEF\xBB\xBFhq\r\nhp1 0 0\r\nlg0\r\nly1\r\nlc1\r\nlt1\r\ncn1\r\n";
  const auto add = [&](const std::string& line) { s += line + "\r\n"; };
  for (size_t i = 0; i < order.size(); ++i) {
    const TItem& it = Items()[static_cast<size_t>(order[i])];
    const bool firstOfGroup = it.poly != 0 && (i == 0 || Items()[static_cast<size_t>(order[i - 1])].poly != it.poly);
    const bool lastOfGroup =
        it.poly != 0 && (i + 1 == order.size() || Items()[static_cast<size_t>(order[i + 1])].poly != it.poly);
    if (firstOfGroup) {
      for (const std::string& l : kPolyHead) add(l);
      add("pl");
    }
    for (const std::string& l : it.lines) add(l);
    if (lastOfGroup) add("#");
  }
  return s;
}

// The items but those erased, in file order.
std::vector<int> Without(const std::set<int>& erased) {
  std::vector<int> order;
  for (int i = 0; i < ItemCount(); ++i)
    if (erased.count(i) == 0) order.push_back(i);
  return order;
}

std::vector<int> AllItems() { return Without({}); }

void Read(TJGdata& g, const std::string& bytes) {
  g.StopEmission = nullptr;
  ASSERT_TRUE(g.ReadTempBytes(bytes).complete());
}

// What the store writes back: S_EntAll and S_EntAllp, each after "hd".
std::pair<std::string, std::string> Written(TJGdata& g) {
  std::pair<std::string, std::string> out;
  g.StopJwwGaibu();
  g.S_Init();
  g.SendMem(u"hd");
  g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_TRUE(g.SaveTempBytes(out.first));
  g.StopJwwGaibu();
  g.S_Init();
  g.SendMem(u"hd");
  g.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_TRUE(g.SaveTempBytes(out.second));
  g.StopJwwGaibu();
  return out;
}

std::vector<std::pair<int32_t, int32_t>> OrderOf(const TJGdata& g) {
  std::vector<std::pair<int32_t, int32_t>> v;
  for (const TJwwEntNo& e : g.Order()) v.emplace_back(e.yn, e.no);
  return v;
}

int32_t CountSum(const TJGdata& g) {
  return g.EntLineN + g.EntCircN + g.EntArcN + g.EntTextN + g.EntPntN + g.EntMarkN + g.EntDimN + g.EntBlkN +
         g.EntSld2N + g.EntSld3N + g.EntSld4N + g.EntSldCN + g.EntSldEN + g.EntSldON + g.EntSldGN;
}

// The store after an edit is the store read from `expectedOrder`: the same
// output, the same order list, the same counts; the arrays kept their length
// and the slots given up are fresh.
void ExpectStoreOf(TJGdata& got, const std::vector<int>& expectedOrder, size_t lineSlots, size_t textSlots) {
  TJGdata want;
  Read(want, FileOf(expectedOrder));
  const auto [wantAll, wantAllp] = Written(want);
  const auto [gotAll, gotAllp] = Written(got);
  EXPECT_EQ(wantAll, gotAll);
  EXPECT_EQ(wantAllp, gotAllp);
  EXPECT_EQ(OrderOf(want), OrderOf(got));
  EXPECT_EQ(want.EntN, got.EntN);
  EXPECT_EQ(CountSum(got), got.EntN);
  EXPECT_EQ(want.Texts().size(), got.Texts().size());
  EXPECT_EQ(want.Lines().size(), got.Lines().size());
  EXPECT_EQ(want.Dims().size(), got.Dims().size());
  EXPECT_EQ(lineSlots, got.EntLine.size());
  EXPECT_EQ(textSlots, got.EntText.size());
  for (size_t i = got.Lines().size(); i < got.EntLine.size(); ++i) {
    const TJwwEntLine& l = got.EntLine[i];
    ASSERT_TRUE(l.CrvNo == 0 && l.x1 == 0 && l.y2 == 0 && l.att.Col == 0) << "line slot " << i << " is not fresh";
  }
  for (size_t i = got.Texts().size(); i < got.EntText.size(); ++i) {
    const TJwwEntText& t = got.EntText[i];
    ASSERT_TRUE(t.st.empty() && t.fo.empty() && t.mh == 0) << "text slot " << i << " is not fresh";
  }
}

struct TEraseCase {
  const char* name;
  std::set<int> erased;                   // the items the edit takes away
  std::function<int32_t(TJGdata&)> edit;  // returns the records erased
};

std::vector<TEraseCase> EraseCases() {
  const auto never = [](const TJwwEntNo&, const auto&) { return false; };
  const auto always = [](const TJwwEntNo&, const auto&) { return true; };
  std::vector<TEraseCase> cases = {
      {"erase none", {}, [=](TJGdata& g) { return EraseEntitiesIf(g, never); }},
      {"erase all",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21},
       [=](TJGdata& g) { return EraseEntitiesIf(g, always); }},
      {"first entity", {0}, [](TJGdata& g) { return EraseEntityAt(g, 0); }},
      {"middle entity (the dimension)", {10}, [](TJGdata& g) { return EraseEntityAt(g, 10); }},
      {"last entity", {21}, [](TJGdata& g) { return EraseEntityAt(g, g.EntN - 1); }},
      {"outside the order list", {}, [](TJGdata& g) { return EraseEntityAt(g, g.EntN) + EraseEntityAt(g, -1); }},
      {"a polyline's middle member", {2}, [](TJGdata& g) { return EraseEntityAt(g, 2); }},
      {"a polyline's first and last members",
       {1, 3},
       [](TJGdata& g) {
         return EraseEntitiesIf(g, [](const TJwwEntNo&, const auto& r) {
           if constexpr (std::is_same_v<std::decay_t<decltype(r)>, TJwwEntLine>) {
             return r.CrvNo == 1 && r.y1 == r.y2;  // the two level ones
           } else {
             return false;
           }
         });
       }},
      {"a whole polyline",
       {19, 20},
       [](TJGdata& g) {
         return EraseEntitiesIf(g, [](const TJwwEntNo&, const auto& r) {
           if constexpr (std::is_same_v<std::decay_t<decltype(r)>, TJwwEntLine>) return r.CrvNo == 2;
           return false;
         });
       }},
      {"every other entity",
       {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21},
       [](TJGdata& g) {
         std::vector<unsigned char> drop(static_cast<size_t>(g.EntN));
         for (size_t i = 1; i < drop.size(); i += 2) drop[i] = 1;
         return EraseMarked(g, drop);
       }},
      {"filter: texts and dimensions of layer 0-3",
       {6, 7, 10},
       [](TJGdata& g) {
         return EraseEntitiesIf(g, TJwwFilter().Kinds({kKindText, kKindDim}).Layer(0, 3));
       }},
      {"filter: layer group 3",
       {12, 13, 14, 15, 16, 17, 18},
       [](TJGdata& g) { return EraseEntitiesIf(g, TJwwFilter().Group(3)); }},
      {"filter: group 2 or layer 1-0",
       {4, 5, 8, 9},
       [](TJGdata& g) { return EraseEntitiesIf(g, TJwwFilter().Group(2).Layer(1, 0)); }},
      {"filter: colour 3 (the polylines)",
       {1, 2, 3, 19, 20},
       [](TJGdata& g) { return EraseEntitiesIf(g, TJwwFilter().Colours({3})); }},
      {"filter: lines, circles and arcs of line type 3",
       {5},
       [](TJGdata& g) {
         return EraseEntitiesIf(g, TJwwFilter().Kinds({kKindLine, kKindCircle, kKindArc}).LineTypes({3}));
       }},
      {"filter: attribute z1",
       {7},
       [](TJGdata& g) {
         TJwwFilter f;
         f.attrSet = 1;
         return EraseEntitiesIf(g, f);
       }},
      {"filter: lines wholly in a box",
       {0, 1, 2, 3},
       [](TJGdata& g) {
         return EraseEntitiesIf(g, TJwwFilter().Kinds({kKindLine}).InBox({-1, -1, 100, 50}));
       }},
      {"filter: texts wholly in a box (their own box, not the start alone)",
       {6},
       [](TJGdata& g) {
         EXPECT_EQ(0, EraseEntitiesIf(g, TJwwFilter().Kinds({kKindText}).InBox({9, 59, 10.5, 64})));
         return EraseEntitiesIf(g, TJwwFilter().Kinds({kKindText}).InBox({9, 59, 12, 64}));
       }},
      {"filter: a turned text meeting a box beside its start",
       {7},
       [](TJGdata& g) {
         return EraseEntitiesIf(g, TJwwFilter().Kinds({kKindText}).InBox({17, 60.5, 18, 60.6}, false));
       }},
      {"filter: circles and arcs meeting a box",
       {4, 5},
       [](TJGdata& g) {
         return EraseEntitiesIf(g, TJwwFilter().Kinds({kKindCircle, kKindArc}).InBox({5, 5, 35, 35}, false));
       }},
  };
  cases.push_back({"kind codes the store does not know", {}, [](TJGdata& g) {
                     return EraseKind(g, 0) + EraseKind(g, 16) + EraseKind(g, -1);
                   }});
  // Every kind cleared on its own.
  static const char* const kKindNames[] = {"",      "line",    "circle",  "arc",     "text", "point", "mark", "dim",
                                           "block", "solid 2", "solid 3", "solid 4", "sc",   "se",    "so",   "sg"};
  for (int32_t kind = kKindLine; kind <= kKindSolidG; ++kind) {
    std::set<int> erased;
    for (int i = 0; i < ItemCount(); ++i)
      if (Items()[static_cast<size_t>(i)].kind == kind) erased.insert(i);
    cases.push_back({kKindNames[kind], erased, [kind](TJGdata& g) { return EraseKind(g, kind); }});
  }
  return cases;
}

TEST(Erase, EachCaseWritesExactlyTheRemainingEntitiesInFileOrder) {
  for (const TEraseCase& c : EraseCases()) {
    SCOPED_TRACE(c.name);
    TJGdata g;
    Read(g, FileOf(AllItems()));
    const size_t lineSlots = g.EntLine.size();
    const size_t textSlots = g.EntText.size();
    EXPECT_EQ(static_cast<int32_t>(c.erased.size()), c.edit(g));
    ExpectStoreOf(g, Without(c.erased), lineSlots, textSlots);
  }
}

// The guarantee: a predicate that throws leaves the store exactly as it was,
// wherever in the pass it throws, and the exception reaches the caller.
TEST(Erase, APredicateThatThrowsLeavesTheStoreAsItWas) {
  for (int throwAt : {0, 1, 11, ItemCount() - 1}) {
    SCOPED_TRACE(throwAt);
    TJGdata g;
    Read(g, FileOf(AllItems()));
    int calls = 0;
    const auto pick = [&](const TJwwEntNo&, const auto&) {
      if (calls++ == throwAt) throw std::runtime_error("picked badly");
      return true;  // everything before the throw is picked
    };
    EXPECT_THROW(EraseEntitiesIf(g, pick), std::runtime_error);
    ExpectStoreOf(g, AllItems(), 1000, 1000);
  }
}

// The arrays keep the block rule: an erase never shortens them, and appends
// after it fill the freed slots before the next block.
TEST(Erase, ArraysKeepTheirBlocksAndGrowOnFromTheNewCount) {
  TJGdata g;
  g.StopEmission = nullptr;
  for (int i = 0; i < 1500; ++i) g.A_Line(i, 0, i, 1);
  ASSERT_EQ(2000u, g.EntLine.size());
  ASSERT_EQ(2000u, g.EntNo.size());
  EXPECT_EQ(600, EraseEntitiesIf(g, [](const TJwwEntNo&, const auto& r) {
              if constexpr (std::is_same_v<std::decay_t<decltype(r)>, TJwwEntLine>) return r.x1 < 600;
              return false;
            }));
  EXPECT_EQ(900, g.EntLineN);
  EXPECT_EQ(900, g.EntN);
  EXPECT_EQ(900u, g.Lines().size());
  EXPECT_EQ(2000u, g.EntLine.size());
  EXPECT_EQ(2000u, g.EntNo.size());
  EXPECT_EQ(600.0, g.Lines()[0].x1);
  EXPECT_EQ((std::pair<int32_t, int32_t>{kKindLine, 899}), (std::pair{g.Order()[899].yn, g.Order()[899].no}));
  for (int i = 0; i < 1101; ++i) g.A_Line(-1 - i, 0, -1 - i, 1);
  EXPECT_EQ(2001, g.EntLineN);
  EXPECT_EQ(3000u, g.EntLine.size());
  EXPECT_EQ(3000u, g.EntNo.size());
  EXPECT_EQ((std::pair<int32_t, int32_t>{kKindLine, 2000}), (std::pair{g.Order()[2000].yn, g.Order()[2000].no}));
}

struct TMoveCase {
  const char* name;
  int32_t from;
  int32_t to;
  std::vector<int> expected;
};

TEST(Move, TheEntityTakesItsNewPlaceAndItsKindStaysInFileOrder) {
  const std::vector<TMoveCase> cases = {
      {"first to the end", 0, -1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 0}},
      {"a text forward past the other text", 6, 8, {0,  1,  2,  3,  4,  5,  7,  8,  6,  9,  10,
                                                    11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
      {"the last line to the front", 21, 0, {21, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                             10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {"a solid back before the circle", 14, 4, {0,  1,  2,  3,  14, 4,  5,  6,  7,  8,  9,
                                                 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21}},
      {"the last line back past the second polyline", 21, 4, {0,  1,  2,  3,  21, 4,  5,  6,  7,  8,  9,
                                                              10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {"a line forward past the first polyline", 0, 4, {1,  2,  3,  4,  0,  5,  6,  7,  8,  9,  10,
                                                        11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
      {"to its own place", 9, 9, AllItems()},
  };
  for (const TMoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    TJGdata g;
    Read(g, FileOf(AllItems()));
    const bool moved = c.to < 0 ? MoveEntityToEnd(g, c.from) : MoveEntity(g, c.from, c.to);
    EXPECT_TRUE(moved);
    ExpectStoreOf(g, c.expected, 1000, 1000);
  }
}

TEST(Move, PositionsOutsideTheOrderListChangeNothing) {
  TJGdata g;
  Read(g, FileOf(AllItems()));
  EXPECT_FALSE(MoveEntity(g, -1, 0));
  EXPECT_FALSE(MoveEntity(g, 0, g.EntN));
  EXPECT_FALSE(MoveEntityToEnd(g, g.EntN));
  ExpectStoreOf(g, AllItems(), 1000, 1000);
}

// An order list edited by hand may name indices up to INT32_MAX: the run of
// consecutive indices is counted without overflow, and only the entries move.
TEST(Move, IndicesAtTheTopOfTheRangeMoveOnlyTheEntries) {
  struct TRow {
    const char* name;
    int32_t first, second;  // the indices the two lines' entries are edited to
  };
  const TRow rows[] = {
      {"the largest index, then another", INT32_MAX, 1},
      {"two consecutive indices ending at the largest", INT32_MAX - 1, INT32_MAX},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    TJGdata g;
    g.A_Line(0, 0, 1, 0);
    g.A_Line(0, 1, 1, 1);
    g.EntNo[0].no = r.first;
    g.EntNo[1].no = r.second;
    ASSERT_TRUE(MoveEntity(g, 0, 1));
    EXPECT_EQ(r.second, g.Order()[0].no);
    EXPECT_EQ(r.first, g.Order()[1].no);
    EXPECT_EQ(0.0, g.Lines()[0].y1);  // the records stay where they were
    EXPECT_EQ(1.0, g.Lines()[1].y1);
  }
}

// A new entity put at a chosen place: appended, then moved; the order list
// and the texts' array both show it there.
TEST(Move, AnAppendedTextInsertedBeforeTheFirstText) {
  TJGdata g;
  Read(g, FileOf(AllItems()));
  g.A_Text(0, 1, 2, 1, 0, u"new");
  ASSERT_EQ(3, g.EntTextN);
  ASSERT_TRUE(MoveEntity(g, g.EntN - 1, 6));
  EXPECT_EQ(u"new", g.Texts()[0].st);
  EXPECT_EQ(u"題名", g.Texts()[1].st);
  EXPECT_EQ((std::pair<int32_t, int32_t>{kKindText, 0}), (std::pair{g.Order()[6].yn, g.Order()[6].no}));
  EXPECT_EQ((std::pair<int32_t, int32_t>{kKindText, 2}), (std::pair{g.Order()[8].yn, g.Order()[8].no}));
}

// ---- decoding the attribute block ----

TEST(Select, ColourAndLineTypeNumbersDecodeAsTheModeOneMappingReversed) {
  struct TRow {
    int32_t host, caller;
  };
  for (const TRow r : {TRow{1, 1}, {9, 9}, {10, 0}, {100, 0}, {101, 10}, {116, 25}, {117, 26}, {0, 0}, {-3, 0}}) {
    SCOPED_TRACE(r.host);
    EXPECT_EQ(r.caller, ColourCallerNumber(r.host));
  }
  for (const TRow r : {TRow{1, 1}, {9, 9}, {10, 0}, {11, 10}, {19, 18}, {20, 0}, {30, 0}, {31, 19}, {0, 0}}) {
    SCOPED_TRACE(r.host);
    EXPECT_EQ(r.caller, LineTypeCallerNumber(r.host));
  }
  // The mapping the commands apply, and back.
  TJGdata g;
  for (int32_t caller = 1; caller <= 40; ++caller) {
    g.A_Col(caller, 1);
    g.A_Ltp(caller, 1);
    g.A_Line(0, 0, 1, 1);
    const TJwwEntAttr& a = g.Lines().back().att;
    EXPECT_EQ(caller, ColourCallerNumber(a.Col));
    EXPECT_EQ(caller, LineTypeCallerNumber(a.Ltp));
  }
}

TEST(Select, EntityColourGivesThePenOrTheSolidsRgb) {
  TJGdata g;
  Read(g, FileOf(AllItems()));
  const TJwwColour line = EntityColour(g.Lines()[0]);
  EXPECT_EQ(2, line.number);
  EXPECT_EQ(0, line.rgb);
  EXPECT_FALSE(line.isRgb);
  const TJwwColour circle = EntityColour(g.Circles()[0]);
  EXPECT_EQ(49344, circle.rgb);  // pen 4
  const TJwwColour text = EntityColour(g.Texts()[0]);
  EXPECT_EQ(2, text.number);  // the text kind's colour
  const TJwwColour solid = EntityColour(g.Solids3()[0]);
  EXPECT_EQ(10, solid.number);
  EXPECT_EQ(65280, solid.rgb);
  EXPECT_TRUE(solid.isRgb);
  const TJwwRgb parts = SplitRgb(0x123456);
  EXPECT_EQ(0x56, parts.r);
  EXPECT_EQ(0x34, parts.g);
  EXPECT_EQ(0x12, parts.b);
  EXPECT_EQ(255, ColourRgb(102));
  EXPECT_EQ(0, ColourRgb(117));
}

TEST(Select, LayersAndAttributeBitsDecode) {
  TJGdata g;
  std::string file = FileOf(AllItems());
  file.insert(file.find("hp1"), "lg0\r\nly3\r\nlyn寸法\r\nlgn基本\r\n");
  Read(g, file);
  const TJwwEntAttr& text = g.Texts()[1].att;
  EXPECT_EQ(3, LayerIndex(text));
  EXPECT_EQ(u"寸法", LayerName(g, text));
  EXPECT_EQ(u"基本", LayerGroupName(g, text));
  EXPECT_TRUE(HasAttrBit(text, 1));
  EXPECT_FALSE(HasAttrBit(text, 2));
  EXPECT_FALSE(HasAttrBit(text, 0));
  EXPECT_EQ(3 * 16 + 1, LayerIndex(g.Solids4()[0].att));
  TJwwEntAttr outside{0, 16, 0, 1, 1, 0, 0};
  EXPECT_EQ(-1, LayerIndex(outside));
  EXPECT_EQ(u"", LayerName(g, outside));
  EXPECT_EQ(u"", LayerGroupName(g, outside));
}

TEST(Select, BoxesOfTheRoundEntitiesFollowTheirEllipse) {
  TJwwEntArc arc{};
  arc.cx = 10;
  arc.cy = 20;
  arc.cr = 4;
  arc.he = 0.5;
  arc.ka = 90;  // the long axis upright
  const TJwwBox b = EntityBox(arc);
  EXPECT_NEAR(8, b.x1, 1e-12);
  EXPECT_NEAR(12, b.x2, 1e-12);
  EXPECT_NEAR(16, b.y1, 1e-12);
  EXPECT_NEAR(24, b.y2, 1e-12);
}

// "Layer 3" in whichever group it lies: LayerInAnyGroup picks it in all
// sixteen and nothing else.
TEST(Select, ALayerInAnyGroup) {
  TJwwFilter f;
  f.LayerInAnyGroup(3);
  for (int32_t g = 0; g <= 15; ++g) {
    for (int32_t l = 0; l <= 15; ++l) {
      TJwwEntAttr a{};
      a.LGrp = g;
      a.Lay = l;
      EXPECT_EQ(l == 3, f.AttrMatches(a)) << "group " << g << " layer " << l;
    }
  }
  EXPECT_EQ(TJwwFilter().groups, TJwwFilter().LayerInAnyGroup(16).groups);  // outside 0..15: nothing picked
  EXPECT_EQ(TJwwFilter().layers, TJwwFilter().LayerInAnyGroup(16).layers);
}

// A box that is not finite lies in no box and meets none, whichever corner
// holds the NaN or the infinity; the filter's own box may be unbounded.
TEST(Select, AnEntityWhoseBoxIsNotFiniteIsInNoBoxAndMeetsNone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct TRow {
    const char* name;
    TJwwEntLine line;
  };
  const TJwwEntAttr at{};
  const TRow rows[] = {
      {"x1 NaN", {at, 0, nan, 0, 1, 1}},      {"y1 NaN", {at, 0, 0, nan, 1, 1}},
      {"x2 NaN", {at, 0, 0, 0, nan, 1}},      {"y2 NaN", {at, 0, 0, 0, 1, nan}},
      {"x2 infinite", {at, 0, 0, 0, inf, 1}}, {"y1 infinite", {at, 0, 0, -inf, 1, 1}},
  };
  const TJwwBox wide{-1e300, -1e300, 1e300, 1e300};
  const TJwwBox unbounded{-inf, -inf, inf, inf};
  const TJwwEntNo entry{kKindLine, 0};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    const TJwwBox b = EntityBox(r.line);
    EXPECT_FALSE(b.Finite());
    for (const TJwwBox& in : {wide, unbounded}) {
      EXPECT_FALSE(in.Holds(b));
      EXPECT_FALSE(in.Meets(b));
      EXPECT_FALSE(TJwwFilter().InBox(in)(entry, r.line));
      EXPECT_FALSE(TJwwFilter().InBox(in, false)(entry, r.line));
    }
  }
  // A finite line is in the unbounded box and meets it.
  const TJwwEntLine finite{at, 0, 0, 0, 1, 1};
  EXPECT_TRUE(TJwwFilter().InBox(unbounded)(entry, finite));
  EXPECT_TRUE(TJwwFilter().InBox(unbounded, false)(entry, finite));
}

}  // namespace
