// Notes: finding them, and moving each as one unit.
#include "app/Notes.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "tsurane/exchange/TextGeometry.h"

namespace {

// How far the starts of a note's lines, and its pitches, may stray, as a
// part of the text height: a twentieth of a character is invisible at the
// drawing's scale and still tells a note from texts placed apart.
constexpr double kNoteSlack = 1.0 / 20.0;
// The pitch of a note, in text heights: no closer than touching lines, no
// wider than one and a half empty lines between them.
constexpr double kPitchLeast = 1.0;
constexpr double kPitchMost = 2.5;
// Two directions are the same when their unit vectors differ by at most this
// in each part (the host writes them with 15 digits).
constexpr double kSameDirection = 1e-9;

bool Finite(TTextPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A point in the turned axes of a note's first line: along its direction
// and across it (the side a turn by +90 degrees reaches), from its start.
struct TTurned {
  double along;
  double across;
};

TTurned TurnedFrom(const TJwwEntText& first, const TJwwEntText& t) {
  const TTextDirection u = TextDirection(first);
  const double dx = t.x1 - first.x1, dy = t.y1 - first.y1;
  return {dx * u.ux + dy * u.uy, dy * u.ux - dx * u.uy};
}

bool SameLook(const TJwwEntText& a, const TJwwEntText& b) {
  const TTextDirection da = TextDirection(a), db = TextDirection(b);
  return a.cn == b.cn && a.mw == b.mw && a.mh == b.mh && a.md == b.md && std::fabs(da.ux - db.ux) <= kSameDirection &&
         std::fabs(da.uy - db.uy) <= kSameDirection;
}

// Whether text k continues the note of the texts first .. k - 1.
bool Continues(std::span<const TJwwEntText> texts, size_t first, size_t k, double& pitch) {
  const TJwwEntText& a = texts[first];
  const double h = a.mh;
  if (!std::isfinite(h) || !(h > 0.0) || !SameLook(a, texts[k])) return false;
  const TTurned here = TurnedFrom(a, texts[k]);
  const TTurned above = TurnedFrom(a, texts[k - 1]);
  if (!(std::fabs(here.along) <= h * kNoteSlack)) return false;
  const double p = above.across - here.across;
  if (k == first + 1) {
    if (!(p >= h * kPitchLeast && p <= h * kPitchMost)) return false;
    pitch = p;
    return true;
  }
  return std::fabs(p - pitch) <= h * kNoteSlack;
}

}  // namespace

std::vector<TNote> FindNotes(const TJGdata& g) {
  const auto texts = g.Texts();
  std::vector<TNote> notes;
  for (size_t i = 0; i < texts.size();) {
    TNote note{i, 1, 0.0};
    while (i + note.lines < texts.size() && Continues(texts, i, i + note.lines, note.pitch)) ++note.lines;
    if (note.lines == 1) note.pitch = 0.0;
    notes.push_back(note);
    i += note.lines;
  }
  return notes;
}

std::vector<size_t> NoteLeads(const std::vector<TNote>& notes) {
  std::vector<size_t> leads;
  leads.reserve(notes.size());
  for (const TNote& n : notes) leads.push_back(n.first);
  return leads;
}

void FollowNotes(const TJGdata& g, const std::vector<TNote>& notes, TAlignPlan& plan) {
  const auto texts = g.Texts();
  const std::vector<TTextMove> leads = plan.moves;
  auto leadMove = [&](size_t text) -> const TTextMove* {
    const auto at =
        std::lower_bound(leads.begin(), leads.end(), text, [](const TTextMove& m, size_t t) { return m.text < t; });
    return at != leads.end() && at->text == text ? &*at : nullptr;
  };
  for (const TNote& note : notes) {
    if (note.lines < 2 || note.first + note.lines > texts.size()) continue;
    const TTextMove* lead = leadMove(note.first);
    if (lead == nullptr) continue;
    const double dx = lead->toX - lead->fromX, dy = lead->toY - lead->fromY;
    for (size_t j = note.first + 1; j < note.first + note.lines; ++j) {
      const TTextPoint from = AnchorOf(texts[j], plan.anchor);
      const TTextPoint to{from.x + dx, from.y + dy};
      const TTextPoint start = TextStart(texts[j]);
      const TTextPoint newStart{MovedCoordinate(start.x, from.x, to.x, plan.anchor),
                                MovedCoordinate(start.y, from.y, to.y, plan.anchor)};
      if (!Finite(to) || !Finite(newStart)) {
        ++plan.leftInPlace;
        continue;
      }
      // Compared by value, as the engine compares its moves.
      if (to.x == from.x && to.y == from.y) continue;
      plan.moves.push_back(TTextMove{j, from.x, from.y, to.x, to.y});
    }
  }
  std::stable_sort(plan.moves.begin(), plan.moves.end(),
                   [](const TTextMove& a, const TTextMove& b) { return a.text < b.text; });
}

TAlignPlan PlanAlignmentOfNotes(const TJGdata& g, int32_t choice, const TAlignMode& mode,
                                const std::vector<TNote>& notes) {
  TAlignPlan plan = PlanAlignment(g, choice, mode, NoteLeads(notes));
  FollowNotes(g, notes, plan);
  return plan;
}
