// tsurane-cli: rewrites an exchange file exactly as OK in the window would.
#include "tools/cli/Cli.h"

#include <optional>

#include "app/Unit1.h"
#include "tsurane/common/MyFunc.h"
#include "tsurane/platform/Platform.h"
#include "tsurane/platform/TextFile.h"
#include "tsurane/version.h"
#include "ui/headless/Headless.h"

namespace cli {
namespace {

constexpr char kUsage[] =
    "Usage: tsurane-cli (--horizontal | --vertical) [--force] [--out OUT] FILE\n"
    "\n"
    "Lines up the texts of the exchange file FILE (JWC_TEMP.TXT) with indicated\n"
    "point 1, in the drawing's axis system, and writes the result back for the\n"
    "host, byte for byte as the window's OK does. FILE - reads standard input\n"
    "and then writes standard output.\n"
    "\n"
    "  --horizontal  every text start takes the x of point 1 (choice 0)\n"
    "  --vertical    every text start takes the y of point 1 (choice 1)\n"
    "  --out OUT     write the result to OUT (also --out=OUT) and leave FILE as\n"
    "                it is; - is standard output, a device or FIFO is written\n"
    "                into, a symbolic link is written through\n"
    "  --force       go ahead with a file that does not look like the host's:\n"
    "                its first line is not \"hq\", it has no indicated point 1,\n"
    "                it ends early at a NUL byte, or it has bytes that are\n"
    "                invalid in its encoding (each refused without --force);\n"
    "                and replace a read-only file\n"
    "  --version     show the version\n"
    "  --help        show this help\n"
    "  --            ends the options: what follows is FILE\n"
    "\n"
    "A file is replaced in one step and keeps its permissions; the window's\n"
    "settings file is neither read nor written. Exit status: 0 done, 1 a file\n"
    "could not be read or written or was refused (FILE is left as it was),\n"
    "2 a bad command line.\n";

constexpr char16_t kStandardStream[] = u"-";

// A name as the user gave it: on POSIX the bytes of the name, whatever they are.
std::string Shown(const std::u16string& path) {
  if (path == kStandardStream) return "standard input";
  return platform::PathToBytes(path);
}

std::string Utf8(const std::u16string& s) {
  std::string out;
  textfile::AppendUtf8(s, out);
  return out;
}

// ": reason" when the system gave one.
std::string Reason(const std::string& text) { return text.empty() ? std::string() : ": " + text; }

struct TOptions {
  int choice = -1;
  std::u16string file;
  std::u16string out;
  bool haveFile = false;
  bool haveOut = false;
  bool force = false;
  bool help = false;
  bool version = false;
};

// Parses args; on a problem writes one line to err and returns nothing.
std::optional<TOptions> Parse(const std::vector<std::u16string>& args, std::ostream& err) {
  TOptions o;
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::u16string& a = args[i];
    const bool option = options && a.size() > 1 && a[0] == u'-';
    if (option && (a == u"--help" || a == u"-h")) {
      o.help = true;
      return o;
    }
    if (option && a == u"--version") {
      o.version = true;
      return o;
    }
    if (option && a == u"--") {
      options = false;
    } else if (option && (a == u"--horizontal" || a == u"--vertical")) {
      const int c = a == u"--horizontal" ? 0 : 1;
      if (o.choice != -1 && o.choice != c) {
        err << "tsurane-cli: choose one of --horizontal and --vertical\n";
        return std::nullopt;
      }
      o.choice = c;
    } else if (option && a == u"--force") {
      o.force = true;
    } else if (option && (a == u"--out" || a.starts_with(u"--out="))) {
      const bool joined = a.size() > 5;
      if (!joined && i + 1 >= args.size()) {
        err << "tsurane-cli: --out needs a file name\n";
        return std::nullopt;
      }
      const std::u16string name = joined ? a.substr(6) : args[++i];
      if (name.empty()) {
        err << "tsurane-cli: --out needs a file name\n";
        return std::nullopt;
      }
      if (o.haveOut) {
        err << "tsurane-cli: --out given twice\n";
        return std::nullopt;
      }
      o.haveOut = true;
      o.out = name;
    } else if (option) {
      err << "tsurane-cli: unknown option '" << Utf8(a) << "' (see --help)\n";
      return std::nullopt;
    } else if (o.haveFile) {
      err << "tsurane-cli: one FILE only, got '" << Shown(o.file) << "' and '" << Shown(a) << "'\n";
      return std::nullopt;
    } else if (a.empty()) {
      err << "tsurane-cli: FILE is empty\n";
      return std::nullopt;
    } else {
      o.file = a;
      o.haveFile = true;
    }
  }
  if (o.choice == -1) {
    err << "tsurane-cli: give --horizontal or --vertical (see --help)\n";
    return std::nullopt;
  }
  if (!o.haveFile) {
    err << "tsurane-cli: no FILE given (see --help)\n";
    return std::nullopt;
  }
  return o;
}

// Temporary files of this run, removed when it ends however it ends (an
// interrupt: see RemoveTemporaryFilesOnInterrupt in main).
class TScratch {
 public:
  TScratch() = default;
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;
  ~TScratch() {
    for (const std::u16string& f : files_) platform::RemoveFile(f);
  }
  // A new file beside path (in the system's temporary folder if empty).
  bool Create(const std::u16string& beside, std::u16string& name) {
    if (!platform::CreateTemporaryFile(beside, name)) return false;
    files_.push_back(name);
    return true;
  }
  // The file has been put in place: its name is no longer ours.
  void Placed(const std::u16string& name) { std::erase(files_, name); }

 private:
  std::vector<std::u16string> files_;
};

// Where the result goes.
enum class TOutput { kReplace, kDevice, kStandardOutput };

// Checks FILE before anything is done; true if it can be read as a file.
bool CheckInput(const std::u16string& file, std::ostream& err) {
  if (file == kStandardStream) return true;
  switch (platform::PathKind(file)) {
    case platform::TPathKind::kFile:
      return true;
    case platform::TPathKind::kMissing:
      err << "tsurane-cli: " << Shown(file) << ": cannot be read" << Reason(platform::LastErrorText()) << "\n";
      return false;
    case platform::TPathKind::kFolder:
      err << "tsurane-cli: " << Shown(file) << ": is a directory\n";
      return false;
    default:
      err << "tsurane-cli: " << Shown(file) << ": not a regular file (- reads standard input)\n";
      return false;
  }
}

// Decides where the result goes and makes its staging file; false (with a
// message) if it cannot go there.
bool PrepareOutput(const std::u16string& dest, TScratch& scratch, TOutput& kind, std::u16string& target,
                   std::u16string& staging, std::ostream& err) {
  kind = TOutput::kReplace;
  target = dest;
  if (dest == kStandardStream) {
    kind = TOutput::kStandardOutput;
  } else {
    switch (platform::PathKind(dest)) {
      case platform::TPathKind::kFolder:
        err << "tsurane-cli: " << Shown(dest) << ": is a directory\n";
        return false;
      case platform::TPathKind::kDevice:
        kind = TOutput::kDevice;
        break;
      case platform::TPathKind::kOther:
        err << "tsurane-cli: " << Shown(dest) << ": not a regular file\n";
        return false;
      default:
        // A link is written through: the file it leads to is replaced, in
        // its own folder, and the link stays.
        target = platform::LinkTarget(dest);
        break;
    }
  }
  // The result is made beside the file it replaces, so that it goes into
  // place in one rename; for a stream or device, in the temporary folder.
  if (!scratch.Create(kind == TOutput::kReplace ? target : std::u16string(), staging)) {
    err << "tsurane-cli: " << Shown(dest) << ": cannot be written" << Reason(platform::LastErrorText()) << "\n";
    return false;
  }
  return true;
}

// The problems that make the file look like no file from the host; each is
// one line of err. The store is the one just read.
bool Refused(const TForm1& form, const std::string& name, std::ostream& err) {
  const TJwwReadResult& r = form.TempFileRead;
  bool refused = false;
  auto refuse = [&](const char* what) {
    err << "tsurane-cli: " << name << ": " << what << " (--force goes ahead)\n";
    refused = true;
  };
  if (!r.beganWithHq) refuse("not an exchange file from the host: its first line is not \"hq\"");
  const TJGdata& g = *form.JG;
  if (g.IPoints.size() <= 1 || !g.IPoints[1].flg) refuse("has no indicated point 1");
  if (r.status == TJwwReadStatus::EndedAtNul) refuse("ends early at a NUL byte");
  if (r.hadInvalid) refuse("has bytes that are invalid in its encoding");
  return refused;
}

}  // namespace

int Run(const std::vector<std::u16string>& args, std::ostream& out, std::ostream& err) {
  const std::optional<TOptions> o = Parse(args, err);
  if (!o) return 2;
  if (o->help) {
    out << kUsage;
    return 0;
  }
  if (o->version) {
    out << "tsurane-cli " << TSURANE_VERSION_STRING << "\n";
    return 0;
  }
  platform::SetReplaceReadOnly(o->force);  // --force also replaces a read-only file
  const std::string fileName = Shown(o->file);
  const std::u16string dest = o->haveOut ? o->out : o->file;
  const std::string destName = dest == kStandardStream ? "standard output" : Shown(dest);
  if (!CheckInput(o->file, err)) return 1;

  TScratch scratch;
  TOutput kind = TOutput::kReplace;
  std::u16string target, staging;
  if (!PrepareOutput(dest, scratch, kind, target, staging, err)) return 1;
  std::u16string input = o->file;
  if (input == kStandardStream) {
    if (!scratch.Create(u"", input) || !platform::CopyStandardInputToFile(input)) {
      err << "tsurane-cli: standard input: cannot be read" << Reason(platform::LastErrorText()) << "\n";
      return 1;
    }
  }

  // What a user does in the window: open it on the file, choose, press OK;
  // the window saves to the staging file.
  platform::ClearLastError();
  Application->Reset();
  Application->Initialize();
  Application->MainFormOnTaskBar = true;
  Application->CreateForm(Form1);
  TForm1* form = Form1;
  form->Files.TempFileIn = input;
  form->Files.TempFileOut = staging;
  form->Files.UseDatFile = false;
  form->StopEmission = {};  // no keyboard of its own: the desktop's Escape key is someone else's
  const int choice = o->choice;
  const bool force = o->force;
  std::string readError;
  bool refused = false;
  headless::Post([&, form] {
    const TJwwReadResult& r = form->TempFileRead;
    const bool usable = r.complete() || r.status == TJwwReadStatus::EndedAtNul;
    if (!usable) {
      readError = r.systemMessage.empty() ? platform::LastErrorText() : Utf8(r.systemMessage);
      if (readError.empty()) readError = Utf8(std::u16string(ReadStatusText(r.status)));
    } else if (!force) {
      refused = Refused(*form, fileName, err);
    }
    if (!usable || refused) {
      form->Button2->Click();
      return;
    }
    // Forced past a NUL byte: the lines before it are what the file holds.
    form->TempFileRead.status = TJwwReadStatus::Complete;
    form->RadioGroup1->SetItemIndex(choice);
    form->Button1->Click();
  });
  Application->Run();
  const bool saved = form->TempFileSaved;
  const int32_t leftInPlace = form->TextsLeftInPlace;
  const std::string saveError = saved ? std::string() : platform::LastErrorText();
  Application->Reset();
  Form1 = nullptr;

  if (!readError.empty()) {
    err << "tsurane-cli: " << fileName << ": cannot be read" << Reason(readError) << "\n";
    return 1;
  }
  if (refused) return 1;
  bool placed = saved;
  if (placed) {
    switch (kind) {
      case TOutput::kReplace:
        placed = platform::ReplaceWithFile(staging, target);
        if (placed) scratch.Placed(staging);
        break;
      case TOutput::kDevice:
        placed = platform::CopyFileIntoDevice(staging, dest);
        break;
      case TOutput::kStandardOutput:
        placed = platform::CopyFileToStandardOutput(staging);
        break;
    }
  }
  if (!placed) {
    err << "tsurane-cli: " << destName << ": cannot be written" << Reason(saved ? platform::LastErrorText() : saveError)
        << "\n";
    return 1;
  }
  // The file is written and every other text aligned; these few kept their
  // place, which is worth knowing but no failure (FILE is not as it was).
  if (leftInPlace > 0) {
    err << "tsurane-cli: " << fileName << ": " << leftInPlace << (leftInPlace == 1 ? " text was" : " texts were")
        << " left in place: the aligned position would not be finite\n";
  }
  return 0;
}

}  // namespace cli
