// The preview of an alignment: the dry-run table (text and tab-separated),
// the SVG picture (its geometry in the file, well-formed and valid SVG 1.1
// to xmllint, rendered by rsvg-convert into a picture that is not blank) and
// its atomic write.
#include "app/Preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/helpers/process.h"
#include "tests/testutil.h"
#include "tsurane/platform/Platform.h"

#ifdef JW_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

using testutil::kBom;

// A store read from the lines of a UTF-8 exchange file.
void Read(TJGdata& g, const std::string& lines) { ASSERT_TRUE(g.ReadTempBytes(kBom + lines).complete()); }

// ---- The dry-run table ----------------------------------------------------------

// Three texts: ASCII, full-width, and one whose string holds a tab, a
// backslash and a line feed (set after reading: the file cannot carry them).
void ReadThreeTexts(TJGdata& g) {
  Read(g,
       "hq\nhp1 10 20\n"
       "ch 3 4 4 0 \"AB\n"
       "ch 7 9 6 0 \"会議室\n"
       "ch 0.1 0.2 1 0 \"x\n");
  g.Texts()[2].st = u"a\tb\\c\n";
}

const std::vector<TTextMove> kThreeMoves = {
    {0, 3, 4, 10, 4}, {1, 7, 9, 10, 9}, {2, 0.1, 0.2, 0.1 + 0.2, 0.2}, {3, 1, 1, 2, 2},  // names no text: left out
};

TEST(FormatMoves, TableAlignsColumnsCountingFullWidthAsTwo) {
  TJGdata g;
  ReadThreeTexts(g);
  EXPECT_EQ(R"(index  text       from_x  from_y  to_x  to_y  distance
    0  AB              3       4    10     4         7
    1  会議室          7       9    10     9         3
    2  a\tb\\c\n     0.1     0.2   0.3   0.2       0.2
)",
            FormatMovesTable(g, kThreeMoves));
}

TEST(FormatMoves, TsvEscapesWhatWouldBreakARow) {
  TJGdata g;
  ReadThreeTexts(g);
  EXPECT_EQ(
      "index\ttext\tfrom_x\tfrom_y\tto_x\tto_y\tdistance\n"
      "0\tAB\t3\t4\t10\t4\t7\n"
      "1\t会議室\t7\t9\t10\t9\t3\n"
      "2\ta\\tb\\\\c\\n\t0.1\t0.2\t0.3\t0.2\t0.2\n",
      FormatMovesTsv(g, kThreeMoves));
}

TEST(FormatMoves, NumbersAndStringsInTheFilesOwnForms) {
  struct TRow {
    std::string expectedTsvRow;
    std::u16string st;
    TTextMove move;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const TRow rows[] = {
      // FToStr: 15 digits, "E" beyond 10^15, "0" for -0.
      {"0\tt\t0.333333333333333\t0\t1E15\t1E-5\t1E15", u"t", {0, 1.0 / 3, -0.0, 1e15, 0.00001}},
      {"0\tt\t0\t0\t3\t4\t5", u"t", {0, 0, 0, 3, 4}},
      {"0\tt\t0\t0\tINF\t0\tINF", u"t", {0, 0, 0, inf, 0}},
      // Other control characters in hexadecimal, a carriage return by name,
      // a lone surrogate as U+FFFD, half-width katakana unchanged.
      {"0\t\\x01\\x1F\\x7F\\r\xEF\xBF\xBD\xEF\xBD\xB1\t1\t1\t1\t1\t0", u"\x01\x1F\x7F\r\xD800\xFF71", {0, 1, 1, 1, 1}},
      // A surrogate pair is one character, also beside an escaped one; a lone
      // surrogate before an escaped character is U+FFFD.
      {"0\t\xF0\x9F\x98\x80\\t\xEF\xBF\xBD\\\\\t1\t1\t1\t1\t0", u"\xD83D\xDE00\t\xD800\\", {0, 1, 1, 1, 1}},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.expectedTsvRow);
    TJGdata g;
    Read(g, "hq\nch 0 0 1 0 \"t\n");
    g.Texts()[0].st = r.st;
    const std::string tsv = FormatMovesTsv(g, std::vector<TTextMove>{r.move});
    EXPECT_EQ("index\ttext\tfrom_x\tfrom_y\tto_x\tto_y\tdistance\n" + r.expectedTsvRow + "\n", tsv);
  }
}

// Nothing shown can act on a terminal or reorder a row: C0 and C1 controls,
// DEL, the characters that reorder text and the line and paragraph
// separators are escaped wherever a string is shown; a backslash only in a
// listing's field, where it starts the escapes.
TEST(Escapes, NothingShownActsOnTheTerminal) {
  struct TRow {
    std::u16string s;
    std::string shown, field;
  };
  const TRow rows[] = {
      {u"plain 会議室", "plain 会議室", "plain 会議室"},
      {u"a\\b", "a\\b", "a\\\\b"},
      {u"\t\n\r", "\\t\\n\\r", "\\t\\n\\r"},
      {u"\x1B]52;c;eA==\x07", "\\x1B]52;c;eA==\\x07", "\\x1B]52;c;eA==\\x07"},
      // C1: OSC, CSI, NEL; U+00A0 and above are characters.
      {u"\u009D52\u009B2J\u0085\u00A0", "\\x9D52\\x9B2J\\x85\u00A0", "\\x9D52\\x9B2J\\x85\u00A0"},
      {u"\x7F", "\\x7F", "\\x7F"},
      // What reorders a row, and the line and paragraph separators.
      {u"A\u202EB\u2066\u2069\u200E\u200F\u061C\u2028\u2029",
       "A\\u202EB\\u2066\\u2069\\u200E\\u200F\\u061C\\u2028\\u2029",
       "A\\u202EB\\u2066\\u2069\\u200E\\u200F\\u061C\\u2028\\u2029"},
      // Zero-width characters that reorder nothing stay; a lone surrogate is U+FFFD.
      {u"\u200B\u200D\xD800", "\u200B\u200D\uFFFD", "\u200B\u200D\uFFFD"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.shown);
    EXPECT_EQ(r.shown, ShownText(r.s));
    EXPECT_EQ(r.field, FieldText(r.s));
  }
#ifndef _WIN32
  // A name's bytes: what is no UTF-8 stays in a message, unless a terminal
  // reading single bytes would take it for a control; a field escapes it all.
  struct TNameRow {
    std::string bytes, shown, field;
  };
  const TNameRow names[] = {
      {"in\xff\xfe.txt", "in\xff\xfe.txt", "in\\xFF\\xFE.txt"},
      {"in\x9b"
       "2J.txt",
       "in\\x9B2J.txt", "in\\x9B2J.txt"},
      {"\x1b[2Jx\\y", "\\x1B[2Jx\\y", "\\x1B[2Jx\\\\y"},
      {"\xe2\x80\xae.txt", "\\u202E.txt", "\\u202E.txt"},
      // An overlong form and an encoded surrogate are no UTF-8.
      {"\xc0\xaf\xed\xa0\x80", "\xc0\xaf\xed\xa0\\x80", "\\xC0\\xAF\\xED\\xA0\\x80"},
  };
  for (const TNameRow& n : names) {
    SCOPED_TRACE(n.shown);
    const std::u16string path = platform::PathFromBytes(n.bytes);
    EXPECT_EQ(n.shown, ShownPath(path));
    EXPECT_EQ(n.field, FieldPath(path));
  }
#endif
}

// The distance is the square root of dx² + dy², finite whenever it is below
// the largest double: squares that would overflow or underflow are scaled
// first by a power of two.
TEST(FormatMoves, TheDistanceIsFiniteWheneverTheMoveIs) {
  struct TRow {
    const char* expectedDistance;
    TTextMove move;
  };
  const TRow rows[] = {
      {"3.5E299", {0, 0, 0, 3.5e299, 0}},
      {"5E299", {0, 0, 0, -3e299, 4e299}},
      {"1.69705627484771E308", {0, 0, 0, 1.2e308, 1.2e308}},
      {"INF", {0, 0, 0, 1.7e308, 1.7e308}},   // 2.4e308
      {"INF", {0, -1.7e308, 0, 1.7e308, 0}},  // 3.4e308 is beyond the largest double
      {"5E-200", {0, 0, 0, 3e-200, -4e-200}},
      {"4.94065645841247E-324", {0, 0, 0, 0, 4.9406564584124654e-324}},
      {"5", {0, 1, 1, 4, 5}},
      // dx is 1 - 2^-53, as Dist2P gets it.
      {"1.41421356237309", {0, 1e-3, 0, 1e-3 + 1, 1}},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.expectedDistance);
    TJGdata g;
    Read(g, "hq\nch 0 0 1 0 \"t\n");
    const std::string tsv = FormatMovesTsv(g, std::vector<TTextMove>{r.move});
    const std::string row = tsv.substr(tsv.find('\n') + 1);
    EXPECT_EQ(std::string(r.expectedDistance) + "\n", row.substr(row.rfind('\t') + 1));
  }
}

TEST(FormatMoves, NoMovesGiveTheHeaderAlone) {
  TJGdata g;
  EXPECT_EQ("index  text  from_x  from_y  to_x  to_y  distance\n", FormatMovesTable(g, {}));
  EXPECT_EQ("index\ttext\tfrom_x\tfrom_y\tto_x\tto_y\tdistance\n", FormatMovesTsv(g, {}));
}

// ---- The picture: what the file says ----------------------------------------------

// The value of attribute name in the first element that has it after from.
std::string Attribute(const std::string& svg, const std::string& name, size_t from = 0) {
  const size_t at = svg.find(" " + name + "=\"", from);
  if (at == std::string::npos) return "";
  const size_t begin = at + name.size() + 3;
  return svg.substr(begin, svg.find('"', begin) - begin);
}

// The view's width and the stroke width of the entities, from the picture.
void ViewAndStroke(const std::string& svg, double& viewWidth, double& stroke) {
  std::smatch m;
  const std::string box = Attribute(svg, "viewBox");
  ASSERT_TRUE(std::regex_match(box, m, std::regex(R"((\S+) (\S+) (\S+) (\S+))"))) << box;
  viewWidth = std::stod(m[3]);
  ASSERT_TRUE(std::regex_search(svg, m, std::regex(R"(\.e\{[^}]*stroke-width:([^;}]+))")));
  stroke = std::stod(m[1]);
}

TEST(PreviewSvg, YUpBecomesYDownAndTheViewFitsWithAMargin) {
  TJGdata g;
  Read(g, "hq\n0 0 100 50\n");
  const std::string svg = PreviewSvg(g, {}, PreviewMarksOf(g));
  EXPECT_NE(std::string::npos, svg.find("<line class=\"e\" x1=\"0\" y1=\"0\" x2=\"100\" y2=\"-50\"/>")) << svg;
  // A twentieth of the larger side on every side.
  EXPECT_EQ("-5 -55 110 60", Attribute(svg, "viewBox"));
  EXPECT_EQ("800", Attribute(svg, "width"));
  EXPECT_EQ("436", Attribute(svg, "height"));  // 800 * 60 / 110, rounded
}

TEST(PreviewSvg, StrokesKeepTheirShareOfTheViewAtEveryScale) {
  double share = 0;
  for (double scale : {1e-3, 1.0, 1e3, 1e6}) {
    SCOPED_TRACE(scale);
    TJGdata g;
    Read(g, "hq\n");
    g.A_Line(0, 0, 100 * scale, 50 * scale);
    double viewWidth = 0, stroke = 0;
    ViewAndStroke(PreviewSvg(g, {}, PreviewMarksOf(g)), viewWidth, stroke);
    EXPECT_NEAR(110 * scale, viewWidth, 1e-9 * scale);
    if (share == 0) share = stroke / viewWidth;
    EXPECT_NEAR(share, stroke / viewWidth, share * 1e-9);
  }
  EXPECT_GT(share, 0);
}

TEST(PreviewSvg, MovedTextsFaintWhereTheyWereSolidWhereTheyGoWithAnArrow) {
  TJGdata g;
  Read(g,
       "hq\nhp1 10 20\nhp2 10 40\nhk 30\n"
       "ch 3 4 4 0 \"moved\n"
       "ch 5 6 4 0 \"stays\n");
  const std::vector<TTextMove> moves = {{0, 3, 4, 10, 4}};
  const std::string svg = PreviewSvg(g, moves, PreviewMarksOf(g));
  EXPECT_NE(std::string::npos, svg.find("<g class=\"old\" transform=\"translate(3 -4) rotate(0)\">")) << svg;
  EXPECT_NE(std::string::npos, svg.find("<g class=\"new\" transform=\"translate(10 -4) rotate(0)\">")) << svg;
  EXPECT_NE(std::string::npos, svg.find("<g class=\"t\" transform=\"translate(5 -6) rotate(0)\">")) << svg;
  EXPECT_NE(std::string::npos, svg.find(">moved</text>"));
  // The arrow from the old anchor towards the new one, its head at the new one.
  EXPECT_NE(std::string::npos, svg.find("<line class=\"arrow\" x1=\"3\" y1=\"-4\"")) << svg;
  EXPECT_NE(std::string::npos, svg.find("<polygon class=\"head\" points=\"10,-4 ")) << svg;
  // Points 1 and 2 marked, the axes (30 and 120 degrees) through point 1.
  EXPECT_NE(std::string::npos, svg.find("<circle class=\"ip\" cx=\"10\" cy=\"-20\""));
  EXPECT_NE(std::string::npos, svg.find("<circle class=\"ip\" cx=\"10\" cy=\"-40\""));
  const std::regex axis(R"re(<line class="axis" x1="(\S+)" y1="(\S+)" x2="(\S+)" y2="(\S+)"/>)re");
  std::vector<double> angles;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), axis); it != std::sregex_iterator(); ++it) {
    const double x1 = std::stod((*it)[1]), y1 = -std::stod((*it)[2]), x2 = std::stod((*it)[3]),
                 y2 = -std::stod((*it)[4]);
    EXPECT_NEAR(10, (x1 + x2) / 2, 1e-9);
    EXPECT_NEAR(20, (y1 + y2) / 2, 1e-9);
    angles.push_back(std::atan2(y2 - y1, x2 - x1) * 180 / 3.14159265358979323846);
  }
  ASSERT_EQ(2u, angles.size());
  EXPECT_NEAR(30, angles[0], 1e-9);
  EXPECT_NEAR(120, angles[1], 1e-9);
}

TEST(PreviewSvg, TheLineThroughPoints1And2OnlyWhenTheTextsGoOntoIt) {
  TJGdata g;
  Read(g, "hq\nhp1 0 0\nhp2 3 4\nch 3 4 4 0 \"t\n");
  TPreviewMarks marks = PreviewMarksOf(g);
  EXPECT_EQ(std::string::npos, PreviewSvg(g, {}, marks).find("<line class=\"p12\""));
  marks.alongPoints12 = true;
  const std::string svg = PreviewSvg(g, {}, marks);
  std::smatch m;
  ASSERT_TRUE(
      std::regex_search(svg, m, std::regex(R"re(<line class="p12" x1="(\S+)" y1="(\S+)" x2="(\S+)" y2="(\S+)"/>)re")))
      << svg;
  // Through the origin (point 1) in the direction (3, 4) of point 2.
  const double x1 = std::stod(m[1]), y1 = -std::stod(m[2]), x2 = std::stod(m[3]), y2 = -std::stod(m[4]);
  EXPECT_NEAR(0, (x1 + x2) / 2, 1e-9);
  EXPECT_NEAR(0, (y1 + y2) / 2, 1e-9);
  EXPECT_NEAR(4.0 / 3, y2 / x2, 1e-12);
  // Point 2 on point 1 gives no line.
  g.IPoints[2].x = 0, g.IPoints[2].y = 0;
  marks = PreviewMarksOf(g);
  marks.alongPoints12 = true;
  EXPECT_EQ(std::string::npos, PreviewSvg(g, {}, marks).find("<line class=\"p12\""));
}

TEST(PreviewSvg, TextsAlongTheirDirectionWithABoxAsLongAsTheString) {
  struct TRow {
    std::string expectedGroup;
    std::string expectedRect;
    std::string record;
  };
  const TRow rows[] = {
      // The direction vector gives angle and length; the height is mh.
      {"translate(1 -2) rotate(-90)", "y=\"-3\" width=\"8\" height=\"3\"", "ch 1 2 0 8 \"ab\n"},
      {"translate(0 0) rotate(-45)", "y=\"-3\" width=\"1.4142135623730951\" height=\"3\"", "ch 0 0 1 1 \"ab\n"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.record);
    TJGdata g;
    Read(g, "hq\n" + r.record);
    const std::string svg = PreviewSvg(g, {}, PreviewMarksOf(g));
    EXPECT_NE(std::string::npos, svg.find(r.expectedGroup)) << svg;
    EXPECT_NE(std::string::npos, svg.find(r.expectedRect)) << svg;
  }
}

TEST(PreviewSvg, TextWithoutLengthTakesTheLengthOfItsCharacters) {
  // Free size: width 2, spacing 1; "AあB": 1 + 0.5, 2 + 1, 1 + 0.5 = 6 (the
  // spacing after every character), the characters starting at 0, 1.5, 4.5.
  TJGdata g;
  Read(g, "hq\ncn0 2 3 1 1\nch 0 0 1 0 \"AあB\n");
  g.Texts()[0].x2 = 0;
  const std::string svg = PreviewSvg(g, {}, PreviewMarksOf(g));
  EXPECT_NE(std::string::npos, svg.find("width=\"6\" height=\"3\"")) << svg;
  EXPECT_NE(std::string::npos, svg.find("x=\"0 1.5 4.5\" y=\"0\">AあB</text>")) << svg;
}

TEST(PreviewSvg, CharactersWhereTheHostDrawsThemWhateverTheVectorsLength) {
  // The same text with a vector of length 1: the box is 1 long, the
  // characters keep their places, and the view holds them (0 to 6).
  TJGdata g;
  Read(g, "hq\ncn0 2 3 1 1\nch 0 0 1 0 \"AあB\n");
  const std::string svg = PreviewSvg(g, {}, PreviewMarksOf(g));
  EXPECT_NE(std::string::npos, svg.find("width=\"1\" height=\"3\"")) << svg;
  EXPECT_NE(std::string::npos, svg.find("x=\"0 1.5 4.5\" y=\"0\">AあB</text>")) << svg;
  double viewWidth = 0, stroke = 0;
  ViewAndStroke(svg, viewWidth, stroke);
  EXPECT_NEAR(6 * 1.1, viewWidth, 1e-12);
}

TEST(PreviewSvg, StringsAreEscapedForXml) {
  TJGdata g;
  Read(g, "hq\nch 0 0 1 0 \"t\n");
  g.Texts()[0].st = u"a<b&c\"d>\x01\xFFFF\xD800z";
  const std::string svg = PreviewSvg(g, {}, PreviewMarksOf(g));
  EXPECT_NE(std::string::npos, svg.find(">a&lt;b&amp;c&quot;d&gt;\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz</text>")) << svg;
}

TEST(PreviewSvg, EveryKindIsDrawnAndNothingNotFiniteReachesTheFile) {
  TJGdata g;
  Read(g,
       "hq\nhp1 0 0\n"
       "0 0 10 0\n"                             // line
       "ci 5 5 2\n"                             // circle
       "ci 0 0 4 0 90 1 0\n"                    // arc, a quarter
       "ci 0 0 4 0 360 0.5 30\n"                // ellipse, whole
       "pt 1 2\n"                               // point
       "pt 1 2 1 0 3\n"                         // mark
       "sl 0 0 1 1\n"                           // solid of two points
       "sl 0 0 1 0 1 1\n"                       // of three
       "sl 0 0 1 0 1 1 0 1\n"                   // of four
       "sc 0 0 3 1 0 0 90 0\n"                  // circular solid: a sector
       "so 0 0 3 1 0 0 90 1\n"                  // ring solid
       "BL 7 7 \"block\n"                       // block insertion
       "msg\n0 -3 10 -3\ncs 5 -3 1 0 \"10\n");  // dimension
  g.A_Line(std::numeric_limits<double>::infinity(), 0, 1, 1);
  g.A_Circle(std::nan(""), 0, 1);
  // Finite, but a view spanning them would not be.
  g.A_Line(-1.7e308, 0, 1.7e308, 0);
  g.A_Text(0, 1e308, 0, 1, 0, u"far");
  const std::vector<TTextMove> moves = {{0, 0, 0, 1.7e308, 0}};
  const std::string svg = PreviewSvg(g, moves, PreviewMarksOf(g));
  for (const char* element : {"<line class=\"e\"", "<ellipse class=\"e\"", "<path class=\"e\" d=\"M4,0 A4,4 0 0,0 ",
                              "<circle class=\"dot\"", "<polygon class=\"e\"", "<rect class=\"e\"", ">10</text>"}) {
    SCOPED_TRACE(element);
    EXPECT_NE(std::string::npos, svg.find(element)) << svg;
  }
  for (const char* bad : {"inf", "nan", "INF", "NAN"}) EXPECT_EQ(std::string::npos, svg.find(bad)) << bad;
}

TEST(PreviewSvg, SaysHowManyMovesItCouldNotDraw) {
  struct TRow {
    const char* expectedNote;  // empty: no note
    std::vector<TTextMove> moves;
  };
  const TRow rows[] = {
      {"", {{0, 0, 0, 1e100, 0}, {1, 1, 1, 2, 2}}},
      {"1 move not drawn (beyond 1e100)", {{0, 0, 0, 2e100, 0}, {1, 1, 1, 2, 2}}},
      {"2 moves not drawn (beyond 1e100)", {{0, 0, 0, 1e300, 0}, {1, 1, 1, -1e101, 2}, {2, 1, 1, 1, 2}}},
      {"", {{7, 0, 0, 1e300, 0}}},  // names no text: the listing leaves it out too
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.expectedNote);
    TJGdata g;
    Read(g, "hq\nch 0 0 1 0 \"a\nch 1 1 1 0 \"b\nch 1 1 1 0 \"c\n");
    const std::string svg = PreviewSvg(g, r.moves, PreviewMarksOf(g));
    const size_t at = svg.find("<text class=\"note\"");
    if (*r.expectedNote == '\0') {
      EXPECT_EQ(std::string::npos, at) << svg;
    } else {
      ASSERT_NE(std::string::npos, at) << svg;
      EXPECT_NE(std::string::npos, svg.find(std::string(">") + r.expectedNote + "</text>", at)) << svg;
    }
  }
}

// ---- The picture: xmllint and rsvg-convert ----------------------------------------

// Runs a program with arguments; its standard output in out. The exit status.
[[maybe_unused]] int RunTool(const std::vector<std::string>& argv, const testutil::TempDir& dir, std::string& out) {
  testutil::TChild child;
  if (!child.Start(argv, {}, dir.FilePath("out.txt"), dir.FilePath("err.txt"))) return -1;
  const int status = child.Wait();
  out = testutil::ReadBytes(dir.FilePath("out.txt"));
  if (status != 0) out += testutil::ReadBytes(dir.FilePath("err.txt"));
  return status;
}

// A drawing with every kind of entity, Japanese texts, a moved text and
// both points, its coordinates and sizes multiplied by scale.
[[maybe_unused]] std::string KitchenSink(double scale) {
  const auto n = [scale](double v) {
    std::ostringstream s;
    s.precision(17);
    s << v * scale;
    return s.str();
  };
  TJGdata g;
  Read(g, "hq\nhk 15\nhp1 " + n(50) + " " + n(50) + "\nhp2 " + n(50) + " " + n(90) + "\n" +  //
              n(0) + " " + n(0) + " " + n(100) + " " + n(0) + "\n" +                         //
              n(100) + " " + n(0) + " " + n(100) + " " + n(80) + "\n" +                      //
              n(100) + " " + n(80) + " " + n(0) + " " + n(80) + "\n" +                       //
              n(0) + " " + n(80) + " " + n(0) + " " + n(0) + "\n" +                          //
              "ci " + n(20) + " " + n(20) + " " + n(8) + "\n" +                              //
              "ci " + n(80) + " " + n(20) + " " + n(10) + " 0 180 0.6 20\n" +                //
              "pt " + n(60) + " " + n(60) + "\n" +                                           //
              "sl " + n(70) + " " + n(60) + " " + n(90) + " " + n(60) + " " + n(90) + " " + n(70) + " " + n(70) + " " +
              n(70) + "\n" +                                                       //
              "sc " + n(20) + " " + n(60) + " " + n(6) + " 1 0 0 270 0\n" +        //
              "cn0 " + n(4) + " " + n(4) + " " + n(0.5) + " 1\n" +                 //
              "ch " + n(10) + " " + n(40) + " " + n(20) + " 0 \"会議室 <A&B>\n" +  //
              "ch " + n(60) + " " + n(30) + " " + n(16) + " 0 \"倉庫\n");
  const std::vector<TTextMove> moves = {{0, 10 * scale, 40 * scale, 50 * scale, 40 * scale}};
  return PreviewSvg(g, moves, PreviewMarksOf(g));
}

TEST(PreviewSvgTools, WellFormedSvg11ForXmllint) {
#ifndef JW_XMLLINT
  GTEST_SKIP() << "xmllint is not available here (Debian: libxml2-utils)";
#else
  testutil::TempDir dir;
  testutil::WriteBytes(dir.FilePath("p.svg"), KitchenSink(1));
  std::string out;
  ASSERT_EQ(0, RunTool({JW_XMLLINT, "--noout", "--nonet", dir.FilePath("p.svg").string()}, dir, out)) << out;
  // No SVG 1.1 DTD or schema ships with Debian's libxml2 for offline use:
  // the root is checked instead, name, namespace and version.
  ASSERT_EQ(0, RunTool({JW_XMLLINT, "--nonet", "--xpath",
                        "count(/*[local-name()='svg' and namespace-uri()='http://www.w3.org/2000/svg' and "
                        "@version='1.1' and @viewBox])",
                        dir.FilePath("p.svg").string()},
                       dir, out))
      << out;
  EXPECT_EQ("1", out.substr(0, out.find_last_not_of("\n") + 1));
#endif
}

#ifdef JW_HAVE_ZLIB
// The pixels of an 8-bit RGB or RGBA PNG, as RGBA; empty when it is not one.
std::vector<uint8_t> DecodePng(const std::string& png, uint32_t& width, uint32_t& height) {
  const auto be32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(png[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(png[at + 2])) << 8 | static_cast<uint8_t>(png[at + 3]);
  };
  if (png.size() < 33 || png.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) return {};
  std::string idat;
  int colourType = -1;
  for (size_t at = 8; at + 8 <= png.size();) {
    const uint32_t length = be32(at);
    const std::string type = png.substr(at + 4, 4);
    if (at + 12 + length > png.size()) return {};
    if (type == "IHDR") {
      width = be32(at + 8), height = be32(at + 12);
      if (png[at + 16] != 8 || png[at + 20] != 0) return {};  // 8 bits, not interlaced
      colourType = png[at + 17];
    } else if (type == "IDAT") {
      idat += png.substr(at + 8, length);
    }
    at += 12 + length;
  }
  const size_t channels = colourType == 6 ? 4 : colourType == 2 ? 3 : 0;
  if (channels == 0) return {};
  const size_t stride = width * channels;
  std::vector<uint8_t> raw((stride + 1) * height);
  uLongf rawSize = raw.size();
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) != Z_OK ||
      rawSize != raw.size())
    return {};
  std::vector<uint8_t> rgba(size_t{width} * height * 4, 255), prev(stride, 0), row(stride);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t filter = raw[y * (stride + 1)];
    for (size_t i = 0; i < stride; ++i) {
      const int a = i >= channels ? row[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      const int predictor = filter == 1   ? a
                            : filter == 2 ? b
                            : filter == 3 ? (a + b) / 2
                            : filter == 4 ? (pa <= pb && pa <= pc ? a
                                             : pb <= pc           ? b
                                                                  : c)
                                          : 0;
      row[i] = static_cast<uint8_t>(raw[y * (stride + 1) + 1 + i] + predictor);
    }
    for (uint32_t x = 0; x < width; ++x)
      for (size_t k = 0; k < channels; ++k) rgba[(size_t{y} * width + x) * 4 + k] = row[x * channels + k];
    prev = row;
  }
  return rgba;
}
#endif

TEST(PreviewSvgTools, RsvgConvertRendersAPictureThatIsNotBlank) {
#if !defined(JW_RSVG_CONVERT) || !defined(JW_HAVE_ZLIB)
  GTEST_SKIP() << "rsvg-convert (Debian: librsvg2-bin) or zlib for reading its PNG is not available here";
#else
  // The drawing at very different sizes: strokes and marks scale with the view.
  for (double scale : {1e-3, 1.0, 1e5}) {
    SCOPED_TRACE(scale);
    testutil::TempDir dir;
    testutil::WriteBytes(dir.FilePath("p.svg"), KitchenSink(scale));
    std::string out;
    ASSERT_EQ(
        0, RunTool({JW_RSVG_CONVERT, "-o", dir.FilePath("p.png").string(), dir.FilePath("p.svg").string()}, dir, out))
        << out;
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> rgba = DecodePng(testutil::ReadBytes(dir.FilePath("p.png")), width, height);
    ASSERT_FALSE(rgba.empty());
    EXPECT_EQ(800u, std::max(width, height));
    size_t ink = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
      if (rgba[i + 3] > 0 && (rgba[i] < 200 || rgba[i + 1] < 200 || rgba[i + 2] < 200)) ++ink;
    // Lines a pixel or more wide around the frame, texts and marks: far more
    // than a few stray pixels, far less than a filled picture.
    EXPECT_GT(ink, size_t{width} * height / 200) << ink << " of " << width * height;
    EXPECT_LT(ink, size_t{width} * height / 2) << ink << " of " << width * height;
  }
#endif
}

// ---- Writing the picture ---------------------------------------------------------

TEST(WritePreviewFile, ReplacesTheFileOrSaysWhyNot) {
  testutil::TempDir dir;
  std::string error = "stale";
  testutil::WriteBytes(dir.FilePath("p.svg"), "old");
  ASSERT_TRUE(WritePreviewFile(dir.File("p.svg"), "<svg/>\n", error));
  EXPECT_EQ("", error);
  EXPECT_EQ("<svg/>\n", testutil::ReadBytes(dir.FilePath("p.svg")));
  EXPECT_EQ(std::set<std::string>{"p.svg"}, testutil::Names(dir.path()));

  // A folder that does not exist, and a folder in the file's place.
  std::filesystem::create_directory(dir.FilePath("folder.svg"));
  for (const char* name : {"missing/p.svg", "folder.svg"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(WritePreviewFile(dir.File(name), "<svg/>\n", error));
    EXPECT_NE(std::string::npos, error.find(dir.FilePath(name).string())) << error;
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.FilePath("folder.svg")));
}

}  // namespace
