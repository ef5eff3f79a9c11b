#include "app/Job.h"

const TJwwReadResult& ReadExchange(TJGdata& g, const TJobSource& source) {
  const TJwwReadResult& read = source.bytes != nullptr ? g.ReadTempBytes(*source.bytes) : g.ReadTempFile(source.path);
  g.S_Init();
  return read;
}

void EmitAnswer(TJGdata& g) {
  g.SendMem(u"hd");
  g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
}

namespace {

bool Save(TJGdata& g, const TJobTarget& target) {
  switch (target.kind) {
    case TJobTarget::TKind::kHostFile:
      return g.SaveTempFile(target.path);
    case TJobTarget::TKind::kFile:
      return g.SaveTempFileKeepingOld(target.path);
    case TJobTarget::TKind::kBytes:
      return target.bytes != nullptr && g.SaveTempBytes(*target.bytes);
  }
  return false;
}

}  // namespace

TJobResult FinishJob(TJGdata& g, const TJobSteps& steps, const TJobTarget& target) {
  TJobResult result;
  try {
    result.went = steps.policy ? steps.policy(g, g.LastRead()) : g.LastRead().complete();
    if (!result.went) return result;
    if (steps.progress) steps.progress(TJobSteps::TStage::kMoving);
    if (steps.move) result.textsLeftInPlace = steps.move(g);
    EmitAnswer(g);
    result.omitted = g.Omitted();
    if (steps.progress) steps.progress(TJobSteps::TStage::kSaving);
    result.saved = Save(g, target);
    result.save = g.LastSave();
  } catch (...) {
    // Only memory can run out, and the save itself never throws: before the
    // save the target is untouched.
    result.outOfMemory = !result.saved;
  }
  return result;
}

TJobResult RunJob(TJGdata& g, const TJobSource& source, const TJobSteps& steps, const TJobTarget& target) {
  ReadExchange(g, source);
  return FinishJob(g, steps, target);
}
