// The tool's window: settings, the exchange file's read at show, the job on OK.
#include "app/Unit1.h"

#include <vector>

#include "app/Words.h"
#include "tsurane/common/MyFunc.h"
#include "tsurane/platform/Platform.h"
#include "tsurane/text/TextFile.h"

TForm1* Form1 = nullptr;

namespace {

constexpr TColor kFaceColor = RGBColor(192, 220, 192);
constexpr char16_t kTempFileName[] = u"JWC_TEMP.TXT";

bool IsPathDelimiter(char16_t c) { return c == u'\\' || c == u'/'; }

// The folder part of a path, with its trailing separator.
std::u16string ExtractFilePath(const std::u16string& path) {
  size_t i = path.size();
  while (i > 0 && !IsPathDelimiter(path[i - 1]) && path[i - 1] != u':') --i;
  return path.substr(0, i);
}

// The path with its extension (from the last "." of the file name on)
// replaced by ext; a name without one gets ext appended.
std::u16string ChangeFileExt(const std::u16string& path, const std::u16string& ext) {
  size_t i = path.size();
  while (i > 0 && !IsPathDelimiter(path[i - 1]) && path[i - 1] != u':' && path[i - 1] != u'.') --i;
  if (i > 0 && path[i - 1] == u'.') return path.substr(0, i - 1) + ext;
  return path + ext;
}

// The settings file's own lines are short; this is far more than three of
// them take in any encoding, and bounds what a large file costs.
constexpr size_t kSettingsBytes = 4096;

// The first three lines of the settings file, decoded from at most its
// first kSettingsBytes bytes (a line that the bound cuts is not one of them).
// False if the file cannot be read.
bool LoadSettingsLines(const std::u16string& path, std::vector<std::u16string>& lines) {
  std::string bytes;
  if (!platform::ReadFileBytes(path, bytes)) return false;
  const bool cut = bytes.size() > kSettingsBytes;
  if (cut) bytes.resize(kSettingsBytes);
  textfile::TLoadedText text;
  textfile::Decode(bytes, text);
  if (cut) {
    const size_t lastBreak = text.text.find_last_of(u"\r\n");
    text.text.resize(lastBreak == std::u16string::npos ? 0 : lastBreak + 1);
  }
  textfile::ForEachLine(text.text, [&lines](std::u16string_view line) {
    if (lines.size() < 3) lines.emplace_back(line);
  });
  return true;
}

// A count in decimal digits, for the status label.
std::u16string CountText(uint64_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// What keeps OK from doing its job on a read that counts: a file already
// answered or without point 1 (OK would put every text at the origin), or a
// mode that cannot run. Empty when OK can go.
std::u16string Refusal(const TPrepared& p) {
  for (const TFileRefusal r : {TFileRefusal::kAnswered, TFileRefusal::kNoPoint1}) {
    if (p.Refuses(r)) return FileRefusalWords(r);
  }
  return u"";
}

// A file that does not look like one from the host in a way OK can live
// with, entities that the answer cannot write back (the host then removes
// them from the drawing), characters that become "?": OK works as always,
// the user is warned. Empty when nothing is odd.
std::u16string Warning(const TPrepared& p) {
  if (p.Refuses(TFileRefusal::kNotFromHost)) return u"注意：先頭が hq ではありません";
  const int64_t omitted = p.omitted.Entities();
  if (omitted > 0) return u"注意：" + CountText(static_cast<uint64_t>(omitted)) + u" 個の図形は書き戻せず消えます";
  if (p.replaced > 0) return u"注意：" + CountText(p.replaced) + u" 文字は「?」になります";
  return u"";
}

}  // namespace

TForm1::TForm1() {
  SetCaption(kWindowTitle);
  SetBounds(50, 50, 285, 128);
  BorderStyle = TFormBorderStyle::bsSingle;
  BorderIcons = TBorderIcons{true, true, false};
  Color = kFaceColor;
  Font = TFont{u"Tahoma", 13, clWindowText};
  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

  Panel1 = Add<TPanel>();
  Panel1->Align = TAlign::alClient;
  Panel1->Color = kFaceColor;
  Panel1->TabOrder = 0;
  Panel1->SetBounds(0, 0, 285, 87);

  RadioGroup1 = Panel1->Add<TRadioGroup>();
  RadioGroup1->SetCaption(u"位置合わせ(&A)");
  RadioGroup1->Color = kFaceColor;
  RadioGroup1->Columns = 2;
  RadioGroup1->Items = {u"水平揃え", u"垂直揃え"};
  RadioGroup1->SetItemIndex(0);
  RadioGroup1->TabOrder = 0;
  RadioGroup1->SetBounds(8, 8, 273, 49);

  LabelM = Panel1->Add<TLabel>();
  LabelM->Align = TAlign::alBottom;
  LabelM->Alignment = TAlignment::taCenter;
  LabelM->Color = kFaceColor;
  LabelM->SetCaption(u"LabelM");
  LabelM->SetBounds(1, 70, 283, 16);

  Panel2 = Add<TPanel>();
  Panel2->Align = TAlign::alBottom;
  Panel2->Color = kFaceColor;
  Panel2->TabOrder = 1;
  Panel2->SetBounds(0, 87, 285, 41);

  Button1 = Panel2->Add<TButton>();
  Button1->SetCaption(u"ＯＫ (&Y)");
  Button1->Default = true;
  Button1->TabOrder = 0;
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  Button1->SetBounds(4, 4, 85, 35);

  Button2 = Panel2->Add<TButton>();
  Button2->SetCaption(u"キャンセル (&N)");
  Button2->Cancel = true;
  Button2->TabOrder = 1;
  Button2->OnClick = [this](TObject* s) { Button2Click(s); };
  Button2->SetBounds(100, 4, 130, 35);

  Realign();
}

std::u16string TForm1::TempFileIn() const {
  return Files.TempFileIn.empty() ? AppPath + kTempFileName : Files.TempFileIn;
}

std::u16string TForm1::TempFileOut() const {
  if (!Files.TempFileOut.empty()) return Files.TempFileOut;
  return TempFileIn();
}

void TForm1::OpenDatFile() {
  SetLeft(50);
  SetTop(50);
  RadioGroup1->SetItemIndex(0);
  std::vector<std::u16string> lines;
  try {
    if (!FileExist(DatFile) || !LoadSettingsLines(DatFile, lines)) return;
  } catch (...) {
    return;  // memory: the defaults stay, and the exchange file is not concerned
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const int32_t v = StrToI(lines[i]);
    if (i == 0) SetLeft(v);
    if (i == 1) SetTop(v);
    if (i == 2) RadioGroup1->SetItemIndex(v);
  }
}

void TForm1::SaveDatFile() {
  const std::u16string lines[3] = {IToStr(Left()), IToStr(Top()), IToStr(RadioGroup1->ItemIndex())};
  if (!textfile::SaveLines(DatFile, lines, 3, true)) {
    if (FileExist(DatFile)) FileDel(DatFile);
  }
}

// No exception leaves the handlers: they run inside the window procedure,
// and the only one that can arise is std::bad_alloc.
void TForm1::FormShow(TObject*) {
  TempFileRead = TJwwReadResult{};
  OkResult = TJobResult{};
  try {
    const std::u16string exe = Files.ExeName.empty() ? platform::ExecutablePath() : Files.ExeName;
    AppPath = ExtractFilePath(exe);
    DatFile = ChangeFileExt(exe, u".dat");
    if (Files.UseDatFile) OpenDatFile();
    LabelM->SetCaption(u"");
    OKflag = false;
    // Prepared with the choice the settings gave; a change of the choice
    // before OK prepares the plan again from the same store.
    Job = std::make_unique<TPrepared>(
        Prepare(TJobSource{TempFileIn()}, TJobRequest{RadioGroup1->ItemIndex(), AlignMode, StopEmission, true}));
    TempFileRead = Job->read;
    if (Job->outOfMemory) TempFileRead.status = TJwwReadStatus::OutOfMemory;
    ShowAlignMode();
  } catch (...) {
    TempFileRead.status = TJwwReadStatus::OutOfMemory;
  }
  ShowRead();
}

// What the read means for OK, in the status line: a problem or a refusal
// disables OK; a warning takes the place of the mode's status.
void TForm1::ShowRead() {
  try {
    std::u16string problem = ReadProblemWords(TempFileRead);
    if (problem.empty() && Job != nullptr && AlignModeError.empty()) problem = Refusal(*Job);
    Button1->SetEnabled(problem.empty() && OkAllowed());
    if (!problem.empty()) {
      LabelM->SetCaption(problem);
      return;
    }
    if (Job == nullptr || !OkAllowed()) return;
    const std::u16string warning = Warning(*Job);
    if (!warning.empty()) LabelM->SetCaption(warning);
  } catch (...) {
    Button1->SetEnabled(false);
  }
}

// The plan for the choice on OK: the one prepared at show, or, when the user
// changed the choice (which only the axes direction looks at), the same
// store planned again.
void TForm1::PlanChoice() {
  const int32_t choice = RadioGroup1->ItemIndex();
  if (Job->request.choice == choice || !Job->read.countsAsRead() || Job->outOfMemory) return;
  Job->request.choice = choice;
  Replan(*Job);
}

void TForm1::FormClose(TObject*, TCloseAction& Action) {
  if (OKflag && Job != nullptr) {
    try {
      PlanChoice();
      OkResult = Commit(*Job, TJobTarget{TJobTarget::TKind::kHostFile, TempFileOut()}, [this](TJobStage stage) {
        LabelM->SetCaption(stage == TJobStage::kMoving ? u"文字位置変更中です" : u"ファイル生成中です");
        Repaint();
      });
    } catch (...) {
      // Out of memory before the job began: the exchange file is untouched.
      OkResult.ran = true;
      OkResult.outOfMemory = true;
    }
    if (OkFailed()) {
      // The window stays with the reason; closing it then writes nothing.
      Action = TCloseAction::caNone;
      OKflag = false;
      Job.reset();
      Button1->SetEnabled(false);
      try {
        LabelM->SetCaption(OkFailureWords(OkResult));
      } catch (...) {
        LabelM->SetCaption(u"");
      }
      return;
    }
  }
  Job.reset();
  if (Files.UseDatFile) {
    try {
      SaveDatFile();
    } catch (...) {
    }
  }
}

bool TForm1::OkAllowed() const {
  if (!AlignModeError.empty()) return false;
  if (Job == nullptr) return true;
  return TempFileRead.complete() && Job->plan.refusal == TAlignRefusal::None && Refusal(*Job).empty();
}

// With a mode: its name in the title, and in the status line what OK will
// do, or why it will do nothing. Along points 1 and 2 and in a table the
// choice does not matter: it is disabled, and the status line says why.
void TForm1::ShowAlignMode() {
  const bool line = AlignMode.direction == TAlignDirection::Points12 || AlignMode.table;
  RadioGroup1->SetEnabled(!line);
  if (AlignMode.IsDefault() && AlignModeError.empty()) return;
  SetCaption(TitleWithMode(kWindowTitle, AlignMode));
  if (!AlignModeError.empty()) {
    LabelM->SetCaption(u"オプションが正しくありません（OKは無効）");
  } else if (line && Job->plan.refusal == TAlignRefusal::None) {
    LabelM->SetCaption(AlignModeStatus(AlignMode, TAlignRefusal::None) + u"（" + ChoiceIgnoredWords() + u"）");
  } else {
    LabelM->SetCaption(AlignModeStatus(AlignMode, Job->plan.refusal));
  }
}

void TForm1::Button1Click(TObject*) {
  if (!Button1->Enabled() || !OkAllowed()) return;
  OKflag = true;
  Close();
}

void TForm1::Button2Click(TObject*) {
  OKflag = false;
  Close();
}
