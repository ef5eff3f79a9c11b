// Options: the alignment's mode on a command line, the same for tsurane-cli
// and the window program.
#pragma once

#include <string>
#include <vector>

#include "app/Align.h"

// The options, the same for tsurane-cli and the window program:
//   --anchor start|centre|end   which point of each text lands on the line
//   --to point|nearest-text     onto point 1, or onto the text nearest to it
//   --spacing none|even         spread evenly along the line
//   --step N | --step Nh        a fixed step: N drawing units, or N times each
//                               text's height
//   --along axes|p1p2           the axis system, or the line through points 1 and 2
// A value follows as the next argument or after "=" (--anchor=centre). The
// last of a repeated option holds; --spacing even and --step together are an
// error.

// What ParseAlignOption did with an argument.
enum class TAlignOptionParse { NotMine, Taken, Bad };

// Reads the mode option args[i] into mode and moves i to the last argument
// it took (its value, when that is the next one). NotMine leaves both as
// they are; Bad sets error to one line for the user (without a program name
// or line end).
TAlignOptionParse ParseAlignOption(const std::vector<std::u16string>& args, size_t& i, TAlignMode& mode,
                                   std::string& error);

// Reads a whole command line of mode options (the window program's): false
// at the first argument that is no mode option or a bad one, with error
// saying which; mode then holds what came before it.
bool ParseAlignOptions(const std::vector<std::u16string>& args, TAlignMode& mode, std::string& error);

// The options above as --help lists them (lines of at most 78 columns).
extern const char kAlignOptionsHelp[];
