// Table: lines up a loose table of texts, row by row and column by column.
//
// Everything is worked out in the drawing's axis system, the drawing turned
// by the negative axis angle (RotPoint about the origin, as the engine turns).
//
// Which texts. A text takes part when it is written along the turned x axis:
// its direction's angle differs from the axis angle by at most
// kTableSameAngle degrees (a text without a written vector has the drawing's
// x direction). Every other text, and one whose start or drawn length is not
// finite, is left alone and listed with the reason.
//
// Rows. The texts are taken from the top down (by the turned y of their
// start, the baseline; ties in file order). A row begins with its topmost
// text, and the next text belongs to it while the row's top baseline minus
// the text's baseline is <= the tolerance; the first that is further away
// begins the next row. So any two texts of a row are within the tolerance of
// each other. The tolerance is the one given, or half the smallest height
// (mh) among the texts that take part (0 when that is below 0). Rows are
// numbered from 0 at the top.
//
// Columns. A text's x range runs from its start to its start plus its drawn
// length (DrawnTextLength with mw and md), in the turned x. Two texts of
// different rows whose ranges overlap (each begins before the other ends;
// touching ranges do not overlap) are in one column, and so is every text
// linked to them by such overlaps, chained. Columns are numbered from 0 at the
// left, by the smallest start among their texts (ties: the column holding
// the text first in file order).
//
// Moves, in the turned axes:
// - a row's baseline is that of its leftmost text (the smallest turned start
//   x; ties in file order); with even rows the top and the bottom row keep
//   theirs and the others get baselines equally spaced between them, as the
//   engine spreads evenly (top + (bottom - top) * (k / (rows - 1)));
// - a column's anchor is numberAnchor when every text of it is a number
//   (IsNumberText, app/Decimal.h), else textAnchor; the anchor of a text is
//   the engine's (AnchorOf), turned;
// - a column's line is the smallest turned x among its anchors; when point 1
//   is used (the option, and the file gave the point), the column whose line
//   is nearest to the turned point 1's x (ties: the left one) gets exactly
//   that x, and every other line moves by the same amount (point 1's x minus
//   the nearest line's old x);
// - each text's anchor goes to the column's line, and as far above the
//   row's baseline as it was above its own baseline (0 for the start and the
//   decimal point); that place, turned back by the axis angle, is the move's
//   "to", as the engine turns its lines back. A text whose anchor is on its
//   line and whose baseline is its row's does not move and is not listed;
//   with the axis angle 0 a coordinate that does not move stays bit for bit.
// - ApplyTable moves the start as the engine's ApplyAlignment does: in a
//   column on the start anchor the start becomes "to", in any other it moves
//   by to - from.
//
// Refusals (no moves then; the grid is given as far as it was found), in the
// order they are checked:
// - a tolerance that is not a finite number >= 0 (no grid);
// - two texts of one row in one column (a text spanning columns, such as a
//   heading over two);
// - two successive rows whose baselines after the move are within the
//   tolerance of each other: the rows would be found as one;
// - two columns whose spans (from the smallest start to the greatest end of
//   their texts after the move, turned x) overlap: a text would move into
//   another column. Columns apart keep their order, so no text is reordered.
// A single row or a single column is a table too; no text taking part is no
// table and moves nothing, without a refusal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/Align.h"
#include "app/TextMove.h"
#include "tsurane/exchange/JwwGaibu.h"

// How far (in degrees) a text's direction may be from the axis angle and
// still be written along the turned x axis: the written vector holds 15
// significant digits, so a text drawn along the axes is off by far less.
inline constexpr double kTableSameAngle = 1e-6;

struct TTableOptions {
  std::optional<double> tolerance;                    // rows: in drawing units; else half the smallest height
  TAlignAnchor textAnchor = TAlignAnchor::Start;      // a column not all numbers
  TAlignAnchor numberAnchor = TAlignAnchor::Decimal;  // a column of numbers
  bool evenRows = false;                              // the rows at an even pitch
  bool usePoint1 = true;                              // point 1, when the file gave it, places the nearest column
};

enum class TTableRefusal {
  None,
  BadTolerance,      // the tolerance given is not a finite number >= 0
  SpanningText,      // first and second: two texts of one row in one column
  RowsWouldMeet,     // first and second: two successive rows within the tolerance after the move
  ColumnsWouldMeet,  // first and second: two columns whose spans would overlap after the move
};

enum class TTableLeftReason {
  OtherAngle,  // not written along the turned x axis
  NotFinite,   // its start, drawn length, anchor or new place is not finite
};

struct TTableLeft {
  size_t text = 0;  // index into TJGdata::Texts()
  TTableLeftReason why = TTableLeftReason::OtherAngle;
};

// A text of the table and its place in the grid.
struct TTableCell {
  size_t text = 0;  // index into TJGdata::Texts()
  size_t row = 0;
  size_t column = 0;
};

struct TTableRow {
  size_t leftmost = 0;    // the text whose baseline the row takes (index into Texts())
  double baseline = 0.0;  // the row's baseline after the move, turned y
};

struct TTableColumn {
  TAlignAnchor anchor = TAlignAnchor::Start;  // the anchor the column is aligned on
  bool numbers = false;                       // every text of it is a number
  double line = 0.0;                          // the column's line after the move, turned x
  double left = 0.0, right = 0.0;             // its span after the move, turned x (0 when not worked out)
};

struct TTablePlan {
  TTableRefusal refusal = TTableRefusal::None;
  size_t first = 0, second = 0;       // what the refusal is about: texts, rows or columns
  double tolerance = 0.0;             // the row tolerance used
  double jikukaku = 0.0;              // the axis angle the grid is turned by
  bool placedByPoint1 = false;        // point 1 placed the nearest column
  std::vector<TTableRow> rows;        // from the top
  std::vector<TTableColumn> columns;  // from the left
  std::vector<TTableCell> cells;      // every text of the table, in file order
  std::vector<TTableLeft> left;       // every text left alone, in file order
  std::vector<TTextMove> moves;       // every text whose anchor moves, in file order; empty when refused
};

// The table on g under options. Changes nothing.
TTablePlan PlanTable(const TJGdata& g, const TTableOptions& options);

// Moves the texts as plan says, coordinate by coordinate where "to" and
// "from" differ: in a column on the start anchor the start becomes "to",
// else it moves by to - from.
void ApplyTable(TJGdata& g, const TTablePlan& plan);

// Why a table is refused, in one English line for the command line.
std::string TableRefusalText(const TTablePlan& plan);
