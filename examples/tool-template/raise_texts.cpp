// RaiseTexts: a template for a tool of your own. The host writes the
// selection into JWC_TEMP.TXT beside the BAT it runs (the BAT's "REM #cd"),
// which is this executable's folder; the tool reads it, moves every selected
// text on the drawing's current layer up by its own height, and writes the
// file back for the host.
//
//   RaiseTexts [FILE]     FILE: another exchange file, for trying it out by hand
//
// Exit status: 0 done, 1 the file could not be read or written (the host's
// file then stays as it was: "hq" at its top tells the host nothing was
// done), 2 a bad command line.
#include <tsurane/exchange/JwwGaibu.h>
#include <tsurane/exchange/Select.h>
#include <tsurane/exchange/TextGeometry.h>
#include <tsurane/platform/Platform.h>

#include <cstdio>
#include <string>

namespace {

// The exchange file beside this executable, on Windows and POSIX alike.
std::u16string FileBesideExecutable() {
  const std::u16string exe = platform::ExecutablePath();
  const size_t slash = exe.find_last_of(u"/\\");
  return exe.substr(0, slash == std::u16string::npos ? 0 : slash + 1) + u"JWC_TEMP.TXT";
}

// The one small job: a text moves up by its height, "up" as the text reads,
// at a right angle to its direction, so a turned text moves along its own up.
void RaiseByHeight(TJwwEntText& t) {
  const TTextDirection d = TextDirection(t);
  t.x1 += -d.uy * t.mh;
  t.y1 += d.ux * t.mh;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fputs("usage: RaiseTexts [FILE]\n", stderr);
    return 2;
  }
  TJGdata jg;
  jg.StopEmission = nullptr;  // a tool without a window of its own: Escape does not stop the write-back
  const bool read = argc == 2 ? jg.OpenTempFile(argv[1]) : jg.OpenTempFile(FileBesideExecutable());
  if (!read || !jg.LastRead().complete()) {
    std::fprintf(stderr, "RaiseTexts: %s\n", jg.LastRead().MessageUtf8().c_str());
    return 1;
  }

  // The drawing's current layer is the one the host names first.
  TJwwFilter onCurrentLayer;
  onCurrentLayer.Layer(jg.CurLGrp, jg.CurLay);
  for (TJwwEntText& t : jg.Texts())
    if (onCurrentLayer.AttrMatches(t.att)) RaiseByHeight(t);

  // "hd" and every entity with its own attributes, in file order: the host
  // replaces the selection by them.
  const bool saved = argc == 2 ? jg.SaveAnswer(argv[1]) : jg.SaveAnswer(FileBesideExecutable());
  if (!saved) {
    std::fprintf(stderr, "RaiseTexts: %s\n", jg.LastSave().MessageUtf8().c_str());
    return 1;
  }
  return 0;
}
