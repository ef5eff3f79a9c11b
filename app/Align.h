// Align: the alignment engine. It decides where every text of the store goes
// (the moves), and moves the texts; the window and the command line use the
// same engine, and a dry run or a preview shows the same moves before any
// text is moved.
//
// The line. With the axes direction, the line runs through the reference
// along the drawing's axis system turned by the axis angle: with choice 0
// ("水平揃え") along its y axis (every anchor gets the reference's x in that
// system), with any other choice along its x axis. With the points direction
// the line has the direction from indicated point 1 to point 2 and the
// choice does not matter. Every anchor moves perpendicular onto the line.
//
// The reference is indicated point 1 (the origin when the file gave none), or
// the text whose anchor is nearest to point 1 (ties: the first in file
// order); that text does not move and the line runs through its anchor.
//
// Spacing runs along the line, on the texts ordered by their anchors'
// positions along it (ties in file order):
// - even: the first and the last keep their positions, the others get equally
//   spaced ones between them; with the points direction the texts spread
//   from the foot of point 1 to the foot of point 2 instead (a single text
//   only moves onto the line);
// - a fixed step: the start text (the reference text, or else the text
//   nearest to point 1) keeps its position, and each text further along is
//   one step from its neighbour on the start text's side, in the same order;
//   a step given per height is that factor times the height (mh) of the text
//   being placed.
// With even spacing and the nearest-text reference, the reference text fixes
// the line and keeps its place along it only when it is the first or last.
//
// Moves. A text moves whole: its start point moves by its anchor's
// displacement; the direction vector, sizes and string stay. A text whose
// anchor or start on the line would not be finite stays where it is and is
// counted.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/TextMove.h"
#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/exchange/TextGeometry.h"

// Which point of a text lands on the line (the text geometry's start, centre
// or end, or the point just before its decimal separator, app/Decimal.h).
enum class TAlignAnchor { Start, Centre, End, Decimal };

// What the line runs through.
enum class TAlignReference { Point1, NearestText };

// How the texts are spread along the line.
enum class TAlignSpacing { None, Even, Step };

// Which way the line runs.
enum class TAlignDirection { Axes, Points12 };

// One way of aligning. The default is the tool's own: start points onto
// point 1 along the axis system, no spacing.
struct TAlignMode {
  TAlignAnchor anchor = TAlignAnchor::Start;
  TAlignReference reference = TAlignReference::Point1;
  TAlignSpacing spacing = TAlignSpacing::None;
  double step = 0.0;           // TAlignSpacing::Step: the step in drawing units, or a factor of the height
  bool stepPerHeight = false;  // step is a factor of each text's height
  TAlignDirection direction = TAlignDirection::Axes;
  // The table (app/Table.h) instead of the line: rows onto their baselines,
  // columns onto their anchors; even spacing evens the rows' pitch.
  bool table = false;
  bool haveTolerance = false;  // the rows' tolerance was given (drawing units)
  double tolerance = 0.0;
  bool keepNotes = false;  // a note of several lines moves as one (app/Notes.h)
  bool withLines = false;  // the lines that belong to a moved text move with it (app/Lines.h)

  bool IsDefault() const noexcept;
};

// Why a mode cannot run on a store.
enum class TAlignRefusal {
  None,
  NoPoint2,        // the points direction, and the file gave no indicated point 2
  Point2AtPoint1,  // the points direction, and point 2 is point 1 (or not finite): no line
  Table,           // the table would move a text into another row or column (why: TAlignPlan::why)
  WouldLose,       // with the lines: the answer would not give back every record (why: TAlignPlan::why)
};

// The moves a mode gives on a store, before anything moves.
struct TAlignPlan {
  TAlignAnchor anchor = TAlignAnchor::Start;    // the anchor the moves are of
  TAlignRefusal refusal = TAlignRefusal::None;  // when not None, moves is empty
  std::vector<TTextMove> moves;                 // every text whose anchor changes, in file order
  int32_t leftInPlace = 0;                      // texts that stay because their place would not be finite
  bool hasReferenceText = false;                // the nearest-text reference found a text
  size_t referenceText = 0;                     // and this is its index in Texts()
  std::vector<std::string> why;                 // Table, WouldLose: what is at fault, one English line each
};

// The anchor of text t under anchor a.
TTextPoint AnchorOf(const TJwwEntText& t, TAlignAnchor a) noexcept;

// The moves of mode on g with the window's choice (0 "水平揃え", any other
// value "垂直揃え"). Changes nothing. With the default mode the arithmetic is
// the tool's own, operation for operation: each start point turned by the
// negative axis angle, one coordinate replaced by that of the turned point 1,
// and turned back.
TAlignPlan PlanAlignment(const TJGdata& g, int32_t choice, const TAlignMode& mode);

// The same on the texts placed only (indices into Texts(), in file order):
// the reference, the order along the line and the spacing see those texts
// alone, and only they get moves. The form above places every text; notes
// (Notes.h) place the first line of each note.
TAlignPlan PlanAlignment(const TJGdata& g, int32_t choice, const TAlignMode& mode, std::span<const size_t> placed);

// One coordinate of a start point whose anchor moves from `from` to `to`:
// the start moves by the anchor's displacement (with the start anchor it is
// the new anchor itself), and a coordinate whose anchor does not move keeps
// its bits.
double MovedCoordinate(double start, double from, double to, TAlignAnchor anchor) noexcept;

// Moves the texts as plan says: with the start anchor the start point becomes
// the move's "to" exactly; with another anchor it moves by to - from.
void ApplyAlignment(TJGdata& g, const TAlignPlan& plan);

// Whether mode can run on g (PlanAlignment refuses with the same reason).
TAlignRefusal AlignRefusalOf(const TJGdata& g, const TAlignMode& mode);
