// build_drawing: makes a small drawing from nothing and writes it as an
// exchange file.
//
//   build_drawing OUTPUT_FILE
//
// A starting point for your own tool. The store TJGdata holds the drawing;
// the A_ setters choose the attributes of the entities appended next, the A_
// appenders add entities (and silently drop degenerate ones), and the writer
// turns the whole store into the records the CAD host reads back.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tsurane/exchange/JwwGaibu.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: build_drawing OUTPUT_FILE\n", stderr);
    return 2;
  }
  // The path as the system gave it (UTF-8 here, the ANSI code page on
  // Windows), as the UTF-16 text the library takes.
  const std::u16string outFile = std::filesystem::path(argv[1]).u16string();

  TJGdata jg;  // an empty drawing with every default

  // Attributes stay in force for every entity appended after them, until the
  // next setter call. Mode 0 takes colour and line-type numbers as the host's.
  jg.A_LGrp(0);    // layer group 0
  jg.A_Lay(1);     // layer 1
  jg.A_Col(2, 0);  // line colour 2
  jg.A_Ltp(1, 0);  // solid line

  // A 100 x 50 rectangle of four lines.
  jg.A_Line(0, 0, 100, 0);
  jg.A_Line(100, 0, 100, 50);
  jg.A_Line(100, 50, 0, 50);
  jg.A_Line(0, 50, 0, 0);
  jg.A_Line(0, 0, 0, 0);  // zero length: dropped, nothing is added

  // A circle in another colour.
  jg.A_Col(3, 0);
  jg.A_Circle(50, 25, 20);

  // A text of text kind 3: its size and colour come from row 3 of the
  // drawing's text-kind table (Mojisyu), not from the line colour. The pair
  // (1, 0) after the start point is the direction of the text.
  jg.A_Lay(2);
  jg.A_Mjs(3, 0, 0, 0, 0, 0);  // size and colour arguments count for kind 0 only
  jg.A_Text(0, 10, 60, 1, 0, u"図面の題名");

  // A dimension under the rectangle. An empty text stands for the measured
  // length, which the store writes as "100".
  jg.A_Lay(3);
  jg.A_Col(1, 0);
  jg.A_Dim(0, -10, 100, -10, 40, -14, 1, 0, u"");

  // A red square solid. Colour number 10 tells the host to paint it in the
  // RGB colour set by A_SColRGB.
  jg.A_SColRGB(255, 0, 0);
  jg.A_Col(10, 0);
  jg.A_Solid4(110, 0, 130, 0, 130, 20, 110, 20);

  // Writing. The store's working attributes double as the writer's memory of
  // what it wrote last, so S_Init must come between building and writing.
  jg.S_Init();
  jg.SendMem(u"hd");                           // the host replaces its selection by what follows
  jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);  // every entity with its own attributes, in order
  // UTF-8 with a signature, which the host reads: the Japanese text comes
  // through whatever the system's code page is. Leave MojiCode as the reader
  // set it when you rewrite a file the host gave you.
  jg.MojiCode = true;
  if (!jg.SaveTempFile(outFile)) {
    std::fputs("build_drawing: cannot write ", stderr);
    std::fputs(argv[1], stderr);
    std::fputs("\n", stderr);
    return 1;
  }
  return 0;
}
