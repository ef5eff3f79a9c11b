// CliModes: the alignment's modes on tsurane-cli's command line, with the
// dry run (the moves as a table, nothing written) and the preview (a picture
// of the moves).
#pragma once

#include <ostream>
#include <string>

#include "app/Align.h"
#include "app/Job.h"
#include "app/Options.h"
#include "app/Preview.h"

namespace cli {

// The options together, once the whole line is read: false (one line on err)
// for --format without --dry-run.
bool CheckModeOptions(const TCommandLine& o, std::ostream& err);

// The plan of the store as read: false (one line on err, naming fileName)
// when the mode is refused on it.
bool ModeAccepted(const TAlignPlan& plan, const std::string& fileName, std::ostream& err);

// The dry run's listing over the FILEs of one command line. With one FILE
// it is that file's table; with several, the table form gives each file's
// table under a heading of its name, and the TSV is one table with a first
// column "file" and one header.
struct TListing {
  bool severalFiles = false;
  bool started = false;  // a file was listed: the header is out, a heading needs a blank line
  bool failed = false;   // standard output could not be written: the run ends
};

// The dry run's listing of one FILE's prepared plan on the store as read
// (and, for a person, what the modes decided beside the moves), on out,
// flushed and checked. False (one line on err, naming fileName) when standard output cannot
// take it (listing.failed is then set) or memory runs out.
bool ListMoves(const TPrepared& p, const TCommandLine& o, const std::u16string& file, const std::string& fileName,
               TListing& listing, std::ostream& out, std::ostream& err);

// The preview of the prepared plan on the store as read: every move, the
// table's grid and the moved lines, and the line through points 1 and 2
// when the texts go onto it. False (one line on err,
// naming fileName) when memory runs out.
bool DrawPreview(const TPrepared& p, const TCommandLine& o, const std::string& fileName, TPreviewPicture& picture,
                 std::ostream& err);

}  // namespace cli
