// tsurane-cli: rewrites an exchange file exactly as OK in the window would.
#include "tools/cli/Cli.h"

#include <optional>

#include "app/Unit1.h"
#include "tsurane/common/MyFunc.h"
#include "tsurane/platform/Platform.h"
#include "tsurane/platform/TextFile.h"
#include "ui/headless/Headless.h"

namespace cli {
namespace {

constexpr char kUsage[] =
    "Usage: tsurane-cli (--horizontal | --vertical) [--out OUT] FILE\n"
    "\n"
    "Lines up the texts of the exchange file FILE (JWC_TEMP.TXT) with indicated\n"
    "point 1, in the drawing's axis system, and writes the result back for the\n"
    "host, byte for byte as the window's OK does.\n"
    "\n"
    "  --horizontal  every text start takes the x of point 1 (choice 0)\n"
    "  --vertical    every text start takes the y of point 1 (choice 1)\n"
    "  --out OUT     write the result to OUT and leave FILE as it is\n"
    "  --help        show this help\n"
    "\n"
    "The window's settings file is neither read nor written. On any error FILE\n"
    "is left as it was and the exit status is non-zero.\n";

std::string Utf8(const std::u16string& s) {
  std::string out;
  textfile::AppendUtf8(s, out);
  return out;
}

struct TOptions {
  int choice = -1;
  std::u16string file;
  std::u16string out;
  bool help = false;
};

// Parses args; on a problem writes one line to err and returns nothing.
std::optional<TOptions> Parse(const std::vector<std::u16string>& args, std::ostream& err) {
  TOptions o;
  bool haveOut = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::u16string& a = args[i];
    if (a == u"--help" || a == u"-h") {
      o.help = true;
      return o;
    }
    if (a == u"--horizontal" || a == u"--vertical") {
      const int c = a == u"--horizontal" ? 0 : 1;
      if (o.choice != -1 && o.choice != c) {
        err << "tsurane-cli: choose one of --horizontal and --vertical\n";
        return std::nullopt;
      }
      o.choice = c;
    } else if (a == u"--out") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        err << "tsurane-cli: --out needs a file name\n";
        return std::nullopt;
      }
      if (haveOut) {
        err << "tsurane-cli: --out given twice\n";
        return std::nullopt;
      }
      haveOut = true;
      o.out = args[++i];
    } else if (a.size() > 1 && a[0] == u'-') {
      err << "tsurane-cli: unknown option '" << Utf8(a) << "' (see --help)\n";
      return std::nullopt;
    } else if (!o.file.empty()) {
      err << "tsurane-cli: one FILE only, got '" << Utf8(o.file) << "' and '" << Utf8(a) << "'\n";
      return std::nullopt;
    } else if (a.empty()) {
      err << "tsurane-cli: FILE is empty\n";
      return std::nullopt;
    } else {
      o.file = a;
    }
  }
  if (o.choice == -1) {
    err << "tsurane-cli: give --horizontal or --vertical (see --help)\n";
    return std::nullopt;
  }
  if (o.file.empty()) {
    err << "tsurane-cli: no FILE given (see --help)\n";
    return std::nullopt;
  }
  return o;
}

// A file name next to dest that does not exist yet, for the window to save to.
std::u16string StagingName(const std::u16string& dest) {
  for (int32_t n = 0;; ++n) {
    std::u16string s = dest + u".tsurane-" + IToStr(n);
    if (!platform::FileExists(s)) return s;
  }
}

}  // namespace

int Run(const std::vector<std::u16string>& args, std::ostream& out, std::ostream& err) {
  const std::optional<TOptions> o = Parse(args, err);
  if (!o) return 2;
  if (o->help) {
    out << kUsage;
    return 0;
  }
  const std::string fileName = Utf8(o->file);
  const std::u16string dest = o->out.empty() ? o->file : o->out;
  const std::string destName = Utf8(dest);
  if (!platform::FileExists(o->file)) {
    err << "tsurane-cli: " << fileName << ": no such file\n";
    return 1;
  }
  std::string before;
  if (!platform::ReadFileBytes(o->file, before)) {
    err << "tsurane-cli: " << fileName << ": cannot be read\n";
    return 1;
  }

  // The window saves next to the destination first; the destination is then
  // replaced in one step, so a failure on the way leaves it as it was.
  const std::u16string staging = StagingName(dest);
  Application->Reset();
  Application->Initialize();
  Application->MainFormOnTaskBar = true;
  Application->Title = u"Tsurane - 文字位置整理";
  Application->CreateForm(Form1);
  TForm1* form = Form1;
  form->Files.TempFileIn = o->file;
  form->Files.TempFileOut = staging;
  form->Files.UseDatFile = false;
  form->StopEmission = {};  // no keyboard of its own: the desktop's Escape key is someone else's
  const int choice = o->choice;
  headless::Post([form, choice] {
    if (!form->TempFileOpened) {
      form->Button2->Click();
      return;
    }
    form->RadioGroup1->SetItemIndex(choice);
    form->Button1->Click();
  });
  Application->Run();
  const bool opened = form->TempFileOpened;
  const bool saved = form->TempFileSaved;
  Application->Reset();
  Form1 = nullptr;

  if (!opened) {
    err << "tsurane-cli: " << fileName << ": cannot be read\n";
    return 1;
  }
  std::string bytes;
  const bool staged = saved && platform::ReadFileBytes(staging, bytes);
  platform::RemoveFile(staging);
  if (!staged || !platform::WriteFileAtomic(dest, bytes)) {
    err << "tsurane-cli: " << destName << ": cannot be written\n";
    return 1;
  }
  return 0;
}

}  // namespace cli
