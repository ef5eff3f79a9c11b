// guide-picture: the preview of one way of aligning, for the guides. Reads
// an exchange file, prepares the job the options ask for (the tool's own
// job, so the picture shows what the tool does), and writes the preview
// picture (SVG) of its moves.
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
#include "app/Job.h"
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

  // The job the tool prepares, so that every mode (a table, notes, lines)
  // is planned as the tool plans it.
  const TPrepared p = Prepare(TJobSource{file.u16string()}, TJobRequest{choice, mode, {}});
  if (!p.read.complete() || p.outOfMemory) {
    std::cerr << "guide-picture: " << file.string() << ": cannot be read\n";
    return 1;
  }
  if (p.plan.refusal != TAlignRefusal::None) {
    std::cerr << "guide-picture: " << file.string() << ": " << AlignRefusalText(p.plan.refusal) << "\n";
    for (const std::string& why : p.plan.why) std::cerr << "guide-picture: " << why << "\n";
    return 1;
  }
  TPreviewMarks marks = PreviewMarksOf(p);
  marks.alongPoints12 = mode.direction == TAlignDirection::Points12;
  if (!WritePreviewFile(out.u16string(), PreviewSvg(*p.store, p.plan.moves, marks), error)) {
    std::cerr << "guide-picture: " << error << "\n";
    return 1;
  }
  return 0;
}
