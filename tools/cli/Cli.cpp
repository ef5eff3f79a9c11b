// tsurane-cli: rewrites an exchange file exactly as OK in the window would,
// through the same job (app/Job.h) with the command line's own policy.
#include "tools/cli/Cli.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
#include "tsurane/text/TextFile.h"
#include "tsurane/version.h"

namespace cli {
namespace {

constexpr char kUsage[] =
    "Usage: tsurane-cli (--horizontal | --vertical) [--force] [--out OUT] FILE...\n"
    "  or:  tsurane-cli (--horizontal | --vertical) MODE... [OPTION]... FILE...\n"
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
    "2 a bad command line; with several FILEs the worst of them.\n"
    "\n"
    "Examples:\n"
    "  Every text start onto the vertical line through point 1:\n"
    "    $ tsurane-cli --horizontal JWC_TEMP.TXT\n"
    "  What would move, the texts centred on the horizontal line:\n"
    "    $ tsurane-cli --vertical --anchor centre --dry-run JWC_TEMP.TXT\n"
    "  The texts spread evenly, and a picture of what moved:\n"
    "    $ tsurane-cli --horizontal --spacing even --preview moves.svg JWC_TEMP.TXT\n"
    "  One table of the moves of several files, for a script:\n"
    "    $ tsurane-cli --vertical --dry-run --format tsv */JWC_TEMP.TXT\n"
    "  From standard input to standard output:\n"
    "    $ tsurane-cli --horizontal - < JWC_TEMP.TXT > answer.txt\n";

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
  for (const std::u16string& n : names) {
    command += " \"";
    command += ShownPath(InFolder(folder, n));
    command += '"';
  }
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
  for (const std::u16string& n : names) {
    command += ' ';
    command += quoted(ShownPath(InFolder(folder, n)));
  }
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
  if (o.havePreview && o.preview == kStandardStream) {
    const char* other = o.dryRun                                      ? "--dry-run's listing"
                        : o.haveOut && o.out == kStandardStream       ? "--out -"
                        : !o.haveOut && o.files[0] == kStandardStream ? "FILE -"
                                                                      : nullptr;
    if (other != nullptr) {
      err << "tsurane-cli: --preview - and " << other << " both write standard output\n";
      return std::nullopt;
    }
  }
  if (!CheckModeOptions(o, err)) return std::nullopt;
  return o;
}

// A path as std::filesystem takes it: the system's own spelling.
std::filesystem::path NativePath(const std::u16string& path) {
#ifdef _WIN32
  return std::filesystem::path(std::wstring(path.begin(), path.end()));
#else
  return std::filesystem::path(platform::PathToBytes(path));
#endif
}

// a and b lead to one file, links followed: the same file where both exist
// (hard links too), else the same place.
bool SameFile(const std::u16string& a, const std::u16string& b) {
  namespace fs = std::filesystem;
  const fs::path pa = NativePath(platform::LinkTarget(a)), pb = NativePath(platform::LinkTarget(b));
  std::error_code same, ea, eb;
  if (fs::equivalent(pa, pb, same)) return true;
  const fs::path fa = fs::absolute(pa, ea).lexically_normal(), fb = fs::absolute(pb, eb).lexically_normal();
  return !ea && !eb && fa == fb;
}

// The picture must not replace what the run reads or writes: refused, before
// anything is written, when its file is FILE, OUT or another FILE.
bool PreviewHasAFileOfItsOwn(const TCommandLine& o, std::ostream& err) {
  if (!o.havePreview || o.preview == kStandardStream) return true;
  const auto refuse = [&](const char* what, const std::u16string& path) {
    err << "tsurane-cli: --preview " << ShownPath(o.preview) << ": the same file as " << what << ShownPath(path)
        << "; give the picture a file of its own\n";
    return false;
  };
  for (const std::u16string& file : o.files) {
    if (file != kStandardStream && SameFile(o.preview, file)) return refuse("FILE ", file);
  }
  if (o.haveOut && o.out != kStandardStream && SameFile(o.preview, o.out)) return refuse("--out ", o.out);
  return true;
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
  // A new file beside the file beside, or in the system's temporary folder
  // when beside is empty; name receives its path.
  bool Create(std::u16string& name, const std::u16string& beside = u"") {
    if (!platform::CreateTemporaryFile(beside, name)) return false;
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
    // this run's answer (and refuses it) instead of losing it. Anyone who may
    // read the file can hold the lock up, so a wait that lasts is told. The
    // dry run writes nothing and does not wait.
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
    // The dry run counts the replaced characters here, to tell them as the
    // run does (the run has them from its save).
    TPrepared prepared = Prepare(source, TJobRequest{o_.choice, o_.mode, {}, o_.dryRun});
    if (!prepared.read.countsAsRead()) {
      err_ << "tsurane-cli: " << fileName_ << ": cannot be read" << Reason(ReadFailure(prepared.read)) << "\n";
      return 1;
    }
    if (!o_.force && Refused(prepared, fileName_, err_)) return 1;
    if (!ModeAccepted(prepared.plan, fileName_, err_)) return 1;
    if (prepared.outOfMemory) {
      err_ << "tsurane-cli: " << fileName_ << ": out of memory while planning the moves\n";
      return 1;
    }
    // The dry run and the preview show the plan, on the store as read. The
    // picture is staged beside its place now and put there only once the
    // answer is saved: it never shows moves that did not happen.
    if (o_.dryRun && !ListMoves(prepared, o_, file_, fileName_, listing_, out_, err_)) return 1;
    if (!o_.dryRun) ReportLeftovers();  // before this run stages files of its own
    if (o_.havePreview && !StagePreview(prepared)) return 1;
    if (o_.dryRun) {  // nothing else written; the run's own lines told
      ReportLeftInPlace(prepared.plan.leftInPlace);
      ReportOmitted(prepared.omitted);
      ReportReplaced(prepared.replaced, prepared.store->MojiCode);
      return PlacePreview() ? 0 : 1;
    }
    const TJobResult job = Commit(prepared, Target());
    if (!job.saved) writeError_ = platform::PathToBytes(job.save.systemMessage);
    if (job.outOfMemory && writeError_.empty()) writeError_ = "out of memory";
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
    return PlacePreview() ? 0 : 1;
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

  // Draws the picture and stages it beside its place (standard output's is
  // kept until then); false (one line on err) when it cannot be.
  bool StagePreview(const TPrepared& prepared) {
    if (!DrawPreview(prepared, o_, fileName_, picture_, err_)) return false;
    if (o_.preview == kStandardStream) return true;
    platform::ClearLastError();
    std::string error;
    const bool staged = scratch_.Create(previewStaged_, platform::LinkTarget(o_.preview)) &&
                        WritePreviewFile(previewStaged_, picture_, SaveOptions(), error);
    picture_ = {};  // not held while the answer is made
    if (!staged) PreviewFailed();
    return staged;
  }

  // The staged picture to its place; false (one line on err) when it cannot go there.
  bool PlacePreview() {
    if (!o_.havePreview) return true;
    if (o_.preview == kStandardStream) {
      std::string reason;
      for (const std::string* piece : {&picture_.head, &picture_.body, &picture_.tail}) {
        if (!WriteStandardOutput(*piece, reason)) {
          err_ << "tsurane-cli: standard output: cannot be written" << Reason(reason) << "\n";
          return false;
        }
      }
      return true;
    }
    platform::ClearLastError();
    if (platform::ReplaceWithFile(previewStaged_, o_.preview, SaveOptions())) return true;
    PreviewFailed();
    return false;
  }

  void PreviewFailed() {
    err_ << "tsurane-cli: cannot write the preview " << ShownPath(o_.preview) << Reason(platform::LastErrorText())
         << "\n";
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
  std::u16string previewStaged_;
  TPreviewPicture picture_;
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
  if (!PreviewHasAFileOfItsOwn(*o, err)) return 2;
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
