// tsurane-hostrun's steps: what it finds wrong in a BAT, how it lays the
// host's file with the points, and what it says the host does with an answer.
#include "HostRun.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// A BAT that is right: every line CR LF, the directives, one point, the run line.
const std::string kGood =
    "REM Move texts: lines the selected texts up\r\n"
    "REM #jww\r\n"
    "REM #cd\r\n"
    "REM #h3\r\n"
    "REM #hc select texts\r\n"
    "REM #1 the line to align on\r\n"
    "REM #e\r\n"
    "\"%~dp0Tool.exe\" --horizontal\r\n";

// Changes the first match and leaves later ones alone. A missing pattern is reported as a failure
// and s comes back unchanged, because replace at npos would throw. EXPECT is used since ASSERT
// needs a function that returns void.
std::string Replace(std::string s, std::string_view from, std::string_view to) {
  const size_t at = s.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

// Matches a fragment in whichever error holds it, so the order of the errors and further errors
// beside the wanted one do not matter.
bool Says(const std::vector<std::string>& list, std::string_view words) {
  for (const std::string& s : list)
    if (s.find(words) != std::string::npos) return true;
  return false;
}

TEST(HostRunBat, AGoodBatIsReadWhole) {
  const hostrun::TBatCheck c = hostrun::CheckBat(kGood);
  EXPECT_TRUE(c.errors.empty()) << (c.errors.empty() ? "" : c.errors[0]);
  EXPECT_EQ("Move texts: lines the selected texts up", c.memo);
  EXPECT_TRUE(c.jww && c.cd && c.end);
  EXPECT_EQ("h3", c.mode);
  // The expected values are bare: the point's text comes without "REM #1 ", and the program's name
  // without its quotes and %~dp0, the folder of the BAT itself, which programBeside reports
  // instead.
  EXPECT_EQ((std::vector<std::string>{"the line to align on"}), c.points);
  EXPECT_EQ("Tool.exe", c.program);
  EXPECT_TRUE(c.programBeside);
  EXPECT_EQ((std::vector<std::string>{"--horizontal"}), c.args);
}

TEST(HostRunBat, EachFaultIsToldInWords) {
  struct TRow {
    const char* fault;
    // Owns its bytes, as the rows are built from temporaries that Replace returns; a view would
    // dangle.
    std::string bat;
    std::string_view says;
  };
  const TRow rows[] = {
      {"LF alone", Replace(kGood, "REM #cd\r\n", "REM #cd\n"), "line 3 ends in LF alone"},
      {"UTF-8 with a signature", "\xEF\xBB\xBF" + kGood, "UTF-8 signature"},
      {"UTF-8 text", Replace(kGood, "Move texts", "\xE6\x96\x87\xE5\xAD\x97"), "line 1 is UTF-8"},
      {"no memo", Replace(kGood, "REM Move texts: lines the selected texts up\r\n", ""),
       "the first line is a directive"},
      {"no #jww", Replace(kGood, "REM #jww\r\n", ""), "no REM #jww"},
      {"no #cd", Replace(kGood, "REM #cd\r\n", ""), "no REM #cd"},
      {"no #e", Replace(kGood, "REM #e\r\n", ""), "no REM #e"},
      {"two range modes", Replace(kGood, "REM #h3\r\n", "REM #h3\r\nREM #h1\r\n"), "a second range mode"},
      {"point 2 without point 1", Replace(kGood, "REM #1 the", "REM #2 the"), "no REM #1 asks for point 1"},
      {"no run line", Replace(kGood, "\"%~dp0Tool.exe\" --horizontal\r\n", ""), "no line after the directives"},
      {"start without /wait", Replace(kGood, "\"%~dp0Tool.exe\"", "start \"\" \"%~dp0Tool.exe\""), "without /wait"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.fault);
    const hostrun::TBatCheck c = hostrun::CheckBat(r.bat);
    // The list can be empty when this fails, so errors[0] is read only after a check.
    EXPECT_TRUE(Says(c.errors, r.says)) << (c.errors.empty() ? "no error" : c.errors[0]);
  }
  // A window program started to be waited for is found behind start /wait "".
  const hostrun::TBatCheck w =
      hostrun::CheckBat(Replace(kGood, "\"%~dp0Tool.exe\" --horizontal", "start /wait \"\" \"%~dp0Tool.exe\""));
  EXPECT_TRUE(w.errors.empty());
  EXPECT_EQ("Tool.exe", w.program);
}

TEST(HostRunLay, PointsGoAfterTheFirstLineInPlaceOfTheFilesOwn) {
  std::string out, reason;
  ASSERT_TRUE(hostrun::LayFile("hq\r\nhp1 0 0\r\nhp12 5 5\r\n0 0 1 1\r\n", {{"10", "-2.5"}}, out, reason));
  // The one point given becomes hp1, with its numbers as they were written. hp12 stays, so a match
  // on the prefix "hp1" alone would break this.
  EXPECT_EQ("hq\r\nhp1 10 -2.5\r\nhp12 5 5\r\n0 0 1 1\r\n", out);
  ASSERT_TRUE(hostrun::LayFile("\xEF\xBB\xBFhq\r\n", {}, out, reason));
  EXPECT_EQ("\xEF\xBB\xBFhq\r\n", out);  // a UTF-8 file keeps its signature
  EXPECT_FALSE(hostrun::LayFile("hq\r\n", {{"ten", "0"}}, out, reason));
  EXPECT_NE(std::string::npos, reason.find("not a number"));
  // Bytes FF FE at the start, the UTF-16 LE signature, are refused even with no points to lay.
  EXPECT_FALSE(hostrun::LayFile("\xFF\xFEh\0q\0", {}, out, reason));
}

TEST(HostRunJudge, WhatTheHostDoesWithTheAnswer) {
  // Three entities: the line "0 0 10 0" and two ch lines. The lg0 and ly0 lines are not counted
  // among the selected ones.
  const std::string laid = "hq\r\nlg0\r\nly0\r\n0 0 10 0\r\nch 0 0 1 0 \"a\r\nch 5 0 1 0 \"b\r\n";
  struct TRow {
    const char* what;
    bool exists, readable;
    std::string answer;
    bool executed;
    std::string_view summary;
  };
  // In the mixed row the line is the same, the ch with "a moves from 0 0 to 0 9 (changed), the ch
  // with "b is gone (removed) and ci is new (added): 3 - 1 + 1 = 3. An answer of "hd" alone still
  // counts as executed and removes all three.
  const TRow rows[] = {
      {"missing", false, false, "", false, "not executed: the tool left no JWC_TEMP.TXT"},
      {"unreadable", true, false, "", false, "not executed: JWC_TEMP.TXT cannot be read"},
      {"still hq", true, true, laid, false, "not executed: JWC_TEMP.TXT still begins with \"hq\""},
      {"neither", true, true, "lg0\r\nly0\r\n", false, "begins with \"lg0\", neither"},
      {"the same again", true, true, "hd\r\nlg0\r\nly0\r\n0 0 10 0\r\nch 0 0 1 0 \"a\r\nch 5 0 1 0 \"b\r\n", true,
       "the 3 selected entities replaced by 3: 0 added, 0 removed, 0 changed"},
      {"one changed, one removed, one added", true, true,
       "hd\r\nlg0\r\nly0\r\n0 0 10 0\r\nch 0 9 1 0 \"a\r\nci 0 0 5\r\n", true,
       "the 3 selected entities replaced by 3: 1 added, 1 removed, 1 changed"},
      {"all removed", true, true, "hd\r\n", true,
       "the 3 selected entities replaced by 0: 0 added, 3 removed, 0 changed"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.what);
    const hostrun::TVerdict v = hostrun::Judge(laid, r.exists, r.readable, r.answer);
    EXPECT_EQ(r.executed, v.executed);
    // The rows hold fragments of the summary, so wording around them may change without breaking
    // the test.
    EXPECT_NE(std::string::npos, v.summary.find(r.summary)) << v.summary;
  }
}

}  // namespace
