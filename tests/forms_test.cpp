// The char-text forms of the reads and the save (UTF-8 names, as main's
// argv gives them) and the results' messages in UTF-8; and the form layer's
// growing of a window to the measured size of its texts.
#include "ui/Forms.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/testutil.h"
#include "tsurane/exchange/JwwGaibu.h"

namespace {

// Two groups of tests share this file. The first reads and saves one drawing through char names
// and compares the file's bytes, then checks the statuses of bad names and the UTF-8 messages. The
// second builds a small window, hands GrowToFit made-up text sizes through TNeeds and compares
// each control's box with a row of a table. Since the sizes are fixed numbers, no font takes part
// in the results.
const std::string kFile = "\xEF\xBB\xBFhq\r\nhp1 1 2\r\n0 0 10 0\r\n";
// The file as S_EntAll writes it back after "hd".
const std::string kWritten = "\xEF\xBB\xBFhd\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\n0 0 10 0\r\n";

// A name beyond ASCII, given as UTF-8 bytes.
const std::string kName = "\xE5\x9B\xB3\xE9\x9D\xA2 1.txt";  // "図面 1.txt"

// Builds the output in the store's memory only; the caller saves it. S_Init comes first so that
// "hd" opens the output, and the seven -1 with a final 0 select every entity.
void WriteBack(TJGdata& g) {
  g.StopEmission = nullptr;
  g.S_Init();
  g.SendMem(u"hd");
  g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
}

TEST(CharForms, ReadAndSaveByAUtf8NameAsCharPointerAndAsString) {
  testutil::TempDir dir;
  const std::string name = testutil::Utf8(dir.File("")) + kName;
  // The file is made through a UTF-16 path, while the reads below use UTF-8 bytes, so a wrong
  // conversion of the name finds no file.
  testutil::WriteBytes(dir.path() / std::filesystem::path(u"図面 1.txt"), kFile);

  // Four stores cover both argument types, char pointer and string, with both reads, the one
  // returning bool and the one returning a result.
  TJGdata byPointer;
  ASSERT_TRUE(byPointer.OpenTempFile(name.c_str()));
  EXPECT_EQ(1, byPointer.EntLineN);
  TJGdata byString;
  EXPECT_TRUE(byString.ReadTempFile(name).complete());
  EXPECT_EQ(1, byString.EntLineN);
  TJGdata byPointerResult;
  EXPECT_TRUE(byPointerResult.ReadTempFile(name.c_str()).complete());
  TJGdata byStringBool;
  EXPECT_TRUE(byStringBool.OpenTempFile(name));

  WriteBack(byPointer);
  ASSERT_TRUE(byPointer.SaveTempFile(name.c_str()));
  EXPECT_EQ(kWritten, testutil::ReadBytes(dir.path() / std::filesystem::path(u"図面 1.txt")));
  // The first save replaced the input under the same name. Without putting it back, the next
  // comparison would pass even if the string form wrote nothing.
  testutil::WriteBytes(dir.path() / std::filesystem::path(u"図面 1.txt"), kFile);
  WriteBack(byString);
  ASSERT_TRUE(byString.SaveTempFile(name));
  EXPECT_EQ(kWritten, testutil::ReadBytes(dir.path() / std::filesystem::path(u"図面 1.txt")));
}

TEST(CharForms, ANullOrMissingNameFailsAsTheOtherFormsDo) {
  testutil::TempDir dir;
  TJGdata g;
  // The cast selects the char form; a bare nullptr would not say which form is meant.
  EXPECT_FALSE(g.OpenTempFile(static_cast<const char*>(nullptr)));
  EXPECT_EQ(TJwwReadStatus::Missing, g.LastRead().status);
  EXPECT_FALSE(g.OpenTempFile(std::string()));
  EXPECT_EQ(TJwwReadStatus::Missing, g.LastRead().status);
  EXPECT_EQ(TJwwReadStatus::Missing, g.ReadTempFile(testutil::Utf8(dir.File("none.txt"))).status);
  EXPECT_FALSE(g.SaveTempFile(static_cast<const char*>(nullptr)));
  EXPECT_EQ(TJwwSaveStatus::NotAFile, g.LastSave().status);
  EXPECT_FALSE(g.SaveTempFile(testutil::Utf8(dir.File(""))));  // the folder itself
  EXPECT_EQ(TJwwSaveStatus::NotAFile, g.LastSave().status);
}

TEST(MessageUtf8, IsMessageInUtf8) {
  struct TRow {
    const char* expected;
    TJwwReadStatus status;
    std::u16string system;
  };
  // The last row's system text is a lone high surrogate, which has no UTF-8 form, so U+FFFD (EF BF
  // BD) is expected in its place.
  for (const TRow& r :
       {TRow{"file not found", TJwwReadStatus::Missing, u""},
        TRow{"cannot be read (アクセスが拒否されました)", TJwwReadStatus::Unreadable, u"アクセスが拒否されました"},
        TRow{"cannot be read (\xEF\xBF\xBD)", TJwwReadStatus::Unreadable, u"\xD800"}}) {
    SCOPED_TRACE(r.expected);
    TJwwReadResult read;
    read.status = r.status;
    read.systemMessage = r.system;
    EXPECT_EQ(r.expected, read.MessageUtf8());
  }
  TJwwSaveResult save;
  save.status = TJwwSaveStatus::Unwritable;
  save.systemMessage = u"ディスクがいっぱいです";
  EXPECT_EQ("cannot be written (ディスクがいっぱいです)", save.MessageUtf8());
}

// ---- growing to the texts -----------------------------------------------------

// The tool's window as designed at 96 dpi: a radio group above a status
// line, and two buttons in a panel at the bottom.
struct TWindow {
  TForm form;
  TPanel* top;
  TRadioGroup* group;
  TLabel* label;
  TPanel* bottom;
  TButton* ok;
  TButton* cancel;

  // The heights add up: 87 for the top panel and 41 for the bottom one make the form's 128. The
  // gaps matter to the rows below: 13 pixels between group and label (70 - 57), 11 between the
  // buttons (100 - 89), 2 under them (41 - 39).
  TWindow() {
    form.SetBounds(50, 50, 285, 128);
    top = form.Add<TPanel>();
    top->Align = TAlign::alClient;
    top->SetBounds(0, 0, 285, 87);
    group = top->Add<TRadioGroup>();
    group->SetBounds(8, 8, 273, 49);
    label = top->Add<TLabel>();
    label->Align = TAlign::alBottom;
    label->SetBounds(1, 70, 283, 16);
    bottom = form.Add<TPanel>();
    bottom->Align = TAlign::alBottom;
    bottom->SetBounds(0, 87, 285, 41);
    ok = bottom->Add<TButton>();
    ok->SetBounds(4, 4, 85, 35);
    cancel = bottom->Add<TButton>();
    cancel->SetBounds(100, 4, 130, 35);
    form.Realign();
  }
};

// What each control needs, as a font would make of its texts.
struct TNeeds : TTextMeasure {
  // Controls are matched by address, so the window must outlive this list.
  std::vector<std::pair<const TControl*, TSize>> sizes;
  // A control that is not listed needs 0 x 0, so it never asks for growth.
  TSize Needed(const TControl& c) const override {
    for (const auto& [control, size] : sizes)
      if (control == &c) return size;
    return TSize{};
  }
};

struct TBox {
  int32_t left, top, width, height;
  bool operator==(const TBox&) const = default;
};
TBox BoxOf(const TControl& c) { return TBox{c.StoredLeft(), c.StoredTop(), c.Width(), c.Height()}; }
// Lets GoogleTest print a box that differs as numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const TBox& b) {
  return o << "(" << b.left << ", " << b.top << ", " << b.width << " x " << b.height << ")";
}

TEST(GrowToFit, GrowsOnlyWhatATextNeedsAndKeepsTheSmallestMargins) {
  // The values index the array `of` in the loop below, so both must keep the same order.
  enum TWhat { kTitle, kLabel, kGroup, kOk, kCancel };
  struct TRow {
    const char* name;
    std::vector<std::pair<TWhat, TSize>> needs;
    TBox form, label, group, ok, cancel;
  };
  // The boxes as designed, repeating the numbers of TWindow's constructor; change both together,
  // as rows and the check of `grew` compare with these.
  const TBox form{50, 50, 285, 128}, label{1, 70, 283, 16}, group{8, 8, 273, 49}, ok{4, 4, 85, 35},
      cancel{100, 4, 130, 35};
  // Worked cases: a label 30 high needs 57 + 7 + 30 + 1 = 95 for the top panel, and 41 more make
  // 136. OK at 100 wide ends at 104, and the gap of 11 puts Cancel at 115; at 200 wide Cancel ends
  // at 315, and a margin of 4 gives 319. OK at 40 high ends at 44, and 2 below it make the bottom
  // panel 46, so the form is 87 + 46 = 133.
  const TRow rows[] = {
      {"every text fits as designed",
       {{kTitle, {200, 0}}, {kLabel, {180, 16}}, {kGroup, {273, 49}}, {kOk, {85, 35}}, {kCancel, {90, 30}}},
       form,
       label,
       group,
       ok,
       cancel},
      // A font with a taller line: the status line takes it from the gap
      // above it, which is wider than the group's margin at the top.
      {"a taller status line", {{kLabel, {180, 19}}}, form, {1, 67, 283, 19}, group, ok, cancel},
      {"a much taller status line: the window grows",
       {{kLabel, {180, 30}}},
       {50, 50, 285, 136},
       {1, 64, 283, 30},
       group,
       ok,
       cancel},
      {"a long title widens the window, the docked controls with it",
       {{kTitle, {310, 0}}},
       {50, 50, 310, 128},
       {1, 70, 308, 16},
       group,
       ok,
       cancel},
      {"a long status text widens the window",
       {{kLabel, {300, 16}}},
       {50, 50, 302, 128},
       {1, 70, 300, 16},
       group,
       ok,
       cancel},
      {"a wider OK pushes Cancel along, within the panel",
       {{kOk, {100, 35}}},
       form,
       label,
       group,
       {4, 4, 100, 35},
       {115, 4, 130, 35}},
      {"a wider Cancel pushed past the edge keeps OK's margin of 4 pixels",
       {{kOk, {100, 35}}, {kCancel, {200, 35}}},
       {50, 50, 319, 128},
       {1, 70, 317, 16},
       group,
       {4, 4, 100, 35},
       {115, 4, 200, 35}},
      {"taller buttons make the bottom panel taller",
       {{kOk, {85, 40}}},
       {50, 50, 285, 133},
       label,
       group,
       {4, 4, 85, 40},
       cancel},
      {"a taller group keeps its margin above the status line",
       {{kGroup, {273, 60}}},
       {50, 50, 285, 133},
       {1, 75, 283, 16},
       {8, 8, 273, 60},
       ok,
       cancel},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    // A new window for each row, since GrowToFit changes it in place.
    TWindow w;
    TNeeds needs;
    const TControl* of[] = {&w.form, w.label, w.group, w.ok, w.cancel};
    for (const auto& [what, size] : r.needs) needs.sizes.emplace_back(of[what], size);
    const bool grew = w.form.GrowToFit(needs);
    EXPECT_EQ(r.form, BoxOf(w.form));
    EXPECT_EQ(r.label, BoxOf(*w.label));
    EXPECT_EQ(r.group, BoxOf(*w.group));
    EXPECT_EQ(r.ok, BoxOf(*w.ok));
    EXPECT_EQ(r.cancel, BoxOf(*w.cancel));
    // Growth of any control counts, not only of the form: the label going from 16 to 19 leaves the
    // form at 285 x 128, yet true is expected.
    EXPECT_EQ(!(r.form == form && r.label == label && r.group == group && r.ok == ok && r.cancel == cancel), grew);
    // The docked controls follow the window: the panels share its height.
    EXPECT_EQ(w.form.Height(), w.top->Height() + w.bottom->Height());
    EXPECT_EQ(w.form.Width(), w.bottom->Width());
  }
}

}  // namespace
