// tsurane-hostrun: the host's side of an external transform, for trying a
// tool without the host. It checks a BAT's directives, lays the exchange
// file beside the tool as the host does (with the points the BAT asks for),
// runs the BAT's program, and says what the host would do with the answer.
// The steps are here, the process around them in main.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hostrun {

// One indicated point from the command line, as its text gave it.
struct TPoint {
  std::string x, y;
};

// What the BAT's directives say, and what is wrong with them (in words, UTF-8).
struct TBatCheck {
  std::vector<std::string> errors;  // the host would not run the tool as meant
  std::vector<std::string> notes;   // worth knowing, not wrong
  std::string memo;                 // the first line's memo
  bool jww = false;                 // REM #jww
  bool cd = false;                  // REM #cd
  bool end = false;                 // REM #e
  std::string mode;                 // the range mode, "h3" for REM #h3; empty when none
  std::vector<std::string> points;  // the prompts of REM #1, #2 ..., in number order
  std::string program;              // the program the run line starts, %~dp0 taken off
  bool programBeside = false;       // named with %~dp0: beside the BAT
  std::vector<std::string> args;    // the option text after the program's name, as cmd splits it
};

// Checks a BAT's bytes: code page 932 with CR LF line ends, the memo line,
// REM #jww, REM #cd, the range mode, the points, REM #e and the run line.
TBatCheck CheckBat(std::string_view bytes);

// The exchange file as the host lays it beside the tool: file with an
// "hpN x y" record for each point given (after the first line, in place of
// any hpN record it held). False with a reason for a file in UTF-16 or a
// point whose coordinates are not numbers.
bool LayFile(std::string_view file, const std::vector<TPoint>& points, std::string& out, std::string& reason);

// What the host would do with the file the tool left.
struct TVerdict {
  bool executed = false;           // "hd": the selection is replaced
  std::string summary;             // one line: "not executed: ..." or "the N selected entities replaced by M"
  std::vector<std::string> lines;  // the entities added, removed and changed
};

// laid: the bytes laid for the tool (the host's selection); answer: the
// tool's file as it was left, or missing (answerExists false).
TVerdict Judge(std::string_view laid, bool answerExists, bool answerReadable, std::string_view answer);

}  // namespace hostrun
