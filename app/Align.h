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
#include <string_view>
#include <vector>

#include "app/TextMove.h"
#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/exchange/TextGeometry.h"

// Which point of a text lands on the line (the text geometry's start, centre
// or end).
enum class TAlignAnchor { Start, Centre, End };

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

  bool IsDefault() const noexcept;
};

// Why a mode cannot run on a store.
enum class TAlignRefusal {
  None,
  NoPoint2,        // the points direction, and the file gave no indicated point 2
  Point2AtPoint1,  // the points direction, and point 2 is point 1 (or not finite): no line
};

// The moves a mode gives on a store, before anything moves.
struct TAlignPlan {
  TAlignAnchor anchor = TAlignAnchor::Start;    // the anchor the moves are of
  TAlignRefusal refusal = TAlignRefusal::None;  // when not None, moves is empty
  std::vector<TTextMove> moves;                 // every text whose anchor changes, in file order
  int32_t leftInPlace = 0;                      // texts that stay because their place would not be finite
  bool hasReferenceText = false;                // the nearest-text reference found a text
  size_t referenceText = 0;                     // and this is its index in Texts()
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

// ---- The mode on a command line and in the window ----------------------------
// The options, the same for tsurane-cli and the window program:
//   --anchor start|centre|end   which point of each text lands on the line
//   --to point|nearest-text     onto point 1, or onto the text nearest to it
//   --spacing none|even         spread evenly along the line
//   --step N | --step Nh        a fixed step: N drawing units, or N times each
//                               text's height
//   --along axes|p1p2           the axis system, or the line through points 1 and 2
// A value follows as the next argument or after "=" (--anchor=centre). The
// last of a repeated option holds; --spacing even and --step together are an
// error.

// What ParseAlignOption did with an argument.
enum class TAlignOptionParse { NotMine, Taken, Bad };

// Reads the mode option args[i] into mode and moves i to the last argument
// it took (its value, when that is the next one). NotMine leaves both as
// they are; Bad sets error to one line for the user (without a program name
// or line end).
TAlignOptionParse ParseAlignOption(const std::vector<std::u16string>& args, size_t& i, TAlignMode& mode,
                                   std::string& error);

// Reads a whole command line of mode options (the window program's): false
// at the first argument that is no mode option or a bad one, with error
// saying which; mode then holds what came before it.
bool ParseAlignOptions(const std::vector<std::u16string>& args, TAlignMode& mode, std::string& error);

// The mode in a few words for the window's title ("中心・等間隔"); empty for
// the default mode.
std::u16string AlignModeName(const TAlignMode& mode);

// What OK will do, in one short line for the window's status line; when the
// mode is refused on the store, why, and that OK does nothing.
std::u16string AlignModeStatus(const TAlignMode& mode, TAlignRefusal refusal);

// Why a mode is refused, in one English line for the command line.
std::string AlignRefusalText(TAlignRefusal refusal);

// The window's title with the mode: title, then the mode's name in square
// brackets; title alone for the default mode.
std::u16string TitleWithMode(std::u16string_view title, const TAlignMode& mode);

// Whether mode can run on g (PlanAlignment refuses with the same reason).
TAlignRefusal AlignRefusalOf(const TJGdata& g, const TAlignMode& mode);

// The moving step of the job in mode: the tool's own step (MoveTexts) for
// the default mode, else PlanAlignment, then ApplyAlignment. Returns the
// number of texts left in place, as the tool's own step does.
int32_t MoveTextsInMode(TJGdata& g, int32_t choice, const TAlignMode& mode);

// The options above as --help lists them (lines of at most 78 columns).
extern const char kAlignOptionsHelp[];
