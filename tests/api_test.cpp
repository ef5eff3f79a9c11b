// The additions for tool builders: views over the live part of the arrays,
// the visit in file order, path forms, reading from and saving to memory, and
// the reason of a failed save.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "src/platform/TestHooks.h"
#include "tests/testutil.h"
#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/platform/Platform.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

// One entity of every kind, in an order that mixes the kinds.
constexpr std::string_view kEveryKind =
    "hq\r\n"
    "ch 10 60 1 0 \"first text\r\n"
    "0 0 100 0\r\n"
    "ci 50 25 20\r\n"
    "ci 0 0 10 0 90 1 0\r\n"
    "pt 5 5\r\n"
    "pt 10 5 1 0 3\r\n"
    "msg\r\n"
    "0 -10 100 -10\r\n"
    "cs 40 -14 1 0 \"100\r\n"
    "BL 0 0 \"block\r\n"
    "sl 0 0 10 10\r\n"
    "sl 0 0 10 0 10 10\r\n"
    "sl 110 0 130 0 130 20 110 20\r\n"
    "sc 0 0 5 1 0 0 360 5\r\n"
    "se 0 0 5 1 0 0 360 100\r\n"
    "so 0 0 5 1 0 0 360 2\r\n"
    "sg 0 0 5 1 0 0 360 3\r\n"
    "ch 20 60 1 0 \"second text\r\n";

TJGdata Read(std::string_view bytes) {
  TJGdata g;
  g.StopEmission = nullptr;
  EXPECT_TRUE(g.ReadTempBytes(bytes).complete());
  return g;
}

// What a tool writes back: "hd" and every entity.
void EmitAll(TJGdata& g) {
  g.StopEmission = nullptr;
  g.S_Init();
  g.SendMem(u"hd");
  g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
}

TEST(Views, CoverTheLiveElementsOfEveryArray) {
  TJGdata g = Read(kEveryKind);
  ASSERT_EQ(2, g.EntTextN);
  EXPECT_EQ(1000u, g.EntText.size());  // the block rule: why the views exist
  const TJGdata& c = g;
  const std::vector<std::pair<size_t, int32_t>> sizes = {
      {g.Order().size(), g.EntN},       {g.Lines().size(), g.EntLineN},   {g.Circles().size(), g.EntCircN},
      {g.Arcs().size(), g.EntArcN},     {g.Texts().size(), g.EntTextN},   {g.Points().size(), g.EntPntN},
      {g.Marks().size(), g.EntMarkN},   {g.Dims().size(), g.EntDimN},     {g.Blocks().size(), g.EntBlkN},
      {g.Solids2().size(), g.EntSld2N}, {g.Solids3().size(), g.EntSld3N}, {g.Solids4().size(), g.EntSld4N},
      {g.SolidsC().size(), g.EntSldCN}, {g.SolidsE().size(), g.EntSldEN}, {g.SolidsO().size(), g.EntSldON},
      {g.SolidsG().size(), g.EntSldGN}, {c.Texts().size(), g.EntTextN},   {c.Order().size(), g.EntN},
      {c.SolidsG().size(), g.EntSldGN}};
  for (size_t k = 0; k < sizes.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(static_cast<size_t>(sizes[k].second), sizes[k].first);
    EXPECT_GE(sizes[k].second, 1);
  }
  EXPECT_EQ(16, g.EntN);
  static_assert(std::is_same_v<decltype(c.Texts()), std::span<const TJwwEntText>>);

  // The view is the array itself: a change through it is what S_EntAll writes.
  for (TJwwEntText& t : g.Texts()) t.y1 += 10.0;
  EXPECT_EQ(70.0, g.EntText[0].y1);
  EXPECT_EQ(70.0, g.EntText[1].y1);
  EXPECT_EQ(0.0, g.EntText[2].y1);  // beyond the count: untouched

  // Counts are public fields: a negative one is no element, one beyond the
  // array is the array.
  g.EntTextN = -3;
  EXPECT_TRUE(g.Texts().empty());
  g.EntTextN = 5000;
  EXPECT_EQ(g.EntText.size(), g.Texts().size());
  TJGdata empty;
  EXPECT_TRUE(empty.Lines().empty());
}

// Overloaded on the record types, as a tool would write it.
struct TKinds {
  std::vector<std::string>* seen;
  void operator()(const TJwwEntNo&, const TJwwEntLine&) const { seen->push_back("line"); }
  void operator()(const TJwwEntNo&, const TJwwEntCircle&) const { seen->push_back("circle"); }
  void operator()(const TJwwEntNo&, const TJwwEntArc&) const { seen->push_back("arc"); }
  void operator()(const TJwwEntNo&, const TJwwEntText& t) const {
    seen->push_back(std::string(t.st.begin(), t.st.end()));  // ASCII here
  }
  void operator()(const TJwwEntNo&, const TJwwEntPnt&) const { seen->push_back("point"); }
  void operator()(const TJwwEntNo&, const TJwwEntMark&) const { seen->push_back("mark"); }
  void operator()(const TJwwEntNo&, const TJwwEntDim&) const { seen->push_back("dim"); }
  void operator()(const TJwwEntNo&, const TJwwEntBlk&) const { seen->push_back("block"); }
  void operator()(const TJwwEntNo&, const TJwwEntSld2&) const { seen->push_back("sl2"); }
  void operator()(const TJwwEntNo&, const TJwwEntSld3&) const { seen->push_back("sl3"); }
  void operator()(const TJwwEntNo&, const TJwwEntSld4&) const { seen->push_back("sl4"); }
  void operator()(const TJwwEntNo& e, const TJwwEntSldC&) const { seen->push_back(e.yn == kKindSolidC ? "sc" : "se"); }
  void operator()(const TJwwEntNo& e, const TJwwEntSldD&) const { seen->push_back(e.yn == kKindSolidO ? "so" : "sg"); }
};

TEST(Visit, HandsEveryEntityTypedInFileOrder) {
  const TJGdata g = Read(kEveryKind);
  std::vector<std::string> seen;
  g.VisitEntities(TKinds{&seen});
  const std::vector<std::string> expected = {"first text", "line",  "circle", "arc",        "point", "mark",
                                             "dim",        "block", "sl2",    "sl3",        "sl4",   "sc",
                                             "se",         "so",    "sg",     "second text"};
  EXPECT_EQ(expected, seen);

  // The record is the stored one, in the order list's order.
  std::vector<const void*> records;
  g.VisitEntities([&](const TJwwEntNo& e, const auto& record) {
    EXPECT_EQ(&e, &g.EntNo[records.size()]);
    records.push_back(&record);
  });
  ASSERT_EQ(expected.size(), records.size());
  EXPECT_EQ(&g.EntText[1], records.back());
}

TEST(Visit, ChangesThroughTheNonConstFormAndSkipsEntriesThatNameNothing) {
  TJGdata g = Read(kEveryKind);
  g.VisitEntities([](const TJwwEntNo&, auto& record) { record.att.Col = 7; });
  EXPECT_EQ(7, g.EntText[0].att.Col);
  EXPECT_EQ(7, g.EntSldG[0].att.Col);

  // Entries set by hand: an index past the count, a negative one, an unknown
  // kind, and an order count beyond the list.
  g.EntNo[0] = TJwwEntNo{kKindText, 2};
  g.EntNo[1] = TJwwEntNo{kKindLine, -1};
  g.EntNo[2] = TJwwEntNo{99, 0};
  g.EntN = 5000;
  int visited = 0;
  g.VisitEntities([&](const TJwwEntNo&, const auto&) { ++visited; });
  EXPECT_EQ(16 - 3, visited);
}

// Every fixture, read from its file and from its bytes: the same result and
// the same store (what S_EntAll writes of it).
TEST(ReadTempBytes, GivesWhatTheFileReadGives) {
  for (const char* name :
       {"roundtrip_utf8.txt", "roundtrip_utf16le.txt", "roundtrip_cp932.txt", "reader_utf16be.txt", "reader_cp932.txt",
        "app_mixed.txt", "bad/nul_middle.txt", "bad/utf8_invalid.txt", "bad/utf16be_odd.txt"}) {
    SCOPED_TRACE(name);
    const fs::path path = testutil::DataDir() / name;
    TJGdata fromFile;
    TJGdata fromBytes;
    const TJwwReadResult f = fromFile.ReadTempFile(path.u16string());
    const TJwwReadResult b = fromBytes.ReadTempBytes(testutil::ReadBytes(path));
    EXPECT_EQ(f.status, b.status);
    EXPECT_EQ(f.beganWithHq, b.beganWithHq);
    EXPECT_EQ(f.hadInvalid, b.hadInvalid);
    EXPECT_EQ(fromFile.MojiCode, fromBytes.MojiCode);
    EXPECT_EQ(fromFile.EntN, fromBytes.EntN);
    EmitAll(fromFile);
    EmitAll(fromBytes);
    EXPECT_EQ(testutil::Joined(fromFile), testutil::Joined(fromBytes));
    EXPECT_EQ(&fromBytes.LastRead(), &fromBytes.ReadTempBytes(testutil::ReadBytes(path)));
  }
}

TEST(ReadTempBytes, ParsesAStringAndTellsWhatItFound) {
  struct TCase {
    std::string_view bytes;
    TJwwReadStatus status;
    bool hq;
    bool invalid;
    int32_t entities;
    bool utf8;
  };
  const TCase cases[] = {
      {"", TJwwReadStatus::Complete, false, false, 0, false},
      {"hq\n0 0 1 1\rci 0 0 5", TJwwReadStatus::Complete, true, false, 2, false},
      {"\xEF\xBB\xBFhq\r\nch 0 0 1 0 \"\xE6\x96\x87\r\n", TJwwReadStatus::Complete, true, false, 1, true},
      {"hq\r\n0 0 1 1\r\n\0ci 0 0 5\r\n"sv, TJwwReadStatus::EndedAtNul, true, false, 1, false},
      {"\xEF\xBB\xBF"
       "0 0 1 1\r\nch 0 0 1 0 \"\xFF\r\n",
       TJwwReadStatus::Complete, false, true, 2, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.bytes));
    TJGdata g;
    const TJwwReadResult& r = g.ReadTempBytes(c.bytes);
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(c.hq, r.beganWithHq);
    EXPECT_EQ(c.invalid, r.hadInvalid);
    EXPECT_EQ(c.entities, g.EntN);
    EXPECT_EQ(c.utf8, g.MojiCode);
    EXPECT_TRUE(r.systemMessage.empty());
  }
}

// The bytes in memory are the bytes of the file, in each encoding, for an
// empty buffer too.
TEST(SaveTempBytes, GivesExactlyWhatSaveTempFileWrites) {
  testutil::TempDir dir;
  for (const char* name : {"roundtrip_utf8.txt", "roundtrip_cp932.txt", "roundtrip_utf16le.txt", ""}) {
    SCOPED_TRACE(name);
    TJGdata g;
    if (*name != '\0') {
      g.OpenTempFile((testutil::DataDir() / name).u16string());
      EmitAll(g);
    }
    ASSERT_TRUE(g.SaveTempFile(dir.File("out.txt")));
    std::string bytes = "left over";
    ASSERT_TRUE(g.SaveTempBytes(bytes));
    EXPECT_EQ(testutil::ReadBytes(dir.FilePath("out.txt")), bytes);
    EXPECT_EQ(TJwwSaveStatus::Saved, g.LastSave().status);
    if (*name == '\0') {
      EXPECT_EQ("hq\r\n", bytes);
    }
  }
  TJGdata utf8;
  utf8.MojiCode = true;
  std::string bytes;
  ASSERT_TRUE(utf8.SaveTempBytes(bytes));
  EXPECT_EQ("\xEF\xBB\xBFhq\r\n", bytes);
}

// SaveAnswer is the four calls of the round trip in one: the same bytes in
// every encoding and through every form of the name, the same again when it
// is called twice (it empties the buffer first), and the same stop.
TEST(SaveAnswer, WritesWhatTheFourCallsWrite) {
  testutil::TempDir dir;
  struct TRow {
    const char* fixture;
    bool stop;  // StopEmission answers true: the answer is cut as S_EntAll cuts it
  };
  const TRow rows[] = {
      {"roundtrip_utf8.txt", false},
      {"roundtrip_cp932.txt", false},
      {"roundtrip_utf16le.txt", false},
      {"roundtrip_cp932.txt", true},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(testing::Message() << r.fixture << (r.stop ? ", stopped" : ""));
    const auto fresh = [&] {
      TJGdata g;
      g.OpenTempFile((testutil::DataDir() / r.fixture).u16string());
      g.StopEmission = [stop = r.stop] { return stop; };
      return g;
    };
    TJGdata four = fresh();
    four.S_Init();
    four.SendMem(u"hd");
    four.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    std::string want;
    ASSERT_TRUE(four.SaveTempBytes(want));
    EXPECT_EQ(!r.stop, want.find("hd\r\n") != std::string::npos);

    TJGdata g = fresh();
    ASSERT_TRUE(g.SaveAnswer(dir.File("a.txt")));
    EXPECT_EQ(want, testutil::ReadBytes(dir.FilePath("a.txt")));
    ASSERT_TRUE(g.SaveAnswer(dir.FilePath("b.txt").string()));  // a UTF-8 name, twice over
    EXPECT_EQ(want, testutil::ReadBytes(dir.FilePath("b.txt")));
    ASSERT_TRUE(g.SaveAnswer(dir.FilePath("c.txt").string().c_str()));
    EXPECT_EQ(want, testutil::ReadBytes(dir.FilePath("c.txt")));
    EXPECT_EQ(TJwwSaveStatus::Saved, g.LastSave().status);
  }
}

// A new store asks the Escape key, as the window wants; a console tool turns
// that off with StopEmission = nullptr, as the guide says.
TEST(SaveAnswer, StopsOnEscapeUnlessTheToolTurnsTheStopOff) {
  testutil::TempDir dir;
  platform::SetEscapeKeyProbe([] { return true; });
  TJGdata asks = Read(kEveryKind);
  asks.StopEmission = TJGdata().StopEmission;  // Read turned it off; a new store's own
  ASSERT_TRUE(asks.SaveAnswer(dir.File("held.txt")));
  TJGdata console = Read(kEveryKind);
  ASSERT_TRUE(console.SaveAnswer(dir.File("console.txt")));
  platform::SetEscapeKeyProbe({});
  EXPECT_FALSE(testutil::ReadBytes(dir.FilePath("held.txt")).starts_with("hd\r\n"));
  const std::string answer = testutil::ReadBytes(dir.FilePath("console.txt"));
  EXPECT_TRUE(answer.starts_with("hd\r\n"));
  EXPECT_NE(std::string::npos, answer.find("second text"));
}

TEST(SaveTempBytes, ReadsBackAsTheSameStore) {
  TJGdata g = Read(kEveryKind);
  EmitAll(g);
  std::string bytes;
  ASSERT_TRUE(g.SaveTempBytes(bytes));
  TJGdata back = Read(bytes);
  EXPECT_EQ(g.EntN - g.EntBlkN, back.EntN);  // blocks are never written
  EXPECT_EQ(u"second text", back.Texts().back().st);
}

TEST(SaveResult, TellsWhySaveFailed) {
  testutil::TempDir dir;
  TJGdata g;
  EXPECT_EQ(TJwwSaveStatus::NotSaved, g.LastSave().status);
  g.SendMem(u"hd");

  EXPECT_FALSE(g.SaveTempFile(dir.File("")));  // the folder itself
  EXPECT_EQ(TJwwSaveStatus::NotAFile, g.LastSave().status);
  EXPECT_TRUE(fs::is_directory(dir.path()));

  EXPECT_FALSE(g.SaveTempFile(std::u16string()));
  EXPECT_EQ(TJwwSaveStatus::NotAFile, g.LastSave().status);

  const std::u16string nowhere = dir.File("no such folder/JWC_TEMP.TXT");
  EXPECT_FALSE(g.SaveTempFile(nowhere));
  const TJwwSaveResult& r = g.LastSave();
  EXPECT_EQ(TJwwSaveStatus::Unwritable, r.status);
  EXPECT_FALSE(r.saved());
  EXPECT_FALSE(r.systemMessage.empty());
  const std::u16string m = r.Message();
  EXPECT_EQ(0u, m.find(SaveStatusText(TJwwSaveStatus::Unwritable)));
  EXPECT_NE(std::u16string::npos, m.find(r.systemMessage));

  EXPECT_TRUE(g.SaveTempFile(dir.File("JWC_TEMP.TXT")));
  EXPECT_TRUE(g.LastSave().saved());
  EXPECT_TRUE(g.LastSave().systemMessage.empty());
  EXPECT_EQ(u"saved", g.LastSave().Message());
}

// The one table of kinds names each kind code once, in code order, with the
// array and count that the order list's entries of that code index.
TEST(EntityKinds, EveryKindOnceWithItsOwnArrayAndCount) {
  const TJGdata g = Read(kEveryKind);
  std::vector<int32_t> codes;
  std::vector<const void*> arrays;
  TJwwEntityKinds::ForEach(g, [&](auto kind, const auto& arr, const int32_t& n) {
    const int32_t code = decltype(kind)::kCode;
    codes.push_back(code);
    arrays.push_back(&arr);
    int32_t entries = 0;
    for (const TJwwEntNo& en : g.Order()) entries += en.yn == code ? 1 : 0;
    EXPECT_EQ(entries, n) << "kind " << code;
  });
  EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), codes);
  EXPECT_EQ(arrays.size(), std::set<const void*>(arrays.begin(), arrays.end()).size());
  for (const int32_t code : {0, 16, -1}) {
    EXPECT_FALSE(TJwwEntityKinds::ForCode(g, code, [](auto, const auto&, int32_t) { ADD_FAILURE(); }));
  }
  int32_t found = 0;
  EXPECT_TRUE(TJwwEntityKinds::ForCode(g, kKindText, [&](auto, const auto& arr, int32_t n) {
    found = n;
    EXPECT_EQ(static_cast<const void*>(&g.EntText), static_cast<const void*>(&arr));
  }));
  EXPECT_EQ(2, found);
}

// A large read leaves the output buffer alone; the emission makes its room,
// for as many lines as were read and an eighth more.
TEST(Emission, ReservesTheOutputForALargeReadOnce) {
  std::string bytes = "hq\r\n";
  while (bytes.size() < (size_t{1} << 20) + 1000) bytes += "0 0 100 0\r\n";
  const size_t lines = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  TJGdata g = Read(bytes);
  EXPECT_EQ(0u, g.t_Mem.capacity());
  EmitAll(g);
  EXPECT_GE(g.t_Mem.capacity(), lines + lines / 8);
  TJGdata small = Read(kEveryKind);
  EmitAll(small);
  EXPECT_GT(lines, small.t_Mem.capacity());  // below 1 MiB the buffer grows as it goes
}

// Every character the file's encoding cannot hold is counted once: in the
// code page each "?" the text did not have, in UTF-8 each lone surrogate.
TEST(SaveResult, CountsTheCharactersTheEncodingCannotHold) {
  struct TRow {
    std::string bytes;  // the saved file
    size_t replaced;
    bool utf8;
    std::u16string line;
  };
  const std::vector<TRow> rows = {
      {"\"??? ? ?n?c?d?\r\n", 8, false, u"\"\uD55C\uAD6D\uC5B4 \U0001F600 \u00DCn\u00EFc\u00F6d\u00E9"},
      {"a?b?\r\n", 1, false, u"a?b\uD55C"},
      {"\x90\xA1\x96\x40\r\n", 0, false, u"\u5BF8\u6CD5"},
      {"?\r\n", 1, false, u"\uFFFD"},
      {"\xEF\xBB\xBFx\xEF\xBF\xBDy\xF0\x9F\x98\x80\r\n", 1, true, u"x\xD800y\U0001F600"},
      {"\xEF\xBB\xBF?\r\n", 0, true, u"?"},
  };
  const bool cp932 = testutil::AnsiIsCp932();
  testutil::TempDir dir;
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.bytes);
    if (!row.utf8 && !cp932) continue;  // the ANSI expectations are code page 932's
    TJGdata g;
    g.MojiCode = row.utf8;
    g.SendMem(row.line);
    std::string bytes;
    ASSERT_TRUE(g.SaveTempBytes(bytes));
    EXPECT_EQ(row.bytes, bytes);
    EXPECT_EQ(row.replaced, g.LastSave().replaced);
    ASSERT_TRUE(g.SaveTempFile(dir.File("out.txt")));
    EXPECT_EQ(row.replaced, g.LastSave().replaced);
  }
  if (!cp932) return;
  // Bytes that did not decode when read are written as "?" and counted.
  TJGdata g = Read(
      "hq\r\nch 0 0 1 0 \"A\x81"
      "9B\r\n");
  EmitAll(g);
  std::string bytes;
  ASSERT_TRUE(g.SaveTempBytes(bytes));
  EXPECT_NE(std::string::npos, bytes.find("\"A?9B\r\n"));
  EXPECT_EQ(1u, g.LastSave().replaced);
}

TEST(Paths, ReadAndSaveThroughStdFilesystemPath) {
  testutil::TempDir dir;
  const fs::path file = dir.path() / u"図面 1.txt";
  testutil::WriteBytes(file, std::string(kEveryKind));
  TJGdata g;
  g.StopEmission = nullptr;
  EXPECT_TRUE(g.OpenTempFile(file));
  EXPECT_EQ(2, g.EntTextN);
  EXPECT_TRUE(g.ReadTempFile(dir.path() / "missing.txt").status == TJwwReadStatus::Missing);
  EmitAll(g);
  ASSERT_TRUE(g.SaveTempFile(file));
  std::string bytes;
  ASSERT_TRUE(g.SaveTempBytes(bytes));
  EXPECT_EQ(bytes, testutil::ReadBytes(file));
  // The text forms still take a literal without ambiguity.
  EXPECT_FALSE(g.OpenTempFile(u""));
  EXPECT_FALSE(g.SaveTempFile(u""));
}

#ifndef _WIN32
// A POSIX name is bytes: one that is not UTF-8 still names its file.
TEST(Paths, ANameThatIsNotUtf8ReachesItsFile) {
  testutil::TempDir dir;
  const fs::path file = dir.path() / std::string("drawing-\xFF.txt");
  TJGdata g;
  g.SendMem(u"hd");
  ASSERT_TRUE(g.SaveTempFile(file));
  EXPECT_EQ("hd\r\n", testutil::ReadBytes(file));
  TJGdata back;
  EXPECT_TRUE(back.OpenTempFile(file));
  EXPECT_EQ(back.LastRead().status, TJwwReadStatus::Complete);
}
#endif

}  // namespace
