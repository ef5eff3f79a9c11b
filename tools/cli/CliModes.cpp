// The alignment modes, the dry run and the preview of tsurane-cli.
#include "tools/cli/CliModes.h"

#include "app/Preview.h"
#include "app/Words.h"

namespace cli {

bool CheckModeOptions(const TCommandLine& o, std::ostream& err) {
  if (o.haveFormat && !o.dryRun) {
    err << "tsurane-cli: --format goes with --dry-run\n";
    return false;
  }
  if (const std::string conflict = ModeConflict(o.mode); !conflict.empty()) {
    err << "tsurane-cli: " << conflict << "\n";
    return false;
  }
  return true;
}

bool ModeAccepted(const TAlignPlan& plan, const std::string& fileName, std::ostream& err) {
  if (plan.refusal == TAlignRefusal::None) return true;
  err << "tsurane-cli: " << fileName << ": " << AlignRefusalText(plan.refusal) << "\n";
  for (const std::string& why : plan.why) err << "tsurane-cli: " << fileName << ": " << why << "\n";
  return false;
}

bool ShowMoves(const TJGdata& g, const TAlignPlan& plan, const TCommandLine& o, std::ostream& out, std::ostream& err) {
  if (!o.dryRun && !o.havePreview) return true;
  if (o.dryRun) out << (o.tsv ? FormatMovesTsv(g, plan.moves) : FormatMovesTable(g, plan.moves));
  if (o.havePreview) {
    std::string error;
    if (!WritePreviewFile(o.preview, PreviewSvg(g, plan.moves, PreviewMarksOf(g)), error)) {
      err << "tsurane-cli: " << error << "\n";
      return false;
    }
  }
  return true;
}

}  // namespace cli
