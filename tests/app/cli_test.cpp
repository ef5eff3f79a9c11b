// tsurane-cli: the same result as the window's OK, and clear failures that
// leave the input as it was.
#include "tools/cli/Cli.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "tests/testutil.h"

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

struct TResult {
  int status;
  std::string out, err;
};

TResult RunCli(const std::vector<std::u16string>& args) {
  std::ostringstream out, err;
  const int status = cli::Run(args, out, err);
  return {status, out.str(), err.str()};
}

std::string Fixture() { return ReadBytes(testutil::DataDir() / "app_mixed.txt"); }

// What the window writes on OK with that choice, for the fixture.
std::string WindowResult(int32_t choice) {
  testutil::TempDir dir;
  WriteBytes(dir.FilePath("JWC_TEMP.TXT"), Fixture());
  Application->Reset();
  Application->CreateForm(Form1);
  Form1->Files.ExeName = dir.File("Tsurane.exe");
  Form1->Show();
  Form1->RadioGroup1->SetItemIndex(choice);
  Form1->Button1->Click();
  Application->Reset();
  Form1 = nullptr;
  return ReadBytes(dir.FilePath("JWC_TEMP.TXT"));
}

TEST(Cli, RewritesAsTheWindowDoes) {
  for (int32_t choice : {0, 1}) {
    SCOPED_TRACE(choice);
    testutil::TempDir dir;
    WriteBytes(dir.FilePath("in.txt"), Fixture());
    const TResult r = RunCli({choice == 0 ? u"--horizontal" : u"--vertical", dir.File("in.txt")});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(WindowResult(choice), ReadBytes(dir.FilePath("in.txt")));
    // Only the file itself: no staging file, no settings file left behind.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.path()), {}));
  }
}

TEST(Cli, OutLeavesTheInputAlone) {
  testutil::TempDir dir;
  WriteBytes(dir.FilePath("in.txt"), Fixture());
  const TResult r = RunCli({u"--out", dir.File("out.txt"), u"--vertical", dir.File("in.txt")});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(Fixture(), ReadBytes(dir.FilePath("in.txt")));
  EXPECT_EQ(WindowResult(1), ReadBytes(dir.FilePath("out.txt")));
}

TEST(Cli, Help) {
  const TResult r = RunCli({u"--help"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(0u, r.out.find("Usage: tsurane-cli (--horizontal | --vertical) [--out OUT] FILE\n"));
  EXPECT_EQ("", r.err);
}

// Every problem: one line on stderr, a non-zero status, the input untouched.
TEST(Cli, Problems) {
  testutil::TempDir dir;
  const std::u16string in = dir.File("in.txt");
  std::filesystem::create_directory(dir.FilePath("folder"));
  struct TRow {
    int status;
    std::string err;
    std::vector<std::u16string> args;
  };
  const std::string inName = dir.FilePath("in.txt").string();
  const std::string folder = dir.FilePath("folder").string();
  const TRow rows[] = {
      {2, "tsurane-cli: give --horizontal or --vertical (see --help)\n", {}},
      {2, "tsurane-cli: give --horizontal or --vertical (see --help)\n", {in}},
      {2, "tsurane-cli: no FILE given (see --help)\n", {u"--vertical"}},
      {2, "tsurane-cli: unknown option '--diagonal' (see --help)\n", {u"--diagonal", in}},
      {2, "tsurane-cli: choose one of --horizontal and --vertical\n", {u"--horizontal", u"--vertical", in}},
      {2, "tsurane-cli: --out needs a file name\n", {u"--vertical", in, u"--out"}},
      {2, "tsurane-cli: one FILE only, got '" + inName + "' and 'b'\n", {u"--vertical", in, u"b"}},
      {1,
       "tsurane-cli: " + dir.FilePath("none.txt").string() + ": no such file\n",
       {u"--vertical", dir.File("none.txt")}},
      {1, "tsurane-cli: " + folder + ": no such file\n", {u"--vertical", dir.File("folder")}},
      {1, "tsurane-cli: " + folder + ": cannot be written\n", {u"--vertical", u"--out", dir.File("folder"), in}},
      {1,
       "tsurane-cli: " + dir.FilePath("nowhere/out.txt").string() + ": cannot be written\n",
       {u"--horizontal", u"--out", dir.File("nowhere/out.txt"), in}},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.err);
    WriteBytes(dir.FilePath("in.txt"), Fixture());
    const TResult res = RunCli(r.args);
    EXPECT_EQ(r.status, res.status);
    EXPECT_EQ(r.err, res.err);
    EXPECT_EQ("", res.out);
    EXPECT_EQ(Fixture(), ReadBytes(dir.FilePath("in.txt")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.FilePath("folder")));
  }
}

}  // namespace
