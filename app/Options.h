// Options: the one table of the tool's command-line options. Each option is
// one row: its name, its short form where one is usual, its value and the
// values it takes, its help lines and the one function that fills the
// request. tsurane-cli parses with every row and prints its --help (and so
// its man page and completion) from them; the window program takes the rows
// of the modes.
//
// A value follows as the next argument or after "=" (--anchor=centre). A
// long name may be shortened to any prefix that names one option alone
// (--horiz), as GNU getopt_long takes it. The last of a repeated option
// holds; --spacing even and --step together are an error.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/Align.h"

// Everything a command line asks for.
struct TCommandLine {
  int32_t choice = -1;       // --horizontal 0, --vertical 1; -1 none given
  TAlignMode mode;           // the alignment's mode
  bool dryRun = false;       // --dry-run: list the moves, write nothing
  bool tsv = false;          // --format tsv: the list as tab-separated values
  bool haveFormat = false;   // --format was given
  bool havePreview = false;  // --preview FILE.svg was given
  std::u16string preview;    // the picture's path
  bool haveOut = false;      // --out was given
  std::u16string out;        // where the answer goes
  bool force = false;        // --force
  bool help = false;         // --help: nothing else is read
  bool version = false;      // --version: nothing else is read
  std::vector<std::u16string> files;
};

// The part of the help an option is listed in.
enum class TOptionGroup {
  kGeneral,  // the command line's own options
  kMode,     // the alignment's mode: the window program takes these too
  kShow,     // the dry run and the preview
};

// One option.
struct TOptionRow {
  std::string_view name;   // "--anchor"
  char shortName;          // 'h' for "-h"; '\0' when there is none
  std::string_view value;  // as the help shows it: "start|centre|end" (every value), "OUT"; empty: none
  std::string_view label;  // the help's left column when it is not "name value"
  TOptionGroup group;      // where --help lists it, and who takes it
  std::string_view help;   // its help lines, each ending in "\n", at most 62 columns
  // Fills c from the option's value (nullptr when the option takes one and
  // none followed). False with error set to one line for the user (without
  // the program's name or a line end).
  bool (*fill)(TCommandLine& c, const std::u16string* value, std::string& error);
};

// Every option of the tool, in the order --help lists them.
std::span<const TOptionRow> OptionRows();

// What TakeOption did with an argument.
enum class TOptionParse { NotMine, Taken, Bad, Stop };

// Takes the option args[i] with one of rows into c and moves i to the last
// argument it took (its value, when that is the next one). NotMine: no row
// names it (error then says so, with the nearest name when one is close,
// and i stays); Bad: error says why and i stays; Stop: an option after
// which nothing else is read (--help, --version).
TOptionParse TakeOption(std::span<const TOptionRow> rows, const std::vector<std::u16string>& args, size_t& i,
                        TCommandLine& c, std::string& error);

// The rows of one group.
std::vector<TOptionRow> OptionRowsOf(TOptionGroup group);

// The help of the rows of one group, in two columns (lines of at most 78
// columns).
std::string OptionsHelp(TOptionGroup group);

// ---- The mode alone, as the window program takes it ---------------------------

// What ParseAlignOption did with an argument.
enum class TAlignOptionParse { NotMine, Taken, Bad };

// Reads the mode option args[i] into mode and moves i to the last argument
// it took (its value, when that is the next one). NotMine leaves both as
// they are; Bad sets error to one line for the user (without a program name
// or line end).
TAlignOptionParse ParseAlignOption(const std::vector<std::u16string>& args, size_t& i, TAlignMode& mode,
                                   std::string& error);

// Why the mode options of a whole command line do not go together (one line
// for the user, as TakeOption's errors), empty when they do: --tolerance
// without --table; --table with --step, --to nearest-text, --along p1p2 or
// --keep-notes.
std::string ModeConflict(const TAlignMode& mode);

// Reads a whole command line of mode options (the window program's): false
// at the first argument that is no mode option or a bad one, with error
// saying which; mode then holds what came before it. False too when the
// options do not go together (ModeConflict).
bool ParseAlignOptions(const std::vector<std::u16string>& args, TAlignMode& mode, std::string& error);
