// tsurane-cli: rewrites an exchange file exactly as OK in the window would,
// through the same job (app/Job.h) with the command line's own policy.
#include "tools/cli/Cli.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "app/Job.h"
#include "app/Preview.h"
#include "app/Words.h"
#include "tools/cli/CliModes.h"
#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/platform/Platform.h"
#include "tsurane/platform/TextFile.h"
#include "tsurane/version.h"

namespace cli {
namespace {

constexpr char kUsage[] =
    "Usage: tsurane-cli (--horizontal | --vertical) [--force] [--out OUT] FILE...\n"
    "       tsurane-cli (--horizontal | --vertical) MODE... [--dry-run [--format tsv]]\n"
    "                   [--preview FILE.svg] [--force] [--out OUT] FILE...\n"
    "\n"
    "Lines up the texts of the exchange file FILE (JWC_TEMP.TXT) with indicated\n"
    "point 1, in the drawing's axis system, and writes the result back for the\n"
    "host, byte for byte as the window's OK does. FILE - reads standard input\n"
    "and then writes standard output. Several FILEs are each handled as one\n"
    "run would handle it, one after another. A long option may be shortened\n"
    "to any beginning that names it alone (--horiz).\n"
    "\n";

// Before the modes' part of the help.
constexpr char kModesHeading[] = "\nModes (the window program takes them too; without them, the tool's own):\n";

// After the modes' part of the help.
constexpr char kUsageEnd[] =
    "\n"
    "A file is replaced in one step and keeps its permissions; the window's\n"
    "settings file is neither read nor written. Exit status: 0 done, 1 a file\n"
    "could not be read or written or was refused (FILE is left as it was),\n"
    "2 a bad command line; with several FILEs the worst of them.\n";

constexpr char16_t kStandardStream[] = u"-";

// A name as the user gave it (on POSIX the bytes of the name), with what
// could act on the terminal escaped.
std::string Shown(const std::u16string& path) {
  if (path == kStandardStream) return "standard input";
  return ShownPath(path);
}

std::string Utf8(const std::u16string& s) {
  std::string out;
  textfile::AppendUtf8(s, out);
  return out;
}

// ": reason" when the system gave one.
std::string Reason(const std::string& text) { return text.empty() ? std::string() : ": " + text; }

// The platform's reason for a read-only file that a save did not replace.
constexpr char kReadOnlyReason[] = "the file is read-only";

bool IsSeparator(char16_t c) {
#ifdef _WIN32
  return c == u'/' || c == u'\\';
#else
  return c == u'/';
#endif
}

// The folder of a path: what comes before its last separator ("." when
// there is none).
std::u16string FolderOf(const std::u16string& path) {
  size_t end = path.size();
  while (end > 0 && !IsSeparator(path[end - 1])) --end;
  if (end == 0) return u".";
  while (end > 1 && IsSeparator(path[end - 2])) --end;  // "a//b": "a"
  return path.substr(0, end == 1 ? 1 : end - 1);
}

// name in folder.
std::u16string InFolder(const std::u16string& folder, const std::u16string& name) {
#ifdef _WIN32
  const char16_t separator = u'\\';
#else
  const char16_t separator = u'/';
#endif
  return IsSeparator(folder.back()) ? folder + name : folder + separator + name;
}

// The command that deletes names in folder, in the system's own shell, each
// path quoted where it needs it.
std::string DeleteCommand(const std::u16string& folder, const std::vector<std::u16string>& names) {
#ifdef _WIN32
  std::string command = "del";
  for (const std::u16string& n : names) command += " \"" + ShownPath(InFolder(folder, n)) + "\"";
#else
  const auto quoted = [](const std::string& path) {
    if (path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_/.,:+@%=~-") ==
        std::string::npos)
      return path;
    std::string q = "'";
    for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  std::string command = "rm --";
  for (const std::u16string& n : names) command += " " + quoted(ShownPath(InFolder(folder, n)));
#endif
  return command;
}

// Parses args; on a problem writes one line to err and returns nothing.
std::optional<TCommandLine> Parse(const std::vector<std::u16string>& args, std::ostream& err) {
  TCommandLine o;
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::u16string& a = args[i];
    const bool option = options && a.size() > 1 && a[0] == u'-';
    if (option && a == u"--") {
      options = false;
    } else if (option) {
      std::string error;
      switch (TakeOption(OptionRows(), args, i, o, error)) {
        case TOptionParse::Stop:
          return o;
        case TOptionParse::Taken:
          break;
        case TOptionParse::Bad:
          err << "tsurane-cli: " << error << "\n";
          return std::nullopt;
        case TOptionParse::NotMine:
          err << "tsurane-cli: unknown option '" << ShownText(a) << "' (see --help)"
              << (error.empty() ? "" : "; did you mean " + error + "?") << "\n";
          return std::nullopt;
      }
    } else if (a.empty()) {
      err << "tsurane-cli: FILE is empty\n";
      return std::nullopt;
    } else {
      o.files.push_back(a);
    }
  }
  if (o.choice == -1) {
    err << "tsurane-cli: give --horizontal or --vertical (see --help)\n";
    return std::nullopt;
  }
  if (o.files.empty()) {
    err << "tsurane-cli: no FILE given (see --help)\n";
    return std::nullopt;
  }
  if (o.haveOut && o.files.size() > 1) {
    err << "tsurane-cli: --out takes one FILE only, got " << o.files.size() << "\n";
    return std::nullopt;
  }
  if (o.havePreview && o.files.size() > 1) {
    err << "tsurane-cli: --preview takes one FILE only, got " << o.files.size() << "\n";
    return std::nullopt;
  }
  if (!CheckModeOptions(o, err)) return std::nullopt;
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
  // A new file in the system's temporary folder; name receives its path.
  bool Create(std::u16string& name) {
    if (!platform::CreateTemporaryFile(u"", name)) return false;
    files_.push_back(name);
    return true;
  }

 private:
  std::vector<std::u16string> files_;
};

// Where the result goes: a file replaced in one step, a device or FIFO
// written into, or standard output.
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

// Decides where the result goes; false (with a message) if it cannot go there.
bool CheckOutput(const std::u16string& dest, TOutput& kind, std::ostream& err) {
  kind = TOutput::kReplace;
  if (dest == kStandardStream) {
    kind = TOutput::kStandardOutput;
    return true;
  }
  switch (platform::PathKind(dest)) {
    case platform::TPathKind::kFolder:
      err << "tsurane-cli: " << Shown(dest) << ": is a directory\n";
      return false;
    case platform::TPathKind::kDevice:
      kind = TOutput::kDevice;
      return true;
    case platform::TPathKind::kOther:
      err << "tsurane-cli: " << Shown(dest) << ": not a regular file\n";
      return false;
    default:
      return true;
  }
}

// The system's reason for the last failure of the C library.
std::string ErrnoText() {
  const int error = errno;
  return error == 0 ? std::string() : std::string(std::strerror(error));
}

// Standard input, whole, as bytes; false (reason set) on a read error.
bool ReadStandardInput(std::string& bytes, std::string& reason) {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  char buf[65536];
  errno = 0;
  for (;;) {
    const size_t n = std::fread(buf, 1, sizeof buf, stdin);
    bytes.append(buf, n);
    if (n < sizeof buf) break;
  }
  if (std::ferror(stdin)) {
    reason = ErrnoText();
    return false;
  }
  return true;
}

// The bytes to standard output; false (reason set) on a write error.
bool WriteStandardOutput(const std::string& bytes, std::string& reason) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
    reason = ErrnoText();
    return false;
  }
  return true;
}

// The problems that make the file look like no file from the host, each
// one line of err; false when there are none.
bool Refused(const TPrepared& p, const std::string& name, std::ostream& err) {
  for (const TFileRefusal r : p.refusals) {
    err << "tsurane-cli: " << name << ": " << FileRefusalText(r) << " (--force goes ahead)\n";
  }
  return !p.refusals.empty();
}

// The system's reason for a read that did not count, else the read's own.
std::string ReadFailure(const TJwwReadResult& r) {
  std::string reason = r.systemMessage.empty() ? platform::LastErrorText() : Utf8(r.systemMessage);
  return reason.empty() ? Utf8(std::u16string(ReadStatusText(r.status))) : reason;
}

// What one run does with its file, once the command line is understood.
class TRun {
 public:
  TRun(const TCommandLine& o, const std::u16string& file, TListing& listing, std::ostream& out, std::ostream& err)
      : o_(o),
        file_(file),
        listing_(listing),
        out_(out),
        err_(err),
        fileName_(Shown(file)),
        dest_(o.haveOut ? o.out : file) {}

  int Go() {
    if (!CheckInput(file_, err_) || !CheckOutput(dest_, kind_, err_)) return 1;
    if (kind_ == TOutput::kDevice && !scratch_.Create(staging_)) {
      err_ << "tsurane-cli: " << DestName() << ": cannot be written" << Reason(platform::LastErrorText()) << "\n";
      return 1;
    }
    TJobSource source{file_};
    std::string input;
    if (file_ == kStandardStream) {
      std::string reason;
      if (!ReadStandardInput(input, reason)) {
        err_ << "tsurane-cli: standard input: cannot be read" << Reason(reason) << "\n";
        return 1;
      }
      source.bytes = &input;
    }
    // Read to save under a lock on FILE: a second run on it waits, then reads
    // this run's answer (and refuses it) instead of losing it.
    // Anyone who may read the file can hold the lock up: a wait that lasts
    // is told. The dry run writes nothing and does not wait.
    platform::TFileLock lock;
    if (file_ != kStandardStream) {
      if (o_.dryRun) {
        (void)lock.TryLock(file_);
      } else {
        lock.Lock(file_, [this] { err_ << "tsurane-cli: waiting for another run on " << fileName_ << std::endl; });
      }
    }
    platform::ClearLastError();
    // No keyboard of its own: the desktop's Escape key is someone else's.
    TPrepared prepared = Prepare(source, TJobRequest{o_.choice, o_.mode, {}});
    if (!prepared.read.countsAsRead()) {
      err_ << "tsurane-cli: " << fileName_ << ": cannot be read" << Reason(ReadFailure(prepared.read)) << "\n";
      return 1;
    }
    if (!o_.force && Refused(prepared, fileName_, err_)) return 1;
    if (!ModeAccepted(prepared.plan, fileName_, err_)) return 1;
    // The dry run and the preview show the plan, on the store as read.
    if (!prepared.outOfMemory && !ShowMoves(prepared, o_, file_, listing_, out_, err_)) return 1;
    if (o_.dryRun && !prepared.outOfMemory) return 0;  // nothing written
    ReportLeftovers();
    const TJobResult job = Commit(prepared, Target());
    if (!job.saved) writeError_ = platform::PathToBytes(job.save.systemMessage);
    if (!job.saved || !Deliver()) {
      // The one refusal of the save that --force overrides, named as the file's own are.
      const bool readOnly = !o_.force && writeError_ == kReadOnlyReason;
      err_ << "tsurane-cli: " << DestName() << ": cannot be written" << Reason(writeError_)
           << (readOnly ? " (--force goes ahead)" : "") << "\n";
      return 1;
    }
    ReportLeftInPlace(job.textsLeftInPlace);
    ReportOmitted(job.omitted);
    ReportReplaced(job.save.replaced, prepared.store->MojiCode);
    return 0;
  }

 private:
  // A file is replaced in one step and stays as it was on failure; a device
  // cannot be replaced, so its bytes are staged in the temporary folder and
  // copied in; standard output gets them from memory.
  TJobTarget Target() {
    switch (kind_) {
      case TOutput::kReplace:
        return TJobTarget{TJobTarget::TKind::kFile, dest_, nullptr, SaveOptions()};
      case TOutput::kDevice:
        return TJobTarget{TJobTarget::TKind::kFile, staging_, nullptr, SaveOptions()};
      case TOutput::kStandardOutput:
        break;
    }
    return TJobTarget{TJobTarget::TKind::kBytes, u"", &bytes_};
  }

  // --force also replaces a read-only file (which stays read-only).
  platform::TSaveOptions SaveOptions() const {
    platform::TSaveOptions options;
    options.replaceReadOnly = o_.force;
    return options;
  }

  // The files that killed runs left where this run stages its answer
  // (beside the file it replaces): named, with how to delete them, never
  // deleted here.
  void ReportLeftovers() {
    if (kind_ != TOutput::kReplace) return;
    const std::u16string folder = FolderOf(platform::LinkTarget(dest_));
    const std::vector<std::u16string> names = platform::StagingLeftovers(folder);
    if (names.empty()) return;
    err_ << "tsurane-cli: " << ShownPath(folder) << ": " << names.size()
         << (names.size() == 1 ? " leftover file" : " leftover files") << " from killed runs: ";
    for (size_t i = 0; i < names.size(); ++i) err_ << (i ? ", " : "") << ShownPath(names[i]);
    err_ << "; delete " << (names.size() == 1 ? "it" : "them") << " with " << DeleteCommand(folder, names) << "\n";
  }

  // The saved answer to where it goes, if it is not there yet.
  bool Deliver() {
    switch (kind_) {
      case TOutput::kReplace:
        return true;
      case TOutput::kDevice:
        if (platform::CopyFileIntoDevice(staging_, dest_)) return true;
        writeError_ = platform::LastErrorText();
        return false;
      case TOutput::kStandardOutput:
        return WriteStandardOutput(bytes_, writeError_);
    }
    return false;
  }

  std::string DestName() const { return dest_ == kStandardStream ? "standard output" : Shown(dest_); }

  // The file is written and every other text aligned; these few kept their
  // place, which is worth knowing but no failure (FILE is not as it was).
  void ReportLeftInPlace(int32_t left) {
    if (left <= 0) return;
    err_ << "tsurane-cli: " << fileName_ << ": " << left << (left == 1 ? " text was" : " texts were")
         << " left in place: the aligned position would not be finite\n";
  }

  // The answer replaces the host's selection: what it leaves out, the host
  // removes from the drawing. Worth knowing, no failure.
  void ReportOmitted(const TJwwOmitted& omitted) {
    if (omitted.Total() == 0) return;
    const int64_t n = omitted.Entities();
    err_ << "tsurane-cli: " << fileName_ << ": ";
    if (n > 0) {
      err_ << n << (n == 1 ? " entity of the selection is" : " entities of the selection are")
           << " not written back and the host will remove " << (n == 1 ? "it" : "them") << ": ";
    } else {
      err_ << "not written back: ";
    }
    err_ << Utf8(omitted.Message()) << "\n";
  }

  // Characters the answer's encoding cannot hold, each written as its
  // replacement: worth knowing, no failure.
  void ReportReplaced(size_t replaced, bool utf8) {
    if (replaced == 0) return;
    err_ << "tsurane-cli: " << fileName_ << ": " << replaced
         << (replaced == 1 ? " character that the file's encoding cannot hold is"
                           : " characters that the file's encoding cannot hold are")
         << " written as " << (utf8 ? "U+FFFD" : "\"?\"") << "\n";
  }

  const TCommandLine& o_;
  const std::u16string& file_;
  TListing& listing_;
  std::ostream& out_;
  std::ostream& err_;
  const std::string fileName_;
  const std::u16string dest_;
  TOutput kind_ = TOutput::kReplace;
  TScratch scratch_;
  std::u16string staging_;
  std::string bytes_;
  std::string writeError_;
};

}  // namespace

int Run(const std::vector<std::u16string>& args, std::ostream& out, std::ostream& err) {
  const std::optional<TCommandLine> o = Parse(args, err);
  if (!o) return 2;
  if (o->help) {
    out << kUsage << OptionsHelp(TOptionGroup::kGeneral) << kModesHeading << OptionsHelp(TOptionGroup::kMode) << "\n"
        << OptionsHelp(TOptionGroup::kShow) << kUsageEnd;
    return 0;
  }
  if (o->version) {
    out << "tsurane-cli " << TSURANE_VERSION_STRING << "\n"
        << TSURANE_COPYRIGHT << "\n"
        << "License: " << TSURANE_LICENSE << " <https://opensource.org/license/mit>.\n"
        << "This is free software: you are free to change and redistribute it.\n"
        << "There is NO WARRANTY, to the extent permitted by law.\n";
    return 0;
  }
  int worst = 0;
  TListing listing;
  listing.severalFiles = o->files.size() > 1;
  for (const std::u16string& file : o->files) {
    worst = std::max(worst, TRun(*o, file, listing, out, err).Go());
    if (listing.failed) break;  // nothing more can be listed
  }
  return worst;
}

}  // namespace cli
