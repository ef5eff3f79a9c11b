// guide-picture: the preview of one way of aligning, for the guides. Reads
// an exchange file, plans the alignment the options ask for (the alignment
// engine of the tool, so the picture shows what the tool does), and writes
// the preview picture (SVG) of its moves.
//
//   guide-picture FILE OUT.svg [--vertical] [MODE OPTIONS]
//
// The mode options are the tool's own (ParseAlignOptions), as a BAT passes
// them; without --vertical the window's choice is "水平揃え". Exit status: 0
// written, 1 a file could not be read or written or the mode was refused, 2
// a bad command line.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/Align.h"
#include "app/Options.h"
#include "app/Preview.h"
#include "app/Words.h"

namespace {

int Usage(const std::string& problem) {
  std::cerr << "guide-picture: " << problem << "\n"
            << "usage: guide-picture FILE OUT.svg [--vertical] [MODE OPTIONS]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage("a file and an output picture are needed");
  const std::filesystem::path file = argv[1], out = argv[2];
  int32_t choice = 0;
  std::vector<std::u16string> options;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--vertical") {
      choice = 1;
    } else {
      options.push_back(std::filesystem::path(arg).u16string());
    }
  }
  TAlignMode mode;
  std::string error;
  if (!ParseAlignOptions(options, mode, error)) return Usage(error);

  TJGdata g;
  if (!g.ReadTempFile(file).complete()) {
    std::cerr << "guide-picture: " << file.string() << ": cannot be read\n";
    return 1;
  }
  const TAlignPlan plan = PlanAlignment(g, choice, mode);
  if (plan.refusal != TAlignRefusal::None) {
    std::cerr << "guide-picture: " << file.string() << ": " << AlignRefusalText(plan.refusal) << "\n";
    return 1;
  }
  TPreviewMarks marks = PreviewMarksOf(g);
  marks.alongPoints12 = mode.direction == TAlignDirection::Points12;
  if (!WritePreviewFile(out.u16string(), PreviewSvg(g, plan.moves, marks), error)) {
    std::cerr << "guide-picture: " << error << "\n";
    return 1;
  }
  return 0;
}
