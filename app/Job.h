// The tool's job, one for both front ends (the window and tsurane-cli):
// read the exchange file, let the front end decide, move the texts, emit the
// answer, save it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tsurane/exchange/JwwGaibu.h"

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
};

// The steps a front end gives the job.
struct TJobSteps {
  // Asked after the read, with its result: true goes on, false ends the job
  // with nothing written. Empty: go on only after a complete read.
  std::function<bool(const TJGdata& g, const TJwwReadResult& read)> policy;
  // The moving step (MoveTexts with the front end's choice); returns the
  // number of texts it left in place. Empty: nothing moves.
  std::function<int32_t(TJGdata& g)> move;
  // Told before the texts move and before the answer is saved (the window
  // shows it in its status label). May be empty.
  enum class TStage { kMoving, kSaving };
  std::function<void(TStage stage)> progress;
};

// How the job ended.
struct TJobResult {
  bool went = false;         // the policy let it go on
  bool outOfMemory = false;  // memory ran out while moving or emitting; nothing was written
  bool saved = false;        // the answer is where the target says
  int32_t textsLeftInPlace = 0;
  TJwwOmitted omitted;  // what the answer's emission left out (the host removes those entities)
  TJwwSaveResult save;  // the save's own result
};

// The read: g (a fresh store) is filled from source and its writer reset
// (S_Init), ready for FinishJob. The result is also g.LastRead().
const TJwwReadResult& ReadExchange(TJGdata& g, const TJobSource& source);

// The rest of the job on g, read by ReadExchange: the policy, the moving
// step, the answer's emission (EmitAnswer), the save to target. Never throws.
TJobResult FinishJob(TJGdata& g, const TJobSteps& steps, const TJobTarget& target);

// The whole job on a fresh store: ReadExchange, then FinishJob.
TJobResult RunJob(TJGdata& g, const TJobSource& source, const TJobSteps& steps, const TJobTarget& target);

// The answer the host reads back: "hd" (the selection is replaced by what
// follows), then every stored entity in file order with its own attributes.
void EmitAnswer(TJGdata& g);
