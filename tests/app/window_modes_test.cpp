// The window with a mode, on the headless backend: its title and status
// line, OK writing the file as tsurane-cli writes it with the same options,
// and OK doing nothing when the mode cannot run.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Unit1.h"
#include "tests/testutil.h"
#include "tools/cli/Cli.h"
#include "ui/headless/Headless.h"

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

class TWindowModesTest : public testing::Test {
 protected:
  void SetUp() override { Application->Reset(); }
  void TearDown() override {
    Application->Reset();
    Form1 = nullptr;
  }

  // Program entry as the window's main does it, with the options of its
  // command line, then the window is shown on JWC_TEMP.TXT holding bytes.
  TForm1* Start(const std::vector<std::u16string>& options, const std::string& bytes) {
    WriteBytes(dir.FilePath("JWC_TEMP.TXT"), bytes);
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->CreateForm(Form1);
    Form1->Files.ExeName = dir.File("Tsurane.exe");
    std::string error;
    if (!ParseAlignOptions(options, Form1->AlignMode, error)) Form1->AlignModeError = error;
    Application->Run();
    return Form1;
  }

  // What tsurane-cli makes of bytes with the options (choice 0).
  std::string CliWrites(const std::vector<std::u16string>& options, const std::string& bytes) {
    WriteBytes(dir.FilePath("cli.txt"), bytes);
    std::vector<std::u16string> args = {u"--horizontal"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(dir.File("cli.txt"));
    std::ostringstream out, err;
    EXPECT_EQ(0, cli::Run(args, out, err)) << err.str();
    return ReadBytes(dir.FilePath("cli.txt"));
  }

  std::string Fixture() const { return testutil::FixtureBytes("../e2e/data/JWC_TEMP.TXT"); }
  testutil::TempDir dir;
};

TEST_F(TWindowModesTest, TitleAndStatusNameTheModeAndOkWritesAsTheCommandLine) {
  struct TRow {
    std::u16string title, status;
    std::vector<std::u16string> options;
    bool choice = true;  // 水平揃え/垂直揃え can be chosen
  };
  const TRow rows[] = {
      {u"Tsurane - 文字位置整理 [中心揃え]", u"中心を指示点1に揃えます", {u"--anchor", u"centre"}},
      {u"Tsurane - 文字位置整理 [終点揃え]", u"終点を指示点1に揃えます", {u"--anchor", u"end"}},
      {u"Tsurane - 文字位置整理 [最寄りの文字へ]", u"始点を最寄りの文字に揃えます", {u"--to", u"nearest-text"}},
      {u"Tsurane - 文字位置整理 [等間隔]", u"始点を指示点1に揃え、等間隔に並べます", {u"--spacing", u"even"}},
      {u"Tsurane - 文字位置整理 [間隔1.5H]",
       u"始点を指示点1に揃え、文字高の1.5倍の間隔で並べます",
       {u"--step", u"1.5h"}},
      // The line through points 1 and 2 has its own direction: no choice.
      {u"Tsurane - 文字位置整理 [2点の線上]",
       u"始点を指示点1と2を結ぶ線に揃えます（水平・垂直は不要）",
       {u"--along", u"p1p2"},
       false},
      {u"Tsurane - 文字位置整理 [小数点揃え・注記ごと]",
       u"注記をまとめて、小数点を指示点1に揃えます",
       {u"--anchor", u"decimal", u"--keep-notes"}},
      // The table takes its columns from point 1 and its rows from their texts: no choice.
      {u"Tsurane - 文字位置整理 [表揃え]", u"表の行と列を揃えます（水平・垂直は不要）", {u"--table"}, false},
      {u"Tsurane - 文字位置整理 [表揃え（許容差2）・行を等間隔]",
       u"表の行と列を揃え、行を等間隔に並べます（水平・垂直は不要）",
       {u"--table", u"--spacing=even", u"--tolerance=2"},
       false},
      {u"Tsurane - 文字位置整理 [注記ごと・線も一緒に]",
       u"注記をまとめて、線も一緒に、始点を指示点1に揃えます",
       {u"--with-lines", u"--keep-notes"}},
  };
  const std::string withPoint2 = Fixture() + "hp2 300 100\r\n";
  for (const TRow& r : rows) {
    SCOPED_TRACE(testing::Message() << r.options.size() << " options, the first " << r.options[0].size() << " long");
    const std::string expected = CliWrites(r.options, withPoint2);
    TForm1* f = Start(r.options, withPoint2);
    EXPECT_EQ(r.title, f->Caption());
    EXPECT_EQ(r.status, f->LabelM->Caption());
    EXPECT_EQ(r.choice, f->RadioGroup1->Enabled());
    f->Button1->Click();
    EXPECT_TRUE(f->Closed());
    EXPECT_EQ(expected, ReadBytes(dir.FilePath("JWC_TEMP.TXT")));
    EXPECT_NE(withPoint2, expected);
    Application->Reset();
    Form1 = nullptr;
  }
}

TEST_F(TWindowModesTest, WithoutOptionsTheWindowIsAsDesigned) {
  TForm1* f = Start({}, Fixture());
  EXPECT_EQ(u"Tsurane - 文字位置整理", f->Caption());
  EXPECT_EQ(u"", f->LabelM->Caption());
}

// A mode that cannot run, or options that cannot be read: the status line
// says so, OK does nothing, Cancel closes with the file as the host wrote it.
TEST_F(TWindowModesTest, OkDoesNothingWhenTheModeCannotRun) {
  struct TRow {
    std::u16string status;
    std::vector<std::u16string> options;
    std::string extra;
  };
  const TRow rows[] = {
      {u"指示点2がありません（OKは無効）", {u"--along", u"p1p2"}, ""},
      {u"指示点2が指示点1と同じです（OKは無効）", {u"--along=p1p2", u"--spacing=even"}, "hp2 120 300\r\n"},
      {u"オプションが正しくありません（OKは無効）", {u"--anchor", u"middle"}, "hp2 300 100\r\n"},
      {u"オプションが正しくありません（OKは無効）", {u"--vertical"}, ""},
      {u"オプションが正しくありません（OKは無効）", {u"--tolerance=2"}, ""},
      {u"書き戻せない図形があります（OKは無効）", {u"--with-lines"}, "xy 1 2 3\r\n"},
      // A heading over the column of the first row's text and the second's.
      {u"表として揃えられません（OKは無効）", {u"--table"}, "ch 100 270.5 30 0 \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(testing::Message() << r.options[0].size());
    const std::string bytes = Fixture() + r.extra;
    TForm1* f = Start(r.options, bytes);
    EXPECT_EQ(r.status, f->LabelM->Caption());
    EXPECT_FALSE(f->OkAllowed());
    f->Button1->Click();
    EXPECT_FALSE(f->Closed());
    f->Button2->Click();
    EXPECT_TRUE(f->Closed());
    EXPECT_EQ(bytes, ReadBytes(dir.FilePath("JWC_TEMP.TXT")));
    Application->Reset();
    Form1 = nullptr;
  }
}

}  // namespace
