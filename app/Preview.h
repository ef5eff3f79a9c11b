// Preview: what an alignment would do, shown before anything is written: a
// picture of the drawing with every moved text before and after (SVG 1.1),
// and the list of the moves as an aligned table or as tab-separated values.
//
// Every function here takes the store as it was read, before the moves: a
// moved text's new place is its stored place shifted by its move (the text
// moves whole, by the displacement of its anchor), so a dry run and a preview
// never change the store. All results are UTF-8.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/TextMove.h"
#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/platform/Platform.h"

// What the picture marks beside the entities: the indicated points the
// alignment uses and the drawing's axis angle.
struct TPreviewMarks {
  bool hasPoint1 = false;  // indicated point 1 was given
  double p1x = 0, p1y = 0;
  bool hasPoint2 = false;  // indicated point 2 was given
  double p2x = 0, p2y = 0;
  double axisAngle = 0;        // degrees, counter-clockwise (Jikukaku)
  bool alongPoints12 = false;  // the texts go onto the line through points 1 and 2: it is drawn too
  // The table's grid: each row's baseline and each column's line after the
  // move, as segments across the table (dashed).
  struct TSegment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  };
  std::vector<TSegment> grid;
  // The lines that move with their texts: Lines()[line] is drawn faint
  // where it was and solid where it goes.
  struct TLineMoved {
    size_t line = 0;
    TSegment to;
  };
  std::vector<TLineMoved> movedLines;
};

struct TPrepared;

// The marks of a prepared job: PreviewMarksOf its store, with the table's
// grid and the lines that move.
TPreviewMarks PreviewMarksOf(const TPrepared& p);

// What the modes decided beside the moves, for a person, after the moves'
// table: the row and column of every text of a table (and the texts it left
// alone), each note of several lines as one row with its line count, the
// lines that move with their texts and those left because two texts that
// move differently share them. Empty when the mode decided none of these.
std::string FormatPlanDetails(const TPrepared& p);

// The marks of a store as read: points 1 and 2 where the file gave them
// (their flg), and Jikukaku; alongPoints12 false.
TPreviewMarks PreviewMarksOf(const TJGdata& g);

// The picture, as a complete SVG 1.1 document.
//
// Drawn in file order: lines, circles, arcs (a part of an ellipse: radius cr
// along the tilt ka, cr * he across it; the arc runs counter-clockwise from
// the angle sa to ea, both measured from the tilt direction on the circle
// before it is flattened), points and marks as dots, dimensions (line and
// text), block insertions as a small square at their point, solids as
// outlines (circular solids as the sector from sa to da, ring solids between
// ri and cr), texts as their string from the start point along their
// direction, each character where the host draws it (its width mw or mw / 2
// and spacing md or md / 2 from the one before), in a thin box as TextBox
// gives it (TextGeometry.h: the extent the alignment uses). A moved
// text is drawn faint where it was and solid where it goes, with a thin arrow
// from the old anchor to the new one. Point 1 (and point 2) are marked, and
// the drawing's axes, turned by the axis angle, run through point 1 (through
// the origin when the file gave no point 1, as the alignment then uses it);
// with alongPoints12 and both points, so does the line through them.
//
// The drawing's y axis points up; the picture's viewBox is fitted to what is
// drawn with a margin, and every stroke width is a fixed share of the view's
// size, so lines stay visible at any drawing size. What has a coordinate or
// size that is not finite, or beyond 1e100, is left out of the picture; so
// is a move whose anchors or displacement lie beyond 1e100, and the picture
// then says in its top left corner how many moves it could not draw
// ("2 moves not drawn (beyond 1e100)"), so that it shows every move the
// listing lists or counts it. moves index Texts(); one that names no text is
// left out (as the listing leaves it out).
std::string PreviewSvg(const TJGdata& g, std::span<const TTextMove> moves, const TPreviewMarks& marks);

// The same document in three pieces, written one after another: the bulk
// (every entity) is held once, never copied into a whole document.
struct TPreviewPicture {
  std::string head, body, tail;
};
TPreviewPicture PreviewPicture(const TJGdata& g, std::span<const TTextMove> moves, const TPreviewMarks& marks);

// Writes bytes (a picture from PreviewSvg) to path, replacing the file
// atomically: a reader finds the old file or the whole new one. False on
// failure, with error set to one line for the user (the path's problem and
// the system's reason); the file is then as it was.
bool WritePreviewFile(const std::u16string& path, std::string_view bytes, std::string& error);
// The same for a picture in its pieces, with the save's options (a read-only
// file replaced or not).
bool WritePreviewFile(const std::u16string& path, const TPreviewPicture& picture, const platform::TSaveOptions& options,
                      std::string& error);

// The moves as an aligned table for a person: a header line, then one row
// per move in the order given: the text's index in Texts(), its string, the
// old anchor's x and y, the new anchor's x and y, and the distance between
// them. Numbers are in the exact text form the exchange file gets (FToStr).
// The distance is Dist2P's square root of dx² + dy² (dx = to_x - from_x,
// dy = to_y - from_y); when the larger of |dx| and |dy| lies outside
// [2^-500, 2^500] both are first scaled by the power of two that brings it
// to [1, 2) and the root is scaled back, so the distance is finite whenever
// it is below the largest double and has Dist2P's bits wherever Dist2P
// neither overflows nor underflows.
// Column widths come from the content, a full-width character counting two
// columns; numbers are right-aligned, the string left-aligned. A string is
// escaped as in FormatMovesTsv. Every line ends with "\n"; no line has
// trailing spaces. A listing over several files gives each file such a table
// of its own, under a heading (FormatMovesHeading).
std::string FormatMovesTable(const TJGdata& g, std::span<const TTextMove> moves);

// The heading of one file's table in a listing over several files: a blank
// line before every heading but the first, then the file's name (as
// ShownPath gives it) and ":".
std::string FormatMovesHeading(const std::u16string& file, bool first);

// The moves for scripts: the header line
// "index\ttext\tfrom_x\tfrom_y\tto_x\tto_y\tdistance", then one line per
// move with the same values as FormatMovesTable, separated by one tab, each
// line ended by "\n". The string is escaped as FieldText says, so no string
// can break a row.
std::string FormatMovesTsv(const TJGdata& g, std::span<const TTextMove> moves);

// A listing over several files is one table: one header with a first column
// "file" (FormatMovesTsvHeader(true)), then each file's rows with the file's
// name there (FieldPath); file null gives the rows without that column, as
// FormatMovesTsv has them.
std::string FormatMovesTsvHeader(bool fileColumn);
std::string FormatMovesTsvRows(const TJGdata& g, std::span<const TTextMove> moves, const std::u16string* file);

// ---- Strings shown on a terminal ----------------------------------------------
//
// No character of a string shown by the command line may act on the terminal
// or hide what a row or a message says: control characters (below U+0020,
// U+007F and U+0080-U+009F) are written "\xHH", except a tab, a line feed
// and a carriage return, written "\t", "\n", "\r"; the characters that
// reorder text (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069) and
// the line and paragraph separators (U+2028, U+2029) are written "\uHHHH"
// (hexadecimal digits in capitals). Everything else stays as it is, in UTF-8.

// A string of the file (a text, an option's value) in a message: as above; a
// lone surrogate is U+FFFD.
std::string ShownText(std::u16string_view s);

// A path in a message: the system's spelling of it (PathToBytes) escaped as
// above; a byte that is no part of UTF-8 stays as it is, unless it is one of
// 0x80-0x9F (a control character to a terminal that reads single bytes),
// which is written "\xHH".
std::string ShownPath(const std::u16string& path);

// A string as one field of a listing's row: escaped as above, and a
// backslash written "\\"; a lone surrogate is U+FFFD.
std::string FieldText(std::u16string_view s);

// A path as one field of a listing's row: as FieldText, every byte of its
// spelling that is no part of UTF-8 written "\xHH".
std::string FieldPath(const std::u16string& path);
