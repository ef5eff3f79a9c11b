// The tool's words, Japanese for the window, English for the command line.
#include "app/Words.h"

#include <vector>

#include "app/Job.h"
#include "tsurane/common/MyFunc.h"

namespace {

// Start has no return of its own: it breaks out to the return below the switch, which also answers
// for a value outside the enumeration, so the function returns a word on every path.
std::u16string AnchorWord(TAlignAnchor a) {
  switch (a) {
    case TAlignAnchor::Centre:
      return u"中心";
    case TAlignAnchor::End:
      return u"終点";
    case TAlignAnchor::Decimal:
      return u"小数点";
    case TAlignAnchor::Start:
      break;
  }
  return u"始点";
}

// The H after the number marks a step counted in text heights; without it the step is a plain
// distance.
std::u16string StepWords(const TAlignMode& mode) {
  return mode.stepPerHeight ? u"間隔" + FToStr(mode.step) + u"H" : u"間隔" + FToStr(mode.step);
}

// What OK does along the line, for the status line.
std::u16string LineStatus(const TAlignMode& mode) {
  const bool nearest = mode.reference == TAlignReference::NearestText;
  const bool points = mode.direction == TAlignDirection::Points12;
  // The sentence grows from left to right: the anchor, the target ending in the open form 揃え, then
  // an ending. Each target must keep that open form, since either a spacing clause or the bare ます
  // is put straight after it. Start, point 1 and no spacing give 始点を指示点1に揃えます.
  std::u16string s = AnchorWord(mode.anchor) + u"を";
  // With the nearest text as reference, points 1 and 2 give only the direction of the line, not
  // its place, so the words name both.
  if (nearest) {
    s += points ? u"最寄りの文字に、指示点1と2を結ぶ線の向きで揃え" : u"最寄りの文字に揃え";
  } else {
    s += points ? u"指示点1と2を結ぶ線に揃え" : u"指示点1に揃え";
  }
  if (mode.spacing == TAlignSpacing::Even) return s + u"、等間隔に並べます";
  if (mode.spacing == TAlignSpacing::Step) {
    const std::u16string step = FToStr(mode.step);
    return s + (mode.stepPerHeight ? u"、文字高の" + step + u"倍の間隔で並べます" : u"、間隔" + step + u"で並べます");
  }
  return s + u"ます";
}

}  // namespace

// Collects a part for each setting that differs from the default and joins them with ・. End anchor
// with even spacing gives 終点揃え・等間隔; when no setting adds a part the name is empty.
std::u16string AlignModeName(const TAlignMode& mode) {
  std::vector<std::u16string> parts;
  if (mode.anchor != TAlignAnchor::Start) parts.push_back(AnchorWord(mode.anchor) + u"揃え");
  if (mode.reference == TAlignReference::NearestText) parts.push_back(u"最寄りの文字へ");
  if (mode.direction == TAlignDirection::Points12) parts.push_back(u"2点の線上");
  // Even spacing is worded in two places: here for a line of texts, and after the table's part
  // below, where it means the pitch of the rows.
  if (mode.spacing == TAlignSpacing::Even && !mode.table) parts.push_back(u"等間隔");
  if (mode.spacing == TAlignSpacing::Step) parts.push_back(StepWords(mode));
  // The tolerance is shown only when one was given; otherwise it is worked out from the text
  // heights during planning and is not part of the mode.
  if (mode.table) parts.push_back(mode.haveTolerance ? u"表揃え（許容差" + FToStr(mode.tolerance) + u"）" : u"表揃え");
  if (mode.spacing == TAlignSpacing::Even && mode.table) parts.push_back(u"行を等間隔");
  if (mode.keepNotes) parts.push_back(u"注記ごと");
  if (mode.withLines) parts.push_back(u"線も一緒に");
  std::u16string name;
  // The separator goes before every part but the first, which is recognised by the name still
  // being empty.
  for (const std::u16string& p : parts) name += (name.empty() ? u"" : u"・") + p;
  return name;
}

// A refusal takes the place of the whole status, so the words about what OK will do are reached
// only when none of these refusals holds.
std::u16string AlignModeStatus(const TAlignMode& mode, TAlignRefusal refusal) {
  if (refusal == TAlignRefusal::NoPoint2) return u"指示点2がありません（OKは無効）";
  if (refusal == TAlignRefusal::Point2AtPoint1) return u"指示点2が指示点1と同じです（OKは無効）";
  if (refusal == TAlignRefusal::Table) return u"表として揃えられません（OKは無効）";
  if (refusal == TAlignRefusal::WouldLose) return u"書き戻せない図形があります（OKは無効）";
  std::u16string lead;
  if (mode.keepNotes) lead += u"注記をまとめて、";
  if (mode.withLines) lead += u"線も一緒に、";
  // A table returns here without LineStatus, so its status names no reference or direction. The
  // anchor is mentioned for text columns only, because a column of numbers is lined up on an
  // anchor of its own, and Start, the default, is left out.
  if (mode.table) {
    const std::u16string anchor =
        mode.anchor == TAlignAnchor::Start ? u"" : u"文字の列を" + AnchorWord(mode.anchor) + u"で、";
    return lead + anchor +
           (mode.spacing == TAlignSpacing::Even ? u"表の行と列を揃え、行を等間隔に並べます" : u"表の行と列を揃えます");
  }
  return lead + LineStatus(mode);
}

// None gives an empty string. The other texts are fragments without a capital or a full stop.
std::string AlignRefusalText(TAlignRefusal refusal) {
  switch (refusal) {
    case TAlignRefusal::NoPoint2:
      return "has no indicated point 2, which --along p1p2 needs";
    case TAlignRefusal::Point2AtPoint1:
      return "indicated point 2 is point 1 (or not finite): --along p1p2 has no line";
    case TAlignRefusal::Table:
      return "cannot be lined up as a table (--table)";
    case TAlignRefusal::WouldLose:
      return "the answer would not give back everything the host handed over, and the host would erase it "
             "(--with-lines)";
    case TAlignRefusal::None:
      break;
  }
  return {};
}

// A default mode leaves the title as it is, even when ShowAlignMode calls this because the options
// could not be read. Otherwise the name follows in brackets, as in "Tsurane - 文字位置整理 [等間隔]".
std::u16string TitleWithMode(std::u16string_view title, const TAlignMode& mode) {
  std::u16string t(title);
  if (!mode.IsDefault()) t += u" [" + AlignModeName(mode) + u"]";
  return t;
}

// kInvalidBytes leaves the switch for the last return, which therefore also words any value
// without a case.
std::string FileRefusalText(TFileRefusal refusal) {
  switch (refusal) {
    case TFileRefusal::kAnswered:
      return "already processed by this tool: its first line is \"hd\"";
    case TFileRefusal::kNotFromHost:
      return "not an exchange file from the host: its first line is not \"hq\"";
    case TFileRefusal::kNoPoint1:
      return "has no indicated point 1";
    case TFileRefusal::kEndedAtNul:
      return "ends early at a NUL byte";
    case TFileRefusal::kInvalidBytes:
      break;
  }
  return "has bytes that are invalid in its encoding";
}

// The window's Refusal passes only kAnswered and kNoPoint1 here; a first line other than hq
// reaches the user through Warning, which leaves OK enabled.
std::u16string FileRefusalWords(TFileRefusal refusal) {
  switch (refusal) {
    case TFileRefusal::kAnswered:
      return u"処理済みです（先頭が hd、OKは無効）";
    case TFileRefusal::kNotFromHost:
      return u"先頭が hq ではありません（OKは無効）";
    case TFileRefusal::kNoPoint1:
      return u"指示点1がありません（OKは無効）";
    case TFileRefusal::kEndedAtNul:
      return u"JWC_TEMP.TXT が途中で終わっています";
    case TFileRefusal::kInvalidBytes:
      break;
  }
  return u"文字コードとして正しくないバイトがあります（OKは無効）";
}

// What keeps OK from doing its job after this read; empty when the read
// was complete. Short enough for the status label.
std::u16string ReadProblemWords(const TJwwReadResult& r) {
  // ShowRead takes an empty result as leave to go on and any other as a reason to disable OK, so
  // only Complete may return an empty string.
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
  // The system's message, when there is one, is added untranslated.
  return r.systemMessage.empty() ? u"JWC_TEMP.TXT を読めません" : u"JWC_TEMP.TXT を読めません：" + r.systemMessage;
}

// Translates a reason only when the whole string matches, case included, which is why "is a
// directory" and "Is a directory" both have an entry. An unknown reason comes back unchanged, and
// an empty one stays empty, which OkFailureWords relies on.
std::u16string SaveReasonWords(std::u16string_view reason) {
  static constexpr struct {
    std::u16string_view system;
    std::u16string_view words;
  } kReasons[] = {
      // The platform layer's own reasons.
      {u"the file is read-only", u"読み取り専用のファイルです"},
      {u"not a regular file", u"通常のファイルではありません"},
      {u"is a directory", u"フォルダーです"},
      {u"refusing to follow a symbolic link that another user owns in a sticky world-writable folder",
       u"他のユーザーのシンボリックリンクはたどれません"},
      // What POSIX's strerror says for a failed save.
      {u"File too large", u"ファイルが大きすぎます"},
      {u"No space left on device", u"ディスクの空きがありません"},
      {u"Disk quota exceeded", u"ディスクの割り当てを超えました"},
      {u"Permission denied", u"アクセスが拒否されました"},
      {u"Operation not permitted", u"操作が許可されていません"},
      {u"Read-only file system", u"読み取り専用のファイルシステムです"},
      {u"No such file or directory", u"ファイルまたはフォルダーがありません"},
      {u"Is a directory", u"フォルダーです"},
      {u"Not a directory", u"フォルダーではありません"},
      {u"Too many levels of symbolic links", u"シンボリックリンクが多すぎます"},
      {u"File name too long", u"ファイル名が長すぎます"},
      {u"Input/output error", u"入出力エラーです"},
      {u"Text file busy", u"ファイルが使用中です"},
      {u"Device or resource busy", u"ファイルが使用中です"},
      {u"Cannot allocate memory", u"メモリが足りません"},
  };
  for (const auto& r : kReasons) {
    if (r.system == reason) return std::u16string(r.words);
  }
  return std::u16string(reason);
}

// Why OK wrote nothing: the system's own words where it gave some.
std::u16string OkFailureWords(const TJobResult& job) {
  std::u16string reason = SaveReasonWords(job.save.systemMessage);
  // Memory comes first, whatever the save reported: when FormClose catches an exception it sets
  // only the job's flags, and the save result then holds no reason. Next comes the system's
  // message, and the status is consulted only when that is empty.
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
      // Every status without words of its own ends here, so the label never shows the lead without
      // a reason.
      default:
        reason = u"書き込めません";
        break;
    }
  }
  return u"保存失敗：" + reason;
}

// ShowAlignMode puts this in brackets after the status when the choice is disabled, along points 1
// and 2 or in a table.
std::u16string ChoiceIgnoredWords() { return u"水平・垂直は不要"; }
