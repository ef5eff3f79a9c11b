// The alignment modes, the dry run and the preview of tsurane-cli.
#include "tools/cli/CliModes.h"

#include "app/Preview.h"
#include "app/Words.h"

namespace cli {
namespace {

// args[i] is --name or --name=VALUE.
bool Is(const std::u16string& a, std::u16string_view name) {
  return a == name || (a.size() > name.size() && a.starts_with(name) && a[name.size()] == u'=');
}

// The value of --name at args[i]; false when there is none.
bool ValueOf(const std::vector<std::u16string>& args, size_t& i, std::u16string_view name, std::u16string& value) {
  if (args[i].size() > name.size()) {
    value = args[i].substr(name.size() + 1);
    return true;
  }
  if (i + 1 >= args.size()) return false;
  value = args[++i];
  return true;
}

}  // namespace

TModeParse ParseModeOption(const std::vector<std::u16string>& args, size_t& i, TModeOptions& o, std::ostream& err) {
  std::string error;
  switch (ParseAlignOption(args, i, o.mode, error)) {
    case TAlignOptionParse::Taken:
      return TModeParse::Taken;
    case TAlignOptionParse::Bad:
      err << "tsurane-cli: " << error << "\n";
      return TModeParse::Bad;
    case TAlignOptionParse::NotMine:
      break;
  }
  const std::u16string& a = args[i];
  if (a == u"--dry-run") {
    o.dryRun = true;
    return TModeParse::Taken;
  }
  std::u16string value;
  if (Is(a, u"--format")) {
    if (!ValueOf(args, i, u"--format", value) || (value != u"table" && value != u"tsv")) {
      err << "tsurane-cli: --format: give table or tsv\n";
      return TModeParse::Bad;
    }
    o.haveFormat = true;
    o.tsv = value == u"tsv";
    return TModeParse::Taken;
  }
  if (Is(a, u"--preview")) {
    return TakeFileName(args, i, u"--preview", o.havePreview, o.preview, err) ? TModeParse::Taken : TModeParse::Bad;
  }
  return TModeParse::NotMine;
}

bool TakeFileName(const std::vector<std::u16string>& args, size_t& i, std::u16string_view name, bool& given,
                  std::u16string& value, std::ostream& err) {
  const std::string option(name.begin(), name.end());  // ASCII
  std::u16string taken;
  if (!ValueOf(args, i, name, taken) || taken.empty()) {
    err << "tsurane-cli: " << option << " needs a file name\n";
    return false;
  }
  if (given) {
    err << "tsurane-cli: " << option << " given twice\n";
    return false;
  }
  given = true;
  value = taken;
  return true;
}

bool CheckModeOptions(const TModeOptions& o, std::ostream& err) {
  if (o.haveFormat && !o.dryRun) {
    err << "tsurane-cli: --format goes with --dry-run\n";
    return false;
  }
  return true;
}

bool ModeAccepted(const TAlignPlan& plan, const std::string& fileName, std::ostream& err) {
  if (plan.refusal == TAlignRefusal::None) return true;
  err << "tsurane-cli: " << fileName << ": " << AlignRefusalText(plan.refusal) << "\n";
  return false;
}

bool ShowMoves(const TJGdata& g, const TAlignPlan& plan, const TModeOptions& o, std::ostream& out, std::ostream& err) {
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

std::string ModeOptionsHelp() {
  return std::string(kAlignOptionsHelp) +
         "\n"
         "  --dry-run     list every text that would move (index, string, old and new\n"
         "                anchor, distance) as a table on standard output, and write\n"
         "                nothing\n"
         "  --format tsv  with --dry-run: the list as tab-separated values with a\n"
         "                header line, for scripts (--format table: the default)\n"
         "  --preview FILE.svg\n"
         "                write a picture (SVG 1.1) of the selection: every entity,\n"
         "                each moved text where it was (faint) and where it goes, an\n"
         "                arrow between, points 1 and 2, the turned axes; without\n"
         "                --dry-run the file is aligned and written as well\n";
}

}  // namespace cli
