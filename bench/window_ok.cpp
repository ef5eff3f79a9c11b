// The window's OK path as a process of its own, on the headless backend:
// the form opens IN, the alignment choice is set and OK is clicked, and the
// form saves to OUT (in the host's use OUT is IN; here it is kept apart so
// that the input survives for the next run). The same code runs in the
// window, only the backend differs.
//
//   window_ok (--horizontal | --vertical) IN OUT
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "app/Unit1.h"
#include "ui/headless/Headless.h"

int main(int argc, char** argv) {
  if (argc != 4 || (std::string_view(argv[1]) != "--horizontal" && std::string_view(argv[1]) != "--vertical")) {
    std::fprintf(stderr, "usage: window_ok (--horizontal | --vertical) IN OUT\n");
    return 2;
  }
  const int choice = std::string_view(argv[1]) == "--horizontal" ? 0 : 1;
  Application->Reset();
  Application->Initialize();
  Application->MainFormOnTaskBar = true;
  Application->CreateForm(Form1);
  TForm1* form = Form1;
  form->Files.TempFileIn = std::filesystem::path(argv[2]).u16string();
  form->Files.TempFileOut = std::filesystem::path(argv[3]).u16string();
  form->Files.UseDatFile = false;
  headless::Post([form, choice] {
    if (!form->TempFileOpened) {
      form->Button2->Click();
      return;
    }
    form->RadioGroup1->SetItemIndex(choice);
    form->Button1->Click();
  });
  Application->Run();
  const bool ok = form->TempFileOpened && form->TempFileSaved;
  Application->Reset();
  Form1 = nullptr;
  return ok ? 0 : 1;
}
