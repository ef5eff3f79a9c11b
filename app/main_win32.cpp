// Tsurane.exe: program entry of the window.
#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Unit1.h"

namespace {

// The mode options of the program's command line (a BAT passes them).
void ReadModeOptions(TForm1& form) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr) return;
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  LocalFree(argv);
  std::string error;
  if (!ParseAlignOptions(args, form.AlignMode, error)) form.AlignModeError = error.empty() ? "?" : error;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  Application->Initialize();
  Application->MainFormOnTaskBar = true;
  Application->CreateForm(Form1);
  ReadModeOptions(*Form1);
  Application->Run();
  return Form1->ExitCode();
}
