// The consumer that proves each way of adding the library to a project
// (add_subdirectory, find_package, pkg-config): it reads an exchange file,
// writes it back into the output buffer and prints what it found, in ASCII.
//
//   consumer FILE
#include <tsurane/common/MyFunc.h>
#include <tsurane/exchange/JwwGaibu.h>
#include <tsurane/version.h>

#include <cstdio>
#include <string>

namespace {

// Number texts are ASCII: one byte per code unit.
std::string Ascii(const std::u16string& s) { return std::string(s.begin(), s.end()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: consumer FILE\n", stderr);
    return 2;
  }
  TJGdata jg;
  if (!jg.OpenTempFile(argv[1])) {  // the name in UTF-8, as argv gives it
    std::fprintf(stderr, "consumer: %s: %s\n", argv[1], jg.LastRead().MessageUtf8().c_str());
    return 1;
  }
  jg.S_Init();
  jg.SendMem(u"hd");
  jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);

  std::printf("tsurane %s (%d.%d.%d)\n", TSURANE_VERSION_STRING, TSURANE_VERSION_MAJOR, TSURANE_VERSION_MINOR,
              TSURANE_VERSION_PATCH);
  std::printf("utf8 %d entities %d lines %d texts %d\n", jg.MojiCode ? 1 : 0, jg.EntN, jg.EntLineN, jg.EntTextN);
  std::printf("point1 %s %s\n", Ascii(FToStr(jg.IPoints[1].x)).c_str(), Ascii(FToStr(jg.IPoints[1].y)).c_str());
  std::printf("written %d\n", jg.t_MemN);
  return 0;
}
