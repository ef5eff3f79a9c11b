// The tool's job, one for both front ends (the window and tsurane-cli), in
// two steps. Prepare reads the exchange file and decides everything: what
// makes the file look like no host's, whether the mode can run, every move
// of the plan, what the answer will leave out or replace. The front end
// shows that value (the window's status line, the dry run, the preview) or
// asks the user; Commit then applies exactly that plan, emits the answer and
// saves it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Align.h"
#include "app/Lines.h"
#include "app/Notes.h"
#include "app/Table.h"
#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/platform/Platform.h"

// Where the exchange file is read from: the file at path, or, when bytes is
// set, the bytes already in memory (standard input).
struct TJobSource {
  std::u16string path;
  const std::string* bytes = nullptr;
};

// Where the answer goes.
struct TJobTarget {
  enum class TKind {
    kHostFile,  // the host's exchange file: replaced atomically; a failure deletes it (SaveTempFile)
    kFile,      // a file replaced atomically; a failure leaves it as it was (SaveTempFileKeepingOld)
    kBytes,     // *bytes receives what the file would hold (SaveTempBytes)
  };
  TKind kind = TKind::kHostFile;
  std::u16string path;
  std::string* bytes = nullptr;
  platform::TSaveOptions options = {};  // this save's own (a read-only file replaced or not), for a file
};

// What the front end asks for.
struct TJobRequest {
  int32_t choice = 0;  // 0 "水平揃え" (--horizontal), any other value "垂直揃え" (--vertical)
  TAlignMode mode;     // the default: the tool's own alignment
  // Asked during the answer's emission; true stops it (the store's
  // StopEmission). Empty: never stopped.
  std::function<bool()> stopEmission;
  // Prepare counts the characters the answer's encoding cannot hold, for a
  // front end that tells them before the answer is made (the window). Where
  // there can be any, that makes the answer once more in memory; a front end
  // that tells them after the save (the command line) has them there.
  bool countReplaced = false;
};

// What makes a complete read look like no file from the host, in the order
// the command line reports them.
enum class TFileRefusal {
  kAnswered,      // its first line is "hd": this tool has answered it already
  kNotFromHost,   // its first line is not "hq"
  kNoPoint1,      // no indicated point 1: every text would go to the origin
  kEndedAtNul,    // a NUL byte ended it early
  kInvalidBytes,  // bytes that are invalid in its encoding
};

// Everything the job decided before anything is written.
struct TPrepared {
  std::unique_ptr<TJGdata> store;  // the store as read, writer reset (S_Init)
  TJwwReadResult read;             // what the read found (also store->LastRead())
  TJobRequest request;
  // Set only when the read counts (read.countsAsRead()); the rest below too.
  std::vector<TFileRefusal> refusals;
  TAlignPlan plan;  // every move (old and new anchor); plan.refusal: the mode cannot run
  // What the modes decided beside the text moves (empty without them):
  TTablePlan table;           // --table: the grid, its refusal; its moves are plan.moves
  std::vector<TNote> notes;   // --keep-notes: every text in one note
  TLinePlan lines;            // --with-lines: the line moves and the lines left because they are shared
  std::vector<TLoss> losses;  // --with-lines: what the answer would not give back (plan.refusal WouldLose)
  std::string fileBytes;      // --with-lines: the file as read, for the check of the losses
  TJwwOmitted omitted;        // what the answer will leave out (the host removes those entities)
  size_t replaced = 0;        // characters the answer's encoding cannot hold (written as "?" or U+FFFD)
  bool outOfMemory = false;   // memory ran out after the read: nothing below the read is known

  // Commit can write an answer: the read counts and the mode can run. The
  // refusals are the front end's to weigh (the command line's --force).
  bool Committable() const noexcept;
  bool Refuses(TFileRefusal r) const noexcept;
};

// Reads source into a fresh store and prepares the job. Changes no file.
// Never throws: memory running out is told in read.status (during the read)
// or in outOfMemory (after it).
TPrepared Prepare(const TJobSource& source, const TJobRequest& request);

// Plans prepared.request again on the store as read (the window, when its
// choice changes before OK). Only after a read that counts.
void Replan(TPrepared& prepared);

// Told before the texts move and before the answer is saved (the window
// shows it in its status line).
enum class TJobStage { kMoving, kSaving };
using TJobProgress = std::function<void(TJobStage stage)>;

// How a commit ended.
struct TJobResult {
  bool ran = false;          // Committable: the plan was applied and emitted
  bool outOfMemory = false;  // memory ran out while moving or emitting; nothing was written
  bool saved = false;        // the answer is where the target says
  int32_t textsLeftInPlace = 0;
  TJwwOmitted omitted;  // what the answer's emission left out
  TJwwSaveResult save;  // the save's own result
};

// Applies prepared.plan (the table's, or the line's with the notes' lines
// following, and the lines' moves) to its store, emits the answer
// (EmitAnswer) and saves it to target. A prepared value that is not Committable writes
// nothing. The moves are released once applied (they would otherwise sit
// beside the answer being made). Never throws.
TJobResult Commit(TPrepared& prepared, const TJobTarget& target, const TJobProgress& progress = {});

// The answer the host reads back: "hd" (the selection is replaced by what
// follows), then every stored entity in file order with its own attributes.
void EmitAnswer(TJGdata& g);
