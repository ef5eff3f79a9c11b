// The alignment modes, the dry run and the preview of tsurane-cli.
#include "tools/cli/CliModes.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <span>
#include <vector>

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

// The moves of texts that the answer holds: a text the save leaves out (no
// direction, a blank string; the run tells them on stderr) is no row. The
// writer's own text command decides, on a scratch store, so that the rule
// is the save's.
std::vector<TTextMove> SavedMoves(const TJGdata& g, std::span<const TTextMove> moves) {
  const auto texts = g.Texts();
  TJGdata scratch;
  std::vector<TTextMove> saved;
  for (const TTextMove& m : moves) {
    if (m.text >= texts.size()) continue;
    const TJwwEntText& t = texts[m.text];
    const int64_t before = scratch.Omitted().Entities();
    scratch.S_Text(1, t.x1 + (m.toX - m.fromX), t.y1 + (m.toY - m.fromY), t.x2, t.y2, t.st);
    if (scratch.Omitted().Entities() == before) saved.push_back(m);
    if (scratch.t_MemN >= 1000) scratch.StopJwwGaibu();
  }
  return saved;
}

// One file's part of the listing: the moves of the texts the answer holds,
// and for a person what the modes decided beside them.
std::string Listed(const TPrepared& p, const TCommandLine& o, const std::u16string& file, TListing& listing) {
  const TJGdata& g = *p.store;
  const bool first = !listing.started;
  listing.started = true;
  const std::vector<TTextMove> moves = SavedMoves(g, p.plan.moves);
  if (!listing.severalFiles)
    return o.tsv ? FormatMovesTsv(g, moves) : FormatMovesTable(g, moves) + FormatPlanDetails(p);
  if (!o.tsv) return FormatMovesHeading(file, first) + FormatMovesTable(g, moves) + FormatPlanDetails(p);
  return (first ? FormatMovesTsvHeader(true) : std::string()) + FormatMovesTsvRows(g, moves, &file);
}

}  // namespace

bool ListMoves(const TPrepared& p, const TCommandLine& o, const std::u16string& file, const std::string& fileName,
               TListing& listing, std::ostream& out, std::ostream& err) {
  std::string listed;
  try {
    listed = Listed(p, o, file, listing);
  } catch (const std::bad_alloc&) {
    err << "tsurane-cli: " << fileName << ": out of memory while listing the moves\n";
    return false;
  }
  errno = 0;
  out << listed << std::flush;
  if (out) return true;
  const int error = errno;
  err << "tsurane-cli: standard output: cannot be written" << (error != 0 ? ": " : "")
      << (error != 0 ? std::strerror(error) : "") << "\n";
  listing.failed = true;
  return false;
}

bool DrawPreview(const TPrepared& p, const TCommandLine& o, const std::string& fileName, TPreviewPicture& picture,
                 std::ostream& err) {
  try {
    TPreviewMarks marks = PreviewMarksOf(p);
    marks.alongPoints12 = o.mode.direction == TAlignDirection::Points12;
    picture = PreviewPicture(*p.store, p.plan.moves, marks);
    return true;
  } catch (const std::bad_alloc&) {
    picture = {};
    err << "tsurane-cli: " << fileName << ": out of memory while drawing the preview\n";
    return false;
  }
}

}  // namespace cli
