// The option table and its parser.
#include "app/Options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "app/Preview.h"

namespace {

// The argument as ASCII; anything else makes it no value of ours.
std::string Ascii(std::u16string_view s) {
  // One byte comes out per UTF-16 unit, so a position in the result is the same position in the
  // argument; TakeOption relies on this when it cuts a value out of the original string. A unit
  // from 0x80 up becomes 0x7F, which occurs in no option name or choice word, so such an argument
  // fails the comparisons instead of matching by accident.
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '\x7F');
  return out;
}

// A step: a positive finite number, "h" after it for a factor of the height.
bool ParseStep(const std::string& text, TAlignMode& mode) {
  // For "1.5h" the h is taken off, "1.5" is parsed, and mode gets step 1.5 with stepPerHeight
  // true; "1.5" alone gives the same step with stepPerHeight false.
  std::string number = text;
  const bool perHeight = !number.empty() && (number.back() == 'h' || number.back() == 'H');
  if (perHeight) number.pop_back();
  // The empty test has to come first, since front() needs a character; it also refuses a bare "h".
  // Signs are refused here because from_chars itself would read a leading minus.
  if (number.empty() || number.front() == '+' || number.front() == '-') return false;
  double v = 0.0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
  // The parse must reach the end of the text, so "1.5x" is refused. from_chars also reads "inf"
  // and "nan", hence the isfinite test. mode is written only after these checks, so a refused step
  // leaves it as it was.
  if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(v) || !(v > 0.0)) return false;
  mode.step = v;
  mode.stepPerHeight = perHeight;
  return true;
}

// ---- What each option fills ----------------------------------------------------

std::string Quoted(std::string_view name, const std::u16string* value) {
  // With no value there is nothing to quote and the name stands alone, so the message reads "--x:
  // ..." instead of "--x '...': ...".
  return std::string(name) + (value != nullptr ? " '" + ShownText(*value) + "'" : std::string());
}

// A mode option's value: false (error set) when none followed.
bool NeedValue(std::string_view name, const std::u16string* value, std::string& error) {
  if (value != nullptr) return true;
  error = std::string(name) + ": needs a value (see --help)";
  return false;
}

// The result is false in every case, so that a fill function can set its error and refuse the
// option in one return statement.
bool Expected(std::string_view name, const std::u16string* value, const char* expected, std::string& error) {
  error = Quoted(name, value) + ": " + expected;
  return false;
}

// One word of a choice option and the value it sets.
template <class T>
struct TChoiceWord {
  std::string_view word;
  T value;
};

// A choice option's value: field takes the value of its word; another word
// is refused with expected.
template <class T, size_t N>
bool FillChoice(std::string_view name, const std::u16string* v, const TChoiceWord<T> (&words)[N], T& field,
                const char* expected, std::string& error) {
  // The match is exact and case matters: "Start" is not "start". field is assigned only when a
  // word matches, so a missing or refused value keeps the earlier setting.
  if (!NeedValue(name, v, error)) return false;
  const std::string x = Ascii(*v);
  for (const TChoiceWord<T>& w : words) {
    if (x == w.word) {
      field = w.value;
      return true;
    }
  }
  return Expected(name, v, expected, error);
}

bool FillAnchor(TCommandLine& c, const std::u16string* v, std::string& error) {
  // Both spellings of the centre set the same value; the message names only one of them.
  static constexpr TChoiceWord<TAlignAnchor> kWords[] = {{"start", TAlignAnchor::Start},
                                                         {"centre", TAlignAnchor::Centre},
                                                         {"center", TAlignAnchor::Centre},
                                                         {"end", TAlignAnchor::End},
                                                         {"decimal", TAlignAnchor::Decimal}};
  return FillChoice("--anchor", v, kWords, c.mode.anchor, "give start, centre, end or decimal", error);
}

bool FillTo(TCommandLine& c, const std::u16string* v, std::string& error) {
  static constexpr TChoiceWord<TAlignReference> kWords[] = {{"point", TAlignReference::Point1},
                                                            {"nearest-text", TAlignReference::NearestText}};
  return FillChoice("--to", v, kWords, c.mode.reference, "give point or nearest-text", error);
}

// Spacing and step share the one field mode.spacing, so an even spacing after --step would
// silently replace the step. It is refused here, and FillStep refuses the opposite order, so the
// result does not depend on which came first. The word "none" passes this check and sets the field
// back to None.
bool FillSpacing(TCommandLine& c, const std::u16string* v, std::string& error) {
  if (!NeedValue("--spacing", v, error)) return false;
  const std::string x = Ascii(*v);
  if (x != "none" && x != "even") return Expected("--spacing", v, "give none or even", error);
  if (x == "even" && c.mode.spacing == TAlignSpacing::Step) {
    return Expected("--spacing", v, "choose one of --spacing even and --step", error);
  }
  c.mode.spacing = x == "even" ? TAlignSpacing::Even : TAlignSpacing::None;
  return true;
}

// The conflict is tested before the number is parsed, so a refused --step changes nothing in mode.
// spacing becomes Step only once ParseStep has stored a valid number, which keeps the two in
// agreement.
bool FillStep(TCommandLine& c, const std::u16string* v, std::string& error) {
  if (!NeedValue("--step", v, error)) return false;
  if (c.mode.spacing == TAlignSpacing::Even) {
    return Expected("--step", v, "choose one of --spacing even and --step", error);
  }
  if (!ParseStep(Ascii(*v), c.mode)) {
    return Expected("--step", v, "give a number greater than 0, or such a number and h (1.5h)", error);
  }
  c.mode.spacing = TAlignSpacing::Step;
  return true;
}

bool FillAlong(TCommandLine& c, const std::u16string* v, std::string& error) {
  static constexpr TChoiceWord<TAlignDirection> kWords[] = {{"axes", TAlignDirection::Axes},
                                                            {"p1p2", TAlignDirection::Points12}};
  return FillChoice("--along", v, kWords, c.mode.direction, "give axes or p1p2", error);
}

// The assignment yields true, which serves both as the flag's new value and as the fill function's
// success result. The other flags without a value work the same way.
bool FillTable(TCommandLine& c, const std::u16string*, std::string&) { return c.mode.table = true; }
bool FillKeepNotes(TCommandLine& c, const std::u16string*, std::string&) { return c.mode.keepNotes = true; }
bool FillWithLines(TCommandLine& c, const std::u16string*, std::string&) { return c.mode.withLines = true; }

// The rows' tolerance: a finite number >= 0 in drawing units.
bool FillTolerance(TCommandLine& c, const std::u16string* v, std::string& error) {
  if (!NeedValue("--tolerance", v, error)) return false;
  const std::string x = Ascii(*v);
  // Unlike a step, 0 is accepted here. A leading sign is refused, which is what keeps the number
  // from being negative, and x.empty() is tested before front() is used. Text left over after the
  // number, as in "2mm", is refused too.
  double t = 0.0;
  const auto [end, ec] = std::from_chars(x.data(), x.data() + x.size(), t);
  if (x.empty() || x.front() == '+' || x.front() == '-' || ec != std::errc() || end != x.data() + x.size() ||
      !std::isfinite(t)) {
    return Expected("--tolerance", v, "give a number of drawing units, 0 or more", error);
  }
  // This flag tells a tolerance that was given, even 0, from none at all; ModeConflict uses it to
  // refuse --tolerance without --table.
  c.mode.haveTolerance = true;
  c.mode.tolerance = t;
  return true;
}

// An overload beside the template of the same name, chosen by its arguments. -1 stands for no
// choice so far; giving the same option twice is accepted, while the other one after it is
// refused.
bool FillChoice(TCommandLine& c, int32_t choice, std::string& error) {
  if (c.choice != -1 && c.choice != choice) {
    error = "choose one of --horizontal and --vertical";
    return false;
  }
  c.choice = choice;
  return true;
}

bool FillHorizontal(TCommandLine& c, const std::u16string*, std::string& error) { return FillChoice(c, 0, error); }
bool FillVertical(TCommandLine& c, const std::u16string*, std::string& error) { return FillChoice(c, 1, error); }

// A file name, once.
bool FillFileName(std::string_view name, const std::u16string* v, bool& given, std::u16string& value,
                  std::string& error) {
  // An empty name, as "--out=" gives, counts as missing. The other value options let an empty
  // string go on to their own checks.
  if (v == nullptr || v->empty()) {
    error = std::string(name) + " needs a file name";
    return false;
  }
  // The flag decides, not the name, so a second use is refused even when it repeats the same file.
  // The first name is kept.
  if (given) {
    error = std::string(name) + " given twice";
    return false;
  }
  given = true;
  value = *v;
  return true;
}

bool FillOut(TCommandLine& c, const std::u16string* v, std::string& error) {
  return FillFileName("--out", v, c.haveOut, c.out, error);
}
bool FillPreview(TCommandLine& c, const std::u16string* v, std::string& error) {
  return FillFileName("--preview", v, c.havePreview, c.preview, error);
}

bool FillFormat(TCommandLine& c, const std::u16string* v, std::string& error) {
  // A missing value and a wrong one get the same message, so NeedValue is not used. haveFormat
  // records that the option was given, which tsv alone cannot show when the value is "table".
  if (v == nullptr || (*v != u"table" && *v != u"tsv")) {
    error = "--format: give table or tsv";
    return false;
  }
  c.haveFormat = true;
  c.tsv = *v == u"tsv";
  return true;
}

bool FillForce(TCommandLine& c, const std::u16string*, std::string&) { return c.force = true; }
bool FillDryRun(TCommandLine& c, const std::u16string*, std::string&) { return c.dryRun = true; }
bool FillHelp(TCommandLine& c, const std::u16string*, std::string&) { return c.help = true; }
bool FillVersion(TCommandLine& c, const std::u16string*, std::string&) { return c.version = true; }

using G = TOptionGroup;

// The table. Help lines at most 62 columns each.
constexpr TOptionRow kRows[] = {
    {"--horizontal", '\0', "", "", G::kGeneral, "every text start takes the x of point 1 (choice 0)\n", FillHorizontal},
    {"--vertical", '\0', "", "", G::kGeneral, "every text start takes the y of point 1 (choice 1)\n", FillVertical},
    {"--out", '\0', "OUT", "", G::kGeneral,
     "write the result to OUT (also --out=OUT) and leave FILE as\n"
     "it is (one FILE only); - is standard output, a device or\n"
     "FIFO is written into, a symbolic link is written through\n",
     FillOut},
    {"--force", '\0', "", "", G::kGeneral,
     "go ahead with a file that does not look like the host's:\n"
     "it was already processed by this tool (its first line is\n"
     "\"hd\"), its first line is not \"hq\", it has no indicated\n"
     "point 1, it ends early at a NUL byte, or it has bytes that\n"
     "are invalid in its encoding (each refused without --force);\n"
     "and replace a read-only file\n",
     FillForce},
    {"--version", '\0', "", "", G::kGeneral, "show the version\n", FillVersion},
    {"--help", 'h', "", "", G::kGeneral, "show this help\n", FillHelp},
    {"--", '\0', "", "", G::kGeneral, "ends the options: what follows are FILEs\n", nullptr},
    {"--anchor", '\0', "start|centre|end|decimal", "", G::kMode,
     "the point of each text that lands on the line: its start\n"
     "(the default), the middle of its baseline, or its end (the\n"
     "start plus the direction vector the host wrote; for a zero\n"
     "vector, the length the host draws from the text's sizes);\n"
     "decimal: just before the first point (half- or full-width)\n"
     "after a digit, by the length the host draws (none: the end)\n",
     FillAnchor},
    {"--to", '\0', "point|nearest-text", "", G::kMode,
     "the line runs through point 1 (the default), or through\n"
     "the text nearest to point 1, which stays where it is\n",
     FillTo},
    {"--spacing", '\0', "none|even", "", G::kMode,
     "even: spread the texts along the line: the first and the\n"
     "last stay, the others get equal steps between them (none:\n"
     "the default)\n",
     FillSpacing},
    {"--step", '\0', "N", "--step N, --step Nh", G::kMode,
     "a fixed step along the line, N drawing units or N times\n"
     "each text's height, from the text nearest to point 1\n",
     FillStep},
    {"--along", '\0', "axes|p1p2", "", G::kMode,
     "p1p2: the line through points 1 and 2 instead of the axis\n"
     "system (axes: the default); a file without point 2 is\n"
     "refused\n",
     FillAlong},
    {"--table", '\0', "", "", G::kMode,
     "line up a loose table: rows of texts whose baselines lie\n"
     "within the tolerance take the baseline of their leftmost\n"
     "text; columns of texts overlapping from row to row line up\n"
     "on their decimal points (all numbers) or their starts (or\n"
     "--anchor); the column nearest to point 1 goes through it,\n"
     "the others keep their offsets; with --spacing even the rows\n"
     "get an even pitch; a text that would move into another row\n"
     "or column makes it refused\n",
     FillTable},
    {"--tolerance", '\0', "N", "", G::kMode,
     "with --table: baselines within N drawing units are one row\n"
     "(the default: half the smallest text height)\n",
     FillTolerance},
    {"--keep-notes", '\0', "", "", G::kMode,
     "a note of several lines (same size and angle, starts one\n"
     "under the other, one line pitch apart) moves as one: its\n"
     "first line is aligned, the others keep their offsets\n",
     FillKeepNotes},
    {"--with-lines", '\0', "", "", G::kMode,
     "an underline, overline or frame of a moved text moves with\n"
     "it, a leader's near end follows it; a file holding anything\n"
     "the answer would not give back as it was is refused\n",
     FillWithLines},
    {"--dry-run", '\0', "", "", G::kShow,
     "list every text that would move (index, string, old and new\n"
     "anchor, distance) as a table on standard output, and write\n"
     "nothing; with several FILEs, each file's table under its\n"
     "name\n",
     FillDryRun},
    {"--format", '\0', "table|tsv", "", G::kShow,
     "with --dry-run: the list as a table (the default), or as\n"
     "tab-separated values with a header line, for scripts (with\n"
     "several FILEs one table, the file's name first)\n",
     FillFormat},
    {"--preview", '\0', "FILE.svg", "", G::kShow,
     "write a picture (SVG 1.1) of the selection: every entity,\n"
     "each moved text where it was (faint) and where it goes, an\n"
     "arrow between, points 1 and 2, the turned axes (with --along\n"
     "p1p2 the line through them); without --dry-run the file is\n"
     "aligned and written as well, and the picture only once the\n"
     "answer is saved; - is standard output; one FILE only, and\n"
     "never FILE or OUT itself\n",
     FillPreview},
};

// Edits (insert, delete, replace) from a to b.
size_t Distance(std::string_view a, std::string_view b) {
  // Edit distance with a single row: after round i, row[j] is the number of edits from the first i
  // characters of a to the first j of b. The start row is j, the insertions that build b's prefix
  // from nothing.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // row[j] still holds the previous round's value here and is about to be overwritten. It is
      // saved because the next column needs it as its diagonal, the cost before a replacement or a
      // match.
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// The name among rows nearest to name, when it is at most two edits away.
std::string NearestName(std::span<const TOptionRow> rows, std::string_view name) {
  std::string nearest;
  // Starting at 3 with a strict comparison admits distances 0 to 2; on a tie the earlier row wins,
  // and with nothing that near the result is empty. Two swapped letters cost two edits, so
  // "--tabel" still finds "--table".
  size_t best = 3;
  for (const TOptionRow& r : rows) {
    if (r.fill == nullptr) continue;
    const size_t d = Distance(name, r.name);
    if (d < best) {
      best = d;
      nearest = r.name;
    }
  }
  return nearest;
}

}  // namespace

// The view covers the constant table itself and stays valid for the whole run. It includes the row
// "--", whose fill is null: whoever walks the rows must test fill before calling it, as TakeOption
// does.
std::span<const TOptionRow> OptionRows() { return kRows; }

std::vector<TOptionRow> OptionRowsOf(TOptionGroup group) {
  std::vector<TOptionRow> rows;
  for (const TOptionRow& r : kRows) {
    if (r.group == group) rows.push_back(r);
  }
  return rows;
}

// Reads one option at args[i]. On success i stands on the last argument used, the option or its
// value, so the caller's own ++i goes on to the next one. On Bad and NotMine i is as it was. error
// means two things: a full message for Bad, but for NotMine only the nearest option name, or
// nothing, which the caller must word itself.
TOptionParse TakeOption(std::span<const TOptionRow> rows, const std::vector<std::u16string>& args, size_t& i,
                        TCommandLine& c, std::string& error) {
  error.clear();
  if (i >= args.size()) return TOptionParse::NotMine;
  const std::u16string& a = args[i];
  const std::string ascii = Ascii(a);
  const TOptionRow* row = nullptr;
  std::vector<const TOptionRow*> prefixed;
  // The first "=" splits name from value, so "--out=a=b" gives the value "a=b". Without one,
  // equals is npos and the name is the whole argument.
  const size_t equals = ascii.find('=');
  const std::string name = ascii.substr(0, equals);
  // Exactly a dash and one other character; "--" is therefore not short, and as its row has no
  // fill function, it ends as NotMine and is left to the caller.
  const bool isShort = ascii.size() == 2 && ascii[0] == '-' && ascii[1] != '-';
  for (const TOptionRow& r : rows) {
    if (r.fill == nullptr) continue;
    // An exact name ends the search and wins over prefixes found before it: "--to" is taken
    // although "--tolerance" begins with it too.
    if (isShort ? r.shortName == ascii[1] : r.name == name) {
      row = &r;
      break;
    }
    // Collects the names that the argument abbreviates; a single one is accepted below, so "--ta"
    // means "--table". The length test keeps a bare "--" from matching every long name. What is
    // unique depends on the rows passed in, so a new option can make an old abbreviation
    // ambiguous.
    if (!isShort && name.size() > 2 && name.starts_with("--") && r.name.starts_with(name)) prefixed.push_back(&r);
  }
  if (row == nullptr && prefixed.size() == 1) row = prefixed.front();
  if (row == nullptr && prefixed.size() > 1) {
    error = "option '" + name + "' is ambiguous:";
    for (size_t k = 0; k < prefixed.size(); ++k) {
      // Joins the names in table order with commas and a final "or": "--t" gives "--to, --table or
      // --tolerance".
      error += (k == 0 ? " " : k + 1 == prefixed.size() ? " or " : ", ") + std::string(prefixed[k]->name);
    }
    return TOptionParse::Bad;
  }
  // An option without a value takes no "=".
  if (row != nullptr && row->value.empty() && equals != std::string::npos) row = nullptr;
  // A known name can arrive here as well: "--table=1" was dropped just above because --table takes
  // no value, and NearestName then offers "--table" itself at distance 0.
  if (row == nullptr) {
    error = NearestName(rows, name);
    return TOptionParse::NotMine;
  }
  // Reading a separate value advances i, so the start is kept to put i back when the fill function
  // refuses.
  const size_t first = i;
  std::u16string value;
  const std::u16string* given = nullptr;
  if (!row->value.empty()) {
    if (equals != std::string::npos) {
      // Cut from the original argument and not from its ASCII form, so a file name with other
      // characters arrives unchanged.
      value = a.substr(equals + 1);
      given = &value;
    } else if (i + 1 < args.size()) {
      // The next argument is the value whatever it looks like: in "--out --force" the file name is
      // "--force". When no argument follows, given stays null and the fill function words the
      // error.
      value = args[++i];
      given = &value;
    }
  }
  if (!row->fill(c, given, error)) {
    i = first;
    return TOptionParse::Bad;
  }
  return c.help || c.version ? TOptionParse::Stop : TOptionParse::Taken;
}

std::string OptionsHelp(TOptionGroup group) {
  // Help text starts at column 16. A label shares its first line only when two spaces before it
  // and at least two after it fit, so at most 12 characters: "--horizontal" just does (2 + 12 + 2
  // = 16). A longer label stands on its own line and the help begins below it.
  constexpr size_t kColumn = 16;
  std::string help;
  for (const TOptionRow& r : kRows) {
    if (r.group != group) continue;
    // Appended piece by piece: GCC 12's -Wrestrict misreads "literal" + string here.
    std::string label(r.label.empty() ? r.name : r.label);
    if (r.label.empty() && !r.value.empty()) {
      label += ' ';
      label += r.value;
    }
    if (r.shortName != '\0') {
      label += ", -";
      label += r.shortName;
    }
    help += "  ";
    help += label;
    std::string_view lines = r.help;
    bool first = true;
    while (!lines.empty()) {
      // Each help text in the table has to end in a newline. Without one, find gives npos, end
      // wraps to 0, and the loop would never shorten lines.
      const size_t end = lines.find('\n') + 1;
      if (first && label.size() + 4 <= kColumn) {
        help += std::string(kColumn - 2 - label.size(), ' ');
      } else {
        if (first) help += "\n";
        help += std::string(kColumn, ' ');
      }
      help += lines.substr(0, end);
      lines.remove_prefix(end);
      first = false;
    }
  }
  return help;
}

// Works on a copy of mode and stores it back only on success, so a refused option changes nothing.
// Starting from the caller's mode lets the check between --step and --spacing even see options
// from earlier calls. ModeConflict is not run here; a caller that goes option by option has to do
// that after the last one.
TAlignOptionParse ParseAlignOption(const std::vector<std::u16string>& args, size_t& i, TAlignMode& mode,
                                   std::string& error) {
  static const std::vector<TOptionRow> kModeRows = OptionRowsOf(TOptionGroup::kMode);
  TCommandLine c;
  c.mode = mode;
  std::string said;
  switch (TakeOption(kModeRows, args, i, c, said)) {
    case TOptionParse::Taken:
    // The mode rows set neither help nor version, so Stop needs no handling of its own and is
    // treated as Taken.
    case TOptionParse::Stop:
      mode = c.mode;
      return TAlignOptionParse::Taken;
    case TOptionParse::Bad:
      error = said;
      return TAlignOptionParse::Bad;
    // The suggested name in said is dropped and error stays untouched, since another parser may
    // still know the argument.
    case TOptionParse::NotMine:
      break;
  }
  return TAlignOptionParse::NotMine;
}

// Checks that need the finished mode, because the options may come in either order: --tolerance is
// fine before --table. The first conflict found is returned, and an empty string means there is
// none. Below the second test, table is known to be set.
std::string ModeConflict(const TAlignMode& mode) {
  if (mode.haveTolerance && !mode.table) return "--tolerance goes with --table";
  if (!mode.table) return {};
  if (mode.spacing == TAlignSpacing::Step)
    return "--table evens its rows with --spacing even; --step does not go with it";
  if (mode.reference == TAlignReference::NearestText) {
    return "--table places its columns by point 1; --to nearest-text does not go with it";
  }
  if (mode.direction == TAlignDirection::Points12)
    return "--table runs along the axes; --along p1p2 does not go with it";
  if (mode.keepNotes) return "--table puts every text in a cell of its own; --keep-notes does not go with it";
  return {};
}

// Parses a list made up of mode options only, so here an argument that is not one is an error.
// Options are stored in mode as they are taken: after a failure, mode holds those before the bad
// one, and after a conflict it holds them all.
bool ParseAlignOptions(const std::vector<std::u16string>& args, TAlignMode& mode, std::string& error) {
  static const std::vector<TOptionRow> kModeRows = OptionRowsOf(TOptionGroup::kMode);
  TCommandLine c;
  c.mode = mode;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string said;
    switch (TakeOption(kModeRows, args, i, c, said)) {
      case TOptionParse::Taken:
      case TOptionParse::Stop:
        mode = c.mode;
        break;
      case TOptionParse::NotMine:
        // said is the nearest name or empty here: "--tabel" gives "unknown option '--tabel'; did
        // you mean --table?".
        error = "unknown option '" + ShownText(args[i]) + "'" + (said.empty() ? "" : "; did you mean " + said + "?");
        return false;
      case TOptionParse::Bad:
        error = said;
        return false;
    }
  }
  // Runs once the whole list is read. It also overwrites whatever error held before, so success
  // leaves it empty.
  error = ModeConflict(mode);
  return error.empty();
}
