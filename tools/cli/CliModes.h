// CliModes: the alignment modes on tsurane-cli's command line, with the dry
// run (the moves as a table, nothing written) and the preview (a picture of
// the moves).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Align.h"
#include "app/Options.h"

namespace cli {

// The mode options of one command line.
struct TModeOptions {
  TAlignMode mode;
  bool dryRun = false;       // --dry-run: list the moves, write nothing
  bool tsv = false;          // --format tsv: the list as tab-separated values
  bool haveFormat = false;   // --format was given
  bool havePreview = false;  // --preview FILE.svg was given
  std::u16string preview;    // the picture's path
};

// What ParseModeOption did with an argument.
enum class TModeParse { NotMine, Taken, Bad };

// Takes args[i] when it is a mode option (ParseAlignOption), --dry-run,
// --format table|tsv or --preview FILE (the value as the next argument or
// after "="), moving i to the last argument taken. Bad writes one line to err.
TModeParse ParseModeOption(const std::vector<std::u16string>& args, size_t& i, TModeOptions& o, std::ostream& err);

// Takes the file name of the option name at args[i] (the next argument, or
// after "=") into value, moving i to the last argument taken, and sets given.
// False, with one line on err, when the name is missing or empty or the
// option was given before.
bool TakeFileName(const std::vector<std::u16string>& args, size_t& i, std::u16string_view name, bool& given,
                  std::u16string& value, std::ostream& err);

// The options together, once the whole line is read: false (one line on err)
// for --format without --dry-run.
bool CheckModeOptions(const TModeOptions& o, std::ostream& err);

// The plan of the store as read: false (one line on err, naming fileName)
// when the mode is refused on it.
bool ModeAccepted(const TAlignPlan& plan, const std::string& fileName, std::ostream& err);

// The dry run and the preview of the plan on the store as read: the list on
// out, the picture at its path. False (one line on err) when the picture
// cannot be written.
bool ShowMoves(const TJGdata& g, const TAlignPlan& plan, const TModeOptions& o, std::ostream& out, std::ostream& err);

// The mode options, the dry run and the preview as --help lists them.
std::string ModeOptionsHelp();

}  // namespace cli
