#include "app/Job.h"

#include <algorithm>

void EmitAnswer(TJGdata& g) {
  g.SendMem(u"hd");
  g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
}

namespace {

std::vector<TFileRefusal> RefusalsOf(const TJGdata& g, const TJwwReadResult& r) {
  std::vector<TFileRefusal> refusals;
  if (r.beganWithHd) {
    refusals.push_back(TFileRefusal::kAnswered);
  } else if (!r.beganWithHq) {
    refusals.push_back(TFileRefusal::kNotFromHost);
  }
  if (g.IPoints.size() <= 1 || !g.IPoints[1].flg) refusals.push_back(TFileRefusal::kNoPoint1);
  if (r.status == TJwwReadStatus::EndedAtNul) refusals.push_back(TFileRefusal::kEndedAtNul);
  if (r.hadInvalid) refusals.push_back(TFileRefusal::kInvalidBytes);
  return refusals;
}

// The characters that the answer's encoding cannot hold. Moving changes
// numbers only, never a string, so the store as read tells. There can be
// some only in an answer in the ANSI code page from a UTF-16 file or from
// bytes that did not decode: a UTF-8 file's answer is UTF-8 again, an ANSI
// file's characters all round-trip. Only then is the answer made once in
// memory to count them, and thrown away.
size_t ReplacedInAnswer(TJGdata& g, const TJwwReadResult& r) {
  const bool utf16 = r.encoding == TJwwEncoding::Utf16LE || r.encoding == TJwwEncoding::Utf16BE;
  if (g.MojiCode || (!r.hadInvalid && !utf16)) return 0;
  size_t replaced = 0;
  try {
    EmitAnswer(g);
    std::string bytes;
    if (g.SaveTempBytes(bytes)) replaced = g.LastSave().replaced;
  } catch (...) {
    // memory: nothing to tell; the store is made ready for Commit below all the same
  }
  g.StopJwwGaibu();
  g.S_Init();
  return replaced;
}

bool Save(TJGdata& g, const TJobTarget& target) {
  switch (target.kind) {
    case TJobTarget::TKind::kHostFile:
      return g.SaveTempFile(target.path, target.options);
    case TJobTarget::TKind::kFile:
      return g.SaveTempFileKeepingOld(target.path, target.options);
    case TJobTarget::TKind::kBytes:
      return target.bytes != nullptr && g.SaveTempBytes(*target.bytes);
  }
  return false;
}

}  // namespace

bool TPrepared::Committable() const noexcept {
  return store != nullptr && !outOfMemory && read.countsAsRead() && plan.refusal == TAlignRefusal::None;
}

bool TPrepared::Refuses(TFileRefusal r) const noexcept {
  return std::find(refusals.begin(), refusals.end(), r) != refusals.end();
}

TPrepared Prepare(const TJobSource& source, const TJobRequest& request) {
  TPrepared p;
  try {
    p.request = request;
    p.store = std::make_unique<TJGdata>();
  } catch (...) {
    p.read.status = TJwwReadStatus::OutOfMemory;
    return p;
  }
  TJGdata& g = *p.store;
  g.StopEmission = request.stopEmission;
  try {
    p.read = source.bytes != nullptr ? g.ReadTempBytes(*source.bytes) : g.ReadTempFile(source.path);
    g.S_Init();
  } catch (...) {
    p.read.status = TJwwReadStatus::OutOfMemory;
    return p;
  }
  if (!p.read.countsAsRead()) return p;
  try {
    p.refusals = RefusalsOf(g, p.read);
    p.plan = PlanAlignment(g, request.choice, request.mode);
    p.omitted = g.OmittedByEmission();
    if (request.countReplaced) p.replaced = ReplacedInAnswer(g, p.read);
  } catch (...) {
    // The store as read stays for the front end to tell; nothing is planned.
    p.outOfMemory = true;
    p.plan = TAlignPlan{};
    g.StopJwwGaibu();
    g.S_Init();
  }
  return p;
}

TJobResult Commit(TPrepared& prepared, const TJobTarget& target, const TJobProgress& progress) {
  TJobResult result;
  if (!prepared.Committable()) return result;
  TJGdata& g = *prepared.store;
  result.ran = true;
  try {
    if (progress) progress(TJobStage::kMoving);
    ApplyAlignment(g, prepared.plan);
    result.textsLeftInPlace = prepared.plan.leftInPlace;
    std::vector<TTextMove>().swap(prepared.plan.moves);
    EmitAnswer(g);
    result.omitted = g.Omitted();
    if (progress) progress(TJobStage::kSaving);
    result.saved = Save(g, target);
    result.save = g.LastSave();
  } catch (...) {
    // Only memory can run out, and the save itself never throws: before the
    // save the target is untouched.
    result.outOfMemory = !result.saved;
  }
  return result;
}
