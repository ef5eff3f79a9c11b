// The alignment modes, the dry run and the preview of tsurane-cli.
#include "tools/cli/CliModes.h"

#include <cerrno>
#include <cstring>

#include "app/Job.h"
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

namespace {

// One file's part of the listing: the moves, and for a person what the
// modes decided beside them.
std::string Listed(const TPrepared& p, const TCommandLine& o, const std::u16string& file, TListing& listing) {
  const TJGdata& g = *p.store;
  const TAlignPlan& plan = p.plan;
  const bool first = !listing.started;
  listing.started = true;
  if (!listing.severalFiles) {
    return o.tsv ? FormatMovesTsv(g, plan.moves) : FormatMovesTable(g, plan.moves) + FormatPlanDetails(p);
  }
  if (!o.tsv) return FormatMovesHeading(file, first) + FormatMovesTable(g, plan.moves) + FormatPlanDetails(p);
  return (first ? FormatMovesTsvHeader(true) : std::string()) + FormatMovesTsvRows(g, plan.moves, &file);
}

}  // namespace

bool ShowMoves(const TPrepared& p, const TCommandLine& o, const std::u16string& file, TListing& listing,
               std::ostream& out, std::ostream& err) {
  if (!o.dryRun && !o.havePreview) return true;
  if (o.dryRun) {
    errno = 0;
    out << Listed(p, o, file, listing) << std::flush;
    if (!out) {
      const int error = errno;
      err << "tsurane-cli: standard output: cannot be written" << (error != 0 ? ": " : "")
          << (error != 0 ? std::strerror(error) : "") << "\n";
      listing.failed = true;
      return false;
    }
  }
  if (o.havePreview) {
    std::string error;
    if (!WritePreviewFile(o.preview, PreviewSvg(*p.store, p.plan.moves, PreviewMarksOf(p)), error)) {
      err << "tsurane-cli: " << error << "\n";
      return false;
    }
  }
  return true;
}

}  // namespace cli
