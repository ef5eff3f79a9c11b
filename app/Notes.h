// Notes: texts that read as one note of several lines, and how a note moves
// as one block in every mode.
//
// A note is a run of texts, successive in file order (other entities between
// them do not matter, another text does), that:
// - have the same text kind (cn), the same sizes (mw, mh, md, compared with
//   ==) and the same direction (the unit vectors of TextDirection differ by
//   at most 1e-9 in each part);
// - start on one line across the lines: in the first line's turned axes
//   (along its direction, and across it, turned by +90 degrees), every start
//   lies within mh / 20 along of the first line's start;
// - step down one line pitch at a time: the first pitch p (first line's
//   across minus the second's) satisfies mh <= p <= 2.5 * mh, and every later
//   pitch differs from p by at most mh / 20.
// The first line is the top one. A text that fits none of this is a note of
// one line. The notes are found greedily in file order: a note grows while the
// next text fits it, else the next text begins a note of its own. Texts whose
// height mh is not finite or not above 0 are single texts.
//
// A note moves as one unit: the engine places its first line as it would
// place a text (PlanAlignment on the first lines only: the reference, the
// order along the line and the spacing see one unit per note), and every
// other line of the note then moves by the first line's displacement:
//   d = (to.x - from.x, to.y - from.y) of the first line's move,
//   the other line's new anchor = its anchor + d, per coordinate,
// so it moves as every text moves, by its anchor's displacement
// (MovedCoordinate): a coordinate of d that is 0 leaves that coordinate of
// the line bit for bit. A line is listed as moving when its new anchor
// differs from the old by value (==), as the engine lists its texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/Align.h"
#include "tsurane/exchange/JwwGaibu.h"

// One note: the texts first .. first + lines - 1 of TJGdata::Texts().
struct TNote {
  size_t first = 0;    // index of its first (top) line
  size_t lines = 1;    // its number of lines, 1 for a single text
  double pitch = 0.0;  // the first pitch (0 for a single text)
};

// Every text of the store in exactly one note, the notes in file order.
// What the listing shows: one row per note, with its line count.
std::vector<TNote> FindNotes(const TJGdata& g);

// The index of the first line of each note, in file order: the texts the
// engine places.
std::vector<size_t> NoteLeads(const std::vector<TNote>& notes);

// Adds to plan (made on the notes' first lines) the moves of every other line
// of each note whose first line moves, as the rule above gives them, and
// keeps plan.moves in file order. A line whose new anchor or start would not
// be finite stays and is counted in plan.leftInPlace.
void FollowNotes(const TJGdata& g, const std::vector<TNote>& notes, TAlignPlan& plan);

// The moves of mode on g with notes kept whole: PlanAlignment on the notes'
// first lines, then FollowNotes.
TAlignPlan PlanAlignmentOfNotes(const TJGdata& g, int32_t choice, const TAlignMode& mode,
                                const std::vector<TNote>& notes);
