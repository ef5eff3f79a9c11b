// The tool's window: settings, the exchange file's read at show, the job on OK.
#include "app/Unit1.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "tsurane/common/MyFunc.h"
#include "tsurane/platform/Platform.h"
#include "tsurane/platform/TextFile.h"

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

// The file's name as the C++ library opens it.
std::filesystem::path NativePath(const std::u16string& path) {
#ifdef _WIN32
  return std::filesystem::path(std::wstring(path.begin(), path.end()));
#else
  return std::filesystem::path(platform::PathToBytes(path));
#endif
}

// The first three lines of the settings file, read from at most its first
// kSettingsBytes bytes (a line that the bound cuts is not one of them).
// False if the file cannot be opened or read.
bool LoadSettingsLines(const std::u16string& path, std::vector<std::u16string>& lines) {
  std::ifstream in(NativePath(path), std::ios::binary);
  if (!in) return false;
  std::string bytes(kSettingsBytes + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return false;
  bytes.resize(static_cast<size_t>(in.gcount()));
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

// The file begins with a UTF-16 signature (FF FE or FE FF).
bool BeginsAsUtf16(const std::u16string& path) {
  std::ifstream in(NativePath(path), std::ios::binary);
  char b[2] = {};
  if (!in.read(b, 2)) return false;
  const auto u0 = static_cast<unsigned char>(b[0]), u1 = static_cast<unsigned char>(b[1]);
  return (u0 == 0xFF && u1 == 0xFE) || (u0 == 0xFE && u1 == 0xFF);
}

// The characters that the answer's encoding cannot hold, counted by making
// the answer once in memory and throwing it away (moving changes numbers
// only, never a string). Only where there can be any: an answer in the ANSI
// code page from a UTF-16 file or from bytes that did not decode; a UTF-8
// file's answer is UTF-8 again, an ANSI file's characters all round-trip.
size_t ReplacedInAnswer(TJGdata& g, const TJwwReadResult& r, const std::u16string& path) {
  if (g.MojiCode || (!r.hadInvalid && !BeginsAsUtf16(path))) return 0;
  size_t replaced = 0;
  try {
    EmitAnswer(g);
    std::string bytes;
    if (g.SaveTempBytes(bytes)) replaced = g.LastSave().replaced;
  } catch (...) {
    // memory: nothing to tell; the store is made ready for OK below all the same
  }
  g.StopJwwGaibu();
  g.S_Init();
  return replaced;
}

// A count in decimal digits, for the status label.
std::u16string CountText(uint64_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// What keeps OK from doing its job after this read; empty when the read
// was complete. Short enough for the status label.
std::u16string ReadProblem(const TJwwReadResult& r) {
  switch (r.status) {
    case TJwwReadStatus::Complete:
      return u"";
    case TJwwReadStatus::Missing:
      return u"JWC_TEMP.TXT がありません";
    case TJwwReadStatus::NotAFile:
      return u"JWC_TEMP.TXT はファイルではありません";
    case TJwwReadStatus::OutOfMemory:
      return u"メモリが足りず JWC_TEMP.TXT を読めません";
    case TJwwReadStatus::EndedAtNul:
      return u"JWC_TEMP.TXT が途中で終わっています";
    case TJwwReadStatus::NotRead:
    case TJwwReadStatus::Unreadable:
      break;
  }
  return r.systemMessage.empty() ? u"JWC_TEMP.TXT を読めません" : u"JWC_TEMP.TXT を読めません：" + r.systemMessage;
}

// A complete read of a file that does not look like one from the host:
// OK works as always, the user is warned. Empty when nothing is odd.
// Entities that the answer cannot write back (the host then removes them
// from the drawing) are told too.
std::u16string ReadWarning(const TJGdata& g, const TJwwReadResult& r) {
  if (r.beganWithHd) return u"注意：処理済みです（先頭が hd）";
  if (!r.beganWithHq) return u"注意：先頭が hq ではありません";
  if (g.IPoints.size() <= 1 || !g.IPoints[1].flg) return u"注意：指示点1がありません";
  const int64_t omitted = g.OmittedByEmission().Entities();
  if (omitted > 0) return u"注意：" + CountText(static_cast<uint64_t>(omitted)) + u" 個の図形は書き戻せず消えます";
  return u"";
}

// Why OK wrote nothing: the system's own words where it gave some.
std::u16string OkFailure(const TJobResult& job) {
  std::u16string reason = job.save.systemMessage;
  if (job.outOfMemory) {
    reason = u"メモリが足りません";
  } else if (reason.empty()) {
    switch (job.save.status) {
      case TJwwSaveStatus::NotAFile:
        reason = u"ファイルではありません";
        break;
      case TJwwSaveStatus::NoEncoder:
        reason = u"文字コードを変換できません";
        break;
      case TJwwSaveStatus::OutOfMemory:
        reason = u"メモリが足りません";
        break;
      default:
        reason = u"書き込めません";
        break;
    }
  }
  return u"保存失敗：" + reason;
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
    JG = std::make_unique<TJGdata>();
    JG->StopEmission = StopEmission;
    TempFileRead = ReadExchange(*JG, TJobSource{TempFileIn()});
    ShowAlignMode();
  } catch (...) {
    TempFileRead.status = TJwwReadStatus::OutOfMemory;
  }
  ShowRead();
}

// What the read means for OK, in the status line: a problem disables OK; a
// warning takes the place of the mode's status, not of its refusal.
void TForm1::ShowRead() {
  try {
    const std::u16string problem = ReadProblem(TempFileRead);
    Button1->SetEnabled(problem.empty());
    if (!problem.empty()) {
      LabelM->SetCaption(problem);
      return;
    }
    if (JG == nullptr || !OkAllowed()) return;
    std::u16string warning = ReadWarning(*JG, TempFileRead);
    if (warning.empty()) {
      const size_t replaced = ReplacedInAnswer(*JG, TempFileRead, TempFileIn());
      if (replaced > 0) warning = u"注意：" + CountText(replaced) + u" 文字は「?」になります";
    }
    if (!warning.empty()) LabelM->SetCaption(warning);
  } catch (...) {
    Button1->SetEnabled(TempFileRead.complete());
  }
}

void TForm1::FormClose(TObject*, TCloseAction& Action) {
  if (OKflag && JG != nullptr) {
    try {
      const int32_t choice = RadioGroup1->ItemIndex();
      TJobSteps steps;
      // The window's policy: OK after an incomplete read is Cancel, so the
      // file stays as the host wrote it.
      steps.policy = [this](const TJGdata&, const TJwwReadResult&) { return TempFileRead.complete(); };
      steps.move = [choice, mode = AlignMode](TJGdata& g) { return MoveTextsInMode(g, choice, mode); };
      steps.progress = [this](TJobSteps::TStage stage) {
        LabelM->SetCaption(stage == TJobSteps::TStage::kMoving ? u"文字位置変更中です" : u"ファイル生成中です");
        Repaint();
      };
      OkResult = FinishJob(*JG, steps, TJobTarget{TJobTarget::TKind::kHostFile, TempFileOut()});
    } catch (...) {
      // Out of memory before the job began: the exchange file is untouched.
      OkResult.outOfMemory = true;
    }
    if (OkFailed()) {
      // The window stays with the reason; closing it then writes nothing.
      Action = TCloseAction::caNone;
      OKflag = false;
      JG.reset();
      Button1->SetEnabled(false);
      try {
        LabelM->SetCaption(OkFailure(OkResult));
      } catch (...) {
        LabelM->SetCaption(u"");
      }
      return;
    }
  }
  JG.reset();
  if (Files.UseDatFile) {
    try {
      SaveDatFile();
    } catch (...) {
    }
  }
}

bool TForm1::OkAllowed() const {
  if (!AlignModeError.empty()) return false;
  return JG == nullptr || AlignRefusalOf(*JG, AlignMode) == TAlignRefusal::None;
}

// With a mode: its name in the title, and in the status line what OK will
// do, or why it will do nothing.
void TForm1::ShowAlignMode() {
  if (AlignMode.IsDefault() && AlignModeError.empty()) return;
  SetCaption(TitleWithMode(kWindowTitle, AlignMode));
  if (!AlignModeError.empty()) {
    LabelM->SetCaption(u"オプションが正しくありません（OKは無効）");
  } else {
    LabelM->SetCaption(AlignModeStatus(AlignMode, AlignRefusalOf(*JG, AlignMode)));
  }
}

void TForm1::Button1Click(TObject*) {
  if (!OkAllowed()) return;
  OKflag = true;
  Close();
}

void TForm1::Button2Click(TObject*) {
  OKflag = false;
  Close();
}
