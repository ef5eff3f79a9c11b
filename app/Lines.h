// Lines: the lines that belong to a text move with it, and the check that an
// answer replacing the whole selection loses nothing.
//
// ---- Which lines belong to a text --------------------------------------------
// Everything is measured in the text's turned axes: from its start, along
// its direction (TextDirection) and across it (turned by +90 degrees), with
// its box by the host's length rule: 0 <= along <= L and 0 <= across <= h,
// where L = DrawnTextLength(st, mw, md) (whatever the written vector's
// length), h = mh and w = mw is the character width. "Level" means that the
// two ends of the line lie at across values that differ by at most h / 100,
// "upright" that their along values do; h / 100 is also how near two ends
// must be to count as one corner. Texts whose L, h or w is not finite, or
// whose h is not above 0, have no lines.
//
// A line (kind 1; polyline members too) belongs to a moved text when, tried
// in this order:
// 1. Frame: it is one of four lines that close a rectangle around the box
//    within one text height: a level bottom at -h <= across <= 0, a level top
//    at h <= across <= 2h, an upright left at -h <= along <= 0 and an upright
//    right at L <= along <= L + h (both ends of each side in its range), each
//    side running from corner to corner of the other three.
// 2. Underline: it is level, both ends at -h/2 <= across <= 0 and at
//    -w <= along <= L + w. Overline: the same with h <= across <= 1.5h.
// 3. Leader: exactly one end lies within h/2 of the box (its distance to the
//    box, 0 inside it, squared and compared with (h/2)^2, <=).
// The first rule that holds decides. A frame side, an underline or an
// overline moves with the text: each end moves by the text's displacement
// d = (to.x - from.x, to.y - from.y) of its move, per coordinate. A leader
// keeps its far end bit for bit and moves its near end by d.
//
// A line that belongs to two or more moved texts moves with them only when
// each of them claims it whole (no leader) and they all move by the same d
// (bit for bit): a note's lines, which move together, keep the underlines
// between them. Otherwise it stays and is listed, with those texts. Every
// other line, and every other entity, stays as it was, bit for bit.
//
// ---- Nothing lost ------------------------------------------------------------
// An answer that begins with "hd" replaces everything the host selected, so
// every record of the file must come back as the same entity. FindLosses
// lists every one that would not:
// - a line of the file the reader does not take (a keyword it does not know,
//   or one with a field count its table does not take), other than an empty
//   line, the header "hq" on the first line and a comment ("h#...");
// - an entity record with more fields than the reader reads (a text whose
//   string has no quote and so loses its words after the first, an arc, mark,
//   block insertion, solid or circular solid with fields beyond its own);
// - a line of four fields that the reader takes as a straight line although
//   its first field is no number (a keyword it does not know);
// - an entity the writer leaves out or writes as another one: each entity of
//   the store (as it will be written, after the moves) is written alone, as
//   the answer writes it (S_EntAll, the file's encoding), read back, and
//   compared with what it was, field by field over the fields that its records
//   carry. Integers and strings must be equal; a number is the same when the
//   writer writes both as the same text (FToStr: 15 significant digits, the
//   exchange file's own precision, so a coordinate given with more digits is
//   no loss). The kind must stay (a four-point solid written as a triangle is
//   not the same), and so must polyline membership (the answer's S_EntAll
//   writes a polyline's members as separate lines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/TextMove.h"
#include "tsurane/exchange/JwwGaibu.h"

// A text's turned axes and its box in them, by the host's length rule.
struct TTextAxes {
  double x0 = 0, y0 = 0;  // the start: the axes' origin
  double ux = 1, uy = 0;  // the direction, a unit vector
  double length = 0;      // L: DrawnTextLength(st, mw, md)
  double height = 0;      // h: mh
  double charWidth = 0;   // w: mw
};

TTextAxes TextAxesOf(const TJwwEntText& t) noexcept;

// Why a line moves with a text.
enum class TLineRole { Frame, Underline, Overline, Leader };

// One line's move.
struct TLineMove {
  size_t line = 0;  // index into TJGdata::Lines()
  size_t text = 0;  // the text it moves with (the first in file order, when several claim it)
  TLineRole role = TLineRole::Frame;
  bool firstEndMoves = true, secondEndMoves = true;  // a leader moves one end only
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;             // the line afterwards
};

// A line that stays because it belongs to moved texts that move differently
// (or one of which holds it as a leader).
struct TSharedLine {
  size_t line = 0;
  std::vector<size_t> texts;  // the moved texts it belongs to, in file order
};

struct TLinePlan {
  std::vector<TLineMove> moves;     // in file order of the lines
  std::vector<TSharedLine> shared;  // in file order of the lines
  int32_t leftInPlace = 0;          // lines whose new ends would not be finite: they stay
};

// The line moves that follow textMoves (the plan's moves, with their texts'
// anchors before and after) on g, whose texts have not moved yet. Changes
// nothing.
TLinePlan PlanLines(const TJGdata& g, const std::vector<TTextMove>& textMoves);

// Moves the lines as plan says: each line's ends become the move's.
void ApplyLines(TJGdata& g, const TLinePlan& plan);

// What would not come back.
enum class TLossKind {
  NotRead,       // a line the reader does not take
  ExtraFields,   // an entity record with fields the reader does not read
  ReadAsLine,    // a four-field line whose first field is no number, read as a straight line
  LeftOut,       // the writer writes nothing for the entity
  WrittenOther,  // the writer writes it as another kind of entity
  Changed,       // the entity comes back with another value
};

struct TLoss {
  TLossKind kind = TLossKind::NotRead;
  size_t fileLine = 0;     // NotRead, ExtraFields, ReadAsLine: the line's number in the file, from 1
  std::u16string text;     // and the line itself
  size_t entity = 0;       // the others: the entity's place in the file order (TJGdata::Order()), from 0
  int32_t entityKind = 0;  // its kind code (kKind...)
  std::string field;       // Changed: the first field that differs ("string", "start", "colour", ...)
};

// Every record of the file (bytes, as read into g) that the answer written
// from g would not give back, in file order: first the lines, then the
// entities. Empty when nothing is lost. g is only read; it is copied once
// for the writing, so the check needs the store's memory again (it throws
// std::bad_alloc when that runs out, like the answer's emission).
std::vector<TLoss> FindLosses(std::string_view bytes, const TJGdata& g);

// One English line for a loss, e.g. "line 7 (xy 1 2): a record the tool does
// not read" or "entity 3 (block insertion): the answer would leave it out".
std::string LossText(const TLoss& loss);
