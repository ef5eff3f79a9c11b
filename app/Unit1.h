// Unit1: the tool's one window. The show handler loads the window settings
// and the exchange file; the close handler, when the user confirmed, lines
// the selected texts up with indicated point 1 and writes the exchange file
// back for the host.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tsurane/common/MyFunc.h"
#include "tsurane/exchange/JwwGaibu.h"
#include "ui/Forms.h"

// The alignment command: moves the start point of every text of g onto the
// line through indicated point 1 that runs along the drawing's axis system
// (choice 0: same x in that system; any other choice: same y), then fills
// the output buffer with "hd" and the whole store. A text whose moved start
// point would not be finite (an overflow in the turns) stays where it was,
// so the file never gets a coordinate the host cannot read; the result is
// the number of such texts.
int32_t AlignTexts(TJGdata& g, int32_t choice);

// Where the window's files are. Empty members keep the window's own places;
// the command line and the tests redirect them here. The window itself never
// sets any of them.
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

  std::u16string AppPath;  // the program's folder, with the trailing separator
  std::u16string DatFile;  // the program's path with the extension ".dat"
  bool OKflag = false;     // the window is closing through OK
  std::unique_ptr<TJGdata> JG;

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

  // What happened to the exchange file. The window acts only on TempFileRead:
  // OK writes nothing unless the read was complete (a missing, unreadable,
  // cut-short or NUL-ended file would otherwise come back as part of
  // itself), and behaves as Cancel. The command line reports the rest.
  bool TempFileOpened = false;  // OpenTempFile's result
  TJwwReadResult TempFileRead;  // the whole result of the read at show
  bool TempFileSaved = false;
  bool OkFailed = false;         // an exception (memory) ended the OK path; nothing was written
  int32_t TextsLeftInPlace = 0;  // texts the alignment left because their place would not be finite

 private:
  std::u16string TempFileIn() const;
  std::u16string TempFileOut() const;
};

extern TForm1* Form1;
