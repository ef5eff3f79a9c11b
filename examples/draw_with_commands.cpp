// draw_with_commands: writes an exchange file with the writer's commands
// directly, without a store of entities.
//
//   draw_with_commands OUTPUT_FILE
//
// Each S_ command appends one record (or none) to the output buffer. The
// attribute commands remember what they wrote last and write again only on a
// change; the entity that follows takes the attributes in force. Use this
// when your tool computes its entities and has nothing to keep.
#include <tsurane/exchange/JwwGaibu.h>

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: draw_with_commands OUTPUT_FILE\n", stderr);
    return 2;
  }
  const std::u16string outFile = std::filesystem::path(argv[1]).u16string();

  TJGdata jg;
  jg.S_Init();  // every attribute command writes its first record
  jg.S_Comment(u"drawn by draw_with_commands");

  // Layer group 0, layer 1, colour 2, solid line. Mode 0: the numbers are
  // the host's own colour and line-type numbers.
  jg.S_LGrp(0);
  jg.S_Lay(1);
  jg.S_Col(2, 0);
  jg.S_Ltp(1, 0);
  jg.S_Line(0, 0, 100, 0);
  jg.S_Col(2, 0);                     // the same colour again: nothing is written
  jg.S_Line(0, 0, 0, 0);              // zero length: dropped
  jg.S_Circle(50, 25, 20);            // "ci" with three numbers
  jg.S_Arc(50, 25, 30, 0, 90, 1, 0);  // "ci" with seven: start, end angle, flatness, tilt

  // A polyline: collect the segments, then write them between "pl" and "#".
  jg.S_Col(3, 0);
  jg.S_PLineSet(0, 50, 50, 50);
  jg.S_PLineSet(50, 50, 50, 80);
  jg.S_PLineSet(50, 80, 0, 80);
  jg.S_PLine();
  jg.S_PLineReset();

  // A text in a free size (text kind 0: width, height, spacing, colour 4),
  // then the font. The pair (1, 0) is the direction of the text.
  jg.S_Lay(2);
  jg.S_Mjs(0, 3.5, 3.5, 0.5, 4, 0);
  jg.S_Mbs(0);
  jg.S_Font(u"<ＭＳ ゴシック>");
  jg.S_Text(0, 10, 90, 1, 0, u"コマンドで描いた図");

  // Attribute bits apply to the next entity only and are written every time.
  jg.S_PCol(5, 0);
  jg.S_Attr(1);
  jg.S_Ten(5, 5);
  jg.S_Mark(10, 5, 0, 45, 3);  // scale 0 is written as 1

  // A dimension: an empty text stands for the measured length.
  jg.S_Lay(3);
  jg.S_Dim(0, -10, 100, -10, 40, -14, 1, 0, u"");

  // A blue solid: colour 10 with its RGB value in one record.
  jg.S_SColRGB(0, 0, 255);
  jg.S_Solid4(110, 0, 130, 0, 130, 20, 110, 20);
  jg.S_SolidC(150, 10, 10, 1, 0, 0, 360, 0);

  // UTF-8 with a signature, so the Japanese text comes through on any code page.
  jg.MojiCode = true;
  if (!jg.SaveTempFile(outFile)) {
    std::fprintf(stderr, "draw_with_commands: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
