// move_texts: reads an exchange file, moves every text 10 drawing units up
// and writes the file back for the host.
//
//   move_texts FILE
//
// The whole round trip of a tool in a dozen lines: what the host wrote is
// read into the store, changed in place, and written back as "hd" (replace
// the selection) followed by every entity, encoded as the file was read.
#include <tsurane/exchange/JwwGaibu.h>

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: move_texts FILE\n", stderr);
    return 2;
  }
  const std::filesystem::path file(argv[1]);

  TJGdata jg;  // an empty drawing with every default
  if (!jg.OpenTempFile(file)) {
    std::fprintf(stderr, "move_texts: cannot read %s\n", argv[1]);
    return 1;
  }
  // Texts() is the texts of the file (the first EntTextN records; the array
  // itself is longer, it grows in blocks of 1000).
  for (TJwwEntText& text : jg.Texts()) text.y1 += 10.0;

  jg.S_Init();                                 // the writer starts from a clean attribute state
  jg.SendMem(u"hd");                           // "replace the selection by what follows"
  jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);  // every entity with its own attributes, in file order
  if (!jg.SaveTempFile(file)) {                // encoded as it was read, replaced atomically
    std::fprintf(stderr, "move_texts: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
