// guide-picture: the preview of one way of aligning, for the guides. Reads
// an exchange file, plans the alignment the options ask for (the alignment
// engine of the tool, so the picture shows what the tool does), and writes
// the preview picture (SVG) of its moves.
//
//   guide-picture FILE OUT.svg [--horizontal | --vertical] [--anchor start|centre|end]
//                 [--to point|nearest-text] [--spacing even] [--step N | --step Nh]
//                 [--along p1p2]
//
// The options are spelled as the command line tool's. Exit status: 0 written,
// 1 a file could not be read or written or the mode was refused, 2 a bad
// command line.
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Align.h"
#include "app/Preview.h"
#include "tsurane/common/MyFunc.h"

namespace {

int Usage(const std::string& problem) {
  std::cerr << "guide-picture: " << problem << "\n"
            << "usage: guide-picture FILE OUT.svg [--horizontal | --vertical] [--anchor start|centre|end]\n"
            << "                     [--to point|nearest-text] [--spacing even] [--step N | --step Nh]\n"
            << "                     [--along p1p2]\n";
  return 2;
}

// A step of drawing units ("7.5") or a factor of each text's height ("1.5h").
bool ParseStep(std::string_view s, TAlignMode& mode) {
  mode.stepPerHeight = !s.empty() && s.back() == 'h';
  if (mode.stepPerHeight) s.remove_suffix(1);
  if (s.empty()) return false;
  const std::u16string wide(s.begin(), s.end());
  mode.step = StrToF(wide);
  mode.spacing = TAlignSpacing::Step;
  return std::isfinite(mode.step) && mode.step > 0;  // a malformed number reads as 0
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  TAlignMode mode;
  int32_t choice = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&]() -> std::string_view { return i + 1 < argc ? std::string_view(argv[++i]) : ""; };
    if (arg == "--horizontal") {
      choice = 0;
    } else if (arg == "--vertical") {
      choice = 1;
    } else if (arg == "--anchor") {
      const std::string_view v = value();
      if (v == "start") {
        mode.anchor = TAlignAnchor::Start;
      } else if (v == "centre") {
        mode.anchor = TAlignAnchor::Centre;
      } else if (v == "end") {
        mode.anchor = TAlignAnchor::End;
      } else {
        return Usage("--anchor takes start, centre or end");
      }
    } else if (arg == "--to") {
      const std::string_view v = value();
      if (v == "point") {
        mode.reference = TAlignReference::Point1;
      } else if (v == "nearest-text") {
        mode.reference = TAlignReference::NearestText;
      } else {
        return Usage("--to takes point or nearest-text");
      }
    } else if (arg == "--spacing") {
      if (value() != "even") return Usage("--spacing takes even");
      mode.spacing = TAlignSpacing::Even;
    } else if (arg == "--step") {
      if (!ParseStep(value(), mode)) return Usage("--step takes a positive number, or one followed by h");
    } else if (arg == "--along") {
      if (value() != "p1p2") return Usage("--along takes p1p2");
      mode.direction = TAlignDirection::Points12;
    } else if (arg.starts_with("-")) {
      return Usage("unknown option " + std::string(arg));
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.size() != 2) return Usage("a file and an output picture are needed");

  TJGdata g;
  const TJwwReadResult& read = g.ReadTempFile(std::filesystem::path(files[0]));
  if (!read.complete()) {
    std::cerr << "guide-picture: " << files[0] << ": cannot be read\n";
    return 1;
  }
  const TAlignPlan plan = PlanAlignment(g, choice, mode);
  if (plan.refusal != TAlignRefusal::None) {
    std::cerr << "guide-picture: " << files[0] << ": the mode needs indicated point 2 apart from point 1\n";
    return 1;
  }
  std::string error;
  TPreviewMarks marks = PreviewMarksOf(g);
  marks.alongPoints12 = mode.direction == TAlignDirection::Points12;
  if (!WritePreviewFile(std::filesystem::path(files[1]).u16string(), PreviewSvg(g, plan.moves, marks), error)) {
    std::cerr << "guide-picture: " << error << "\n";
    return 1;
  }
  return 0;
}
