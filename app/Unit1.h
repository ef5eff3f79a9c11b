// Unit1: the tool's one window. The show handler loads the window settings
// and prepares the tool's job (app/Job.h: the exchange file read once, the
// plan made); the close handler, when the user confirmed, commits that plan:
// the selected texts lined up and the exchange file written back for the
// host.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/Align.h"
#include "app/Job.h"
#include "app/Words.h"
#include "tsurane/common/MyFunc.h"
#include "tsurane/exchange/JwwGaibu.h"
#include "ui/Forms.h"

// Where the window's files are. Empty members keep the window's own places;
// the tests redirect them here. The window itself never sets any of them.
struct TForm1Files {
  std::u16string ExeName;      // the program's full path (default: the running executable)
  std::u16string TempFileIn;   // exchange file read at show (default: AppPath + "JWC_TEMP.TXT")
  std::u16string TempFileOut;  // exchange file saved on OK (default: the same)
  bool UseDatFile = true;      // read and write the settings file
};

// The window's title, as the host's users know it.
inline constexpr char16_t kWindowTitle[] = u"Tsurane - 文字位置整理";

class TForm1 : public TForm {
 public:
  TForm1();

  // Controls, as designed (Panel1 above Panel2, both filling the width).
  TPanel* Panel1;
  TRadioGroup* RadioGroup1;
  TLabel* LabelM;
  TPanel* Panel2;
  TButton* Button1;
  TButton* Button2;

  std::u16string AppPath;          // the program's folder, with the trailing separator
  std::u16string DatFile;          // the program's path with the extension ".dat"
  bool OKflag = false;             // the window is closing through OK
  std::unique_ptr<TPrepared> Job;  // prepared at show: the store as read and the plan for OK

  void OpenDatFile();
  void SaveDatFile();

  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);

  TForm1Files Files;
  // Asked during the emission on OK; true stops it (the output is then
  // emptied, as the store's StopEmission says). The window asks the Escape
  // key; an empty function never stops (the command line has no keyboard).
  std::function<bool()> StopEmission = EscPressed;

  // What happened to the exchange file. OK writes nothing unless the read
  // was complete (a missing, unreadable, cut-short or NUL-ended file would
  // otherwise come back as part of itself) and the file is one OK can answer
  // (not already answered, with an indicated point 1): the label then says
  // why and OK is disabled. A first line other than "hq" gets a warning, OK
  // stays.
  TJwwReadResult TempFileRead;  // the read at show
  TJobResult OkResult;          // the job that OK finished (went false: OK did not run it)
  // OK ran the job and it wrote nothing: the window stayed open with the
  // reason in its label, OK disabled.
  bool OkFailed() const { return OkResult.outOfMemory || (OkResult.ran && !OkResult.saved); }
  // The program's exit status: 0 when the file was answered or the user
  // cancelled, 1 when OK could not do its job.
  int ExitCode() const { return OkFailed() ? 1 : 0; }

  // The alignment's mode, from the program's command line (main_win32.cpp).
  // The default mode leaves the window as designed; another one puts its
  // name in the title and what OK will do in the status line.
  TAlignMode AlignMode;
  std::string AlignModeError;  // the options could not be read: OK does nothing
  // OK can run: the options were read, the read was complete, the file is
  // one OK can answer and the mode can run on the store (a mode along
  // points 1 and 2 needs point 2); otherwise OK does nothing.
  bool OkAllowed() const;

 private:
  void ShowRead();
  std::u16string TempFileIn() const;
  std::u16string TempFileOut() const;
  void ShowAlignMode();
  void PlanChoice();
};

extern TForm1* Form1;
