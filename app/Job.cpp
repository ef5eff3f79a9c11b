#include "app/Job.h"

#include <algorithm>

#include "tsurane/platform/Platform.h"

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

TTableOptions TableOptionsOf(const TAlignMode& mode) {
  TTableOptions o;
  if (mode.haveTolerance) o.tolerance = mode.tolerance;
  o.textAnchor = mode.anchor;
  o.evenRows = mode.spacing == TAlignSpacing::Even;
  return o;
}

// The moves of the texts, and then of their lines, as the plan says.
void ApplyPlan(TJGdata& g, const TPrepared& p) {
  if (p.request.mode.table) {
    ApplyTable(g, p.table);
  } else {
    ApplyAlignment(g, p.plan);
  }
  ApplyLines(g, p.lines);
}

// The plan of the texts, in the mode asked for.
void PlanTexts(TPrepared& p) {
  const TJGdata& g = *p.store;
  const TAlignMode& mode = p.request.mode;
  if (!mode.table) {
    if (mode.keepNotes) {
      p.notes = FindNotes(g);
      p.plan = PlanAlignmentOfNotes(g, p.request.choice, mode, p.notes);
    } else {
      p.plan = PlanAlignment(g, p.request.choice, mode);
    }
    return;
  }
  p.table = PlanTable(g, TableOptionsOf(mode));
  p.plan = TAlignPlan{};
  p.plan.anchor = mode.anchor;
  for (const TTableLeft& l : p.table.left) {
    if (l.why == TTableLeftReason::NotFinite) ++p.plan.leftInPlace;
  }
  if (p.table.refusal != TTableRefusal::None) {
    p.plan.refusal = TAlignRefusal::Table;
    p.plan.why.push_back(TableRefusalText(p.table));
    return;
  }
  p.plan.moves = p.table.moves;
}

// With the lines: their moves, and whether the answer would give back every
// record. The check sees the store as it will be written, on a copy with the
// plan applied, so that the prepared store stays as read.
void PlanLinesAndLosses(TPrepared& p) {
  if (!p.request.mode.withLines || p.plan.refusal != TAlignRefusal::None) return;
  p.lines = PlanLines(*p.store, p.plan.moves);
  TJGdata planned(*p.store);
  ApplyPlan(planned, p);
  p.losses = FindLosses(p.fileBytes, planned);
  if (p.losses.empty()) return;
  p.plan.refusal = TAlignRefusal::WouldLose;
  for (const TLoss& loss : p.losses) p.plan.why.push_back(LossText(loss));
  p.plan.moves.clear();
  p.lines = TLinePlan{};
}

void PlanAll(TPrepared& p) {
  p.table = TTablePlan{};
  p.notes.clear();
  p.lines = TLinePlan{};
  p.losses.clear();
  PlanTexts(p);
  PlanLinesAndLosses(p);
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
    // With the lines, the check of the losses compares the answer with the
    // file's own records: the bytes are read once and the store from them.
    const bool keepBytes = request.mode.withLines;
    if (source.bytes != nullptr) {
      p.read = g.ReadTempBytes(*source.bytes);
      if (keepBytes) p.fileBytes = *source.bytes;
    } else if (keepBytes && platform::ReadFileBytes(source.path, p.fileBytes)) {
      p.read = g.ReadTempBytes(p.fileBytes);
    } else {
      p.read = g.ReadTempFile(source.path);
      // It could be read now and not a moment ago: without its bytes nothing is checked.
      if (keepBytes && p.read.countsAsRead()) p.read.status = TJwwReadStatus::Unreadable;
    }
    g.S_Init();
  } catch (...) {
    p.read.status = TJwwReadStatus::OutOfMemory;
    return p;
  }
  if (!p.read.countsAsRead()) return p;
  try {
    p.refusals = RefusalsOf(g, p.read);
    PlanAll(p);
    p.omitted = g.OmittedByEmission();
    if (request.countReplaced) p.replaced = ReplacedInAnswer(g, p.read);
  } catch (...) {
    // The store as read stays for the front end to tell; nothing is planned.
    p.outOfMemory = true;
    p.plan = TAlignPlan{};
    p.table = TTablePlan{};
    p.lines = TLinePlan{};
    g.StopJwwGaibu();
    g.S_Init();
  }
  return p;
}

void Replan(TPrepared& p) {
  if (p.store == nullptr || !p.read.countsAsRead() || p.outOfMemory) return;
  try {
    PlanAll(p);
  } catch (...) {
    p.outOfMemory = true;
    p.plan = TAlignPlan{};
  }
}

TJobResult Commit(TPrepared& prepared, const TJobTarget& target, const TJobProgress& progress) {
  TJobResult result;
  if (!prepared.Committable()) return result;
  TJGdata& g = *prepared.store;
  result.ran = true;
  try {
    if (progress) progress(TJobStage::kMoving);
    ApplyPlan(g, prepared);
    result.textsLeftInPlace = prepared.plan.leftInPlace;
    std::vector<TTextMove>().swap(prepared.plan.moves);
    std::vector<TTextMove>().swap(prepared.table.moves);
    std::vector<TLineMove>().swap(prepared.lines.moves);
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
