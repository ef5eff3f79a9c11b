/*
 * Checks a host's BAT for an external transform, and imitates what the host does with the exchange
 * file before and after the tool runs. CheckBat splits the bytes into decoded lines, reads the
 * memo, the directives and the run line in that order, and gathers errors and notes instead of
 * stopping at the first problem. LayFile writes the chosen points into the exchange file, and
 * Judge parses that file and the tool's answer into two stores and reports the difference. The
 * comparison is made on the text that the Describe overloads produce, so what a description leaves
 * out cannot show up as a change. Everything works on bytes passed in; no file is opened and no
 * program is started here.
 */
#include "HostRun.h"

#include <tsurane/common/MyFunc.h>
#include <tsurane/exchange/JwwGaibu.h>
#include <tsurane/platform/Platform.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace hostrun {

namespace {

// ---- the BAT ----------------------------------------------------------------------

std::string Num(int n) { return std::to_string(n); }

// The casts to unsigned char are needed because std::tolower is undefined for negative values,
// which the bytes of Japanese text can be where char is signed. A string shorter than the prefix
// is no match, so a caller may cut the prefix's length off after a true result.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

// Strips spaces and tabs only, and returns a copy, so the result outlives the view. Text made of
// blanks alone gives an empty string.
std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The BAT's lines as the host reads them: code page 932 decoded, shown in
// UTF-8. The line ends are checked here too.
std::vector<std::string> LinesOf(std::string_view bytes, TBatCheck& c) {
  std::vector<std::string> lines;
  size_t start = 0;
  int number = 1;
  bool bareEnd = false;
  // Runs one step past the last byte, so that a last line without a line end is handled by the
  // same body as the others. Blank lines are stored too, which keeps index k in the result equal
  // to line k + 1 of the file; CheckBat's messages rely on that.
  for (size_t i = 0; i <= bytes.size(); ++i) {
    const bool atEnd = i == bytes.size();
    if (!atEnd && bytes[i] != '\n' && bytes[i] != '\r') continue;
    if (!atEnd && !bareEnd) {
      const bool crlf = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
      if (!crlf) {
        c.errors.push_back("line " + Num(number) + " ends in " + (bytes[i] == '\n' ? "LF" : "CR") +
                           " alone: the host reads a BAT with CR LF line ends");
        bareEnd = true;  // once is enough
      }
    }
    // Bytes that finish with a line end leave nothing after it, so no extra empty line is added.
    if (atEnd && start == bytes.size()) break;
    const std::string_view raw = bytes.substr(start, i - start);
    std::u16string text;
    platform::AnsiToUtf16(raw, text);
    // A replacement character marks bytes that did not decode. The line is then tried as UTF-8
    // only to choose the message. Its raw bytes are still stored, so the line count stays right
    // and an ASCII directive on a later line is still found.
    if (!IsAscii(raw) && text.find(u'\uFFFD') != std::u16string::npos) {
      const std::u16string asUtf8 = Utf8ToStr(raw);
      c.errors.push_back("line " + Num(number) +
                         (asUtf8.find(u'\uFFFD') == std::u16string::npos
                              ? " is UTF-8: the host reads a BAT in code page 932"
                              : " holds bytes that are not code page 932, the BAT's encoding"));
      lines.push_back(std::string(raw));
    } else {
      lines.push_back(StrToUtf8(text));
    }
    if (atEnd) {
      if (!raw.empty()) c.notes.push_back("the last line has no line end");
      break;
    }
    // Steps over the LF of a CR LF pair; otherwise it would end a second, empty line and shift the
    // numbers that follow.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
    ++number;
  }
  return lines;
}

// The words of a cmd command line: spaces separate, double quotes group.
std::vector<std::string> CmdWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, inWord = false;
  for (const char ch : line) {
    if (ch == '"') {
      quoted = !quoted;
      // An opening quote alone starts a word, so "" yields an empty word instead of vanishing.
      // CheckBat needs that to see the empty title of a start command. The quotes themselves are
      // dropped: start "" "a b.exe" gives start, an empty word, and a b.exe.
      inWord = true;
    } else if ((ch == ' ' || ch == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += ch;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// Sorts one directive, given without its REM and #, into the result. Unlike REM itself, the
// directive names are matched in lower case only. Point prompts go to the caller's map, keyed by
// number, because the BAT may ask for them out of order and gaps can be judged only when all are
// known.
void CheckDirective(const std::string& d, int number, TBatCheck& c, std::map<int, std::string>& points) {
  const auto rest = [&](size_t from) { return Trim(std::string_view(d).substr(std::min(from, d.size()))); };
  if (d == "jww") {
    c.jww = true;
  } else if (d == "cd") {
    c.cd = true;
  } else if (d.size() >= 2 && d[0] == 'h' && d[1] == 'c' && (d.size() == 2 || d[2] == ' ')) {
    if (rest(2).empty()) c.notes.push_back("line " + Num(number) + ": REM #hc without a prompt");
  } else if (d.size() >= 2 && d[0] == 'h' && std::isdigit(static_cast<unsigned char>(d[1]))) {
    if (!c.mode.empty()) {
      c.errors.push_back("line " + Num(number) + ": a second range mode, REM #" + d + ", after REM #" + c.mode);
    } else {
      c.mode = Trim(d);
    }
  } else if (!d.empty() && std::isdigit(static_cast<unsigned char>(d[0]))) {
    size_t k = 0;
    while (k < d.size() && std::isdigit(static_cast<unsigned char>(d[k]))) ++k;
    // At most three digits go to std::stoi, which would throw on a number too large for int. For
    // "2 Second corner", k is 1, n is 2 and the prompt is "Second corner".
    const int n = std::stoi(d.substr(0, std::min<size_t>(k, 3)));
    if (points.count(n) != 0) c.errors.push_back("line " + Num(number) + ": point " + Num(n) + " is asked twice");
    // When a number is repeated, the later prompt replaces the earlier one, after the error has
    // been recorded.
    points[n] = rest(k);
  } else {
    c.notes.push_back("line " + Num(number) + ": REM #" + d + " is not a directive this check knows");
  }
}

// ---- the answer -------------------------------------------------------------------

std::string F(double v) { return StrToUtf8(FToStr(v)); }

// Compare sees two entities as equal only if their descriptions match, so a field added here also
// becomes one whose change is reported. The attribute bits are printed only when they are not
// zero.
std::string Attr(const TJwwEntAttr& a) {
  return "layer " + Num(a.LGrp) + "-" + Num(a.Lay) + " colour " + Num(a.Col) + " type " + Num(a.Ltp) + " width " +
         Num(a.Wid) + (a.Attr != 0 ? " bits " + Num(a.Attr) : "");
}

// A text of kind 1..10 takes its size and colour from the drawing's table,
// which an answer does not carry: only the kind is told, not what the reader
// filled in from the table it had.
bool OfKind(const TJwwEntText& t) { return t.cn >= 1 && t.cn <= 10; }

std::string Text(const TJwwEntText& t) {
  // For kinds 1 to 10 the size, spacing and colour are left out on purpose. They may differ
  // between the two stores without the tool having changed the text, and printing them would
  // report false changes.
  const std::string size =
      OfKind(t) ? " kind " + Num(t.cn)
                : " size " + F(t.mw) + " x " + F(t.mh) + " spacing " + F(t.md) + " colour " + Num(t.att.Col);
  return "\"" + StrToUtf8(t.st) + "\" at " + F(t.x1) + ", " + F(t.y1) + " vector " + F(t.x2) + ", " + F(t.y2) + size +
         " frame " + Num(t.cc) + " font " + StrToUtf8(t.fo);
}

// Used for texts in place of Attr, which would print the colour even for a text of kind 1 to 10.
// Text adds the colour itself where it belongs to the text.
std::string Layer(const TJwwEntAttr& a) {
  return "layer " + Num(a.LGrp) + "-" + Num(a.Lay) + (a.Attr != 0 ? " bits " + Num(a.Attr) : "");
}

std::string Describe(const TJwwEntLine& e) {
  return "line " + Attr(e.att) + ": " + F(e.x1) + ", " + F(e.y1) + " to " + F(e.x2) + ", " + F(e.y2) +
         (e.CrvNo != 0 ? " (polyline)" : "");
}
std::string Describe(const TJwwEntCircle& e) {
  return "circle " + Attr(e.att) + ": centre " + F(e.cx) + ", " + F(e.cy) + " radius " + F(e.cr);
}
std::string Describe(const TJwwEntArc& e) {
  return "arc " + Attr(e.att) + ": centre " + F(e.cx) + ", " + F(e.cy) + " radius " + F(e.cr) + " from " + F(e.sa) +
         " to " + F(e.ea) + " flatness " + F(e.he) + " tilt " + F(e.ka);
}
std::string Describe(const TJwwEntText& e) { return "text " + Layer(e.att) + ": " + Text(e); }
std::string Describe(const TJwwEntPnt& e) { return "point " + Attr(e.att) + ": " + F(e.px) + ", " + F(e.py); }
std::string Describe(const TJwwEntMark& e) {
  return "mark " + Attr(e.att) + ": " + F(e.px) + ", " + F(e.py) + " scale " + F(e.bai) + " angle " + F(e.ang) +
         " code " + Num(e.cod);
}
std::string Describe(const TJwwEntDim& e) {
  return "dimension " + Attr(e.lin.att) + ": " + F(e.lin.x1) + ", " + F(e.lin.y1) + " to " + F(e.lin.x2) + ", " +
         F(e.lin.y2) + ", text " + Text(e.txt);
}
std::string Describe(const TJwwEntBlk& e) {
  return "block " + Attr(e.att) + ": \"" + StrToUtf8(e.nam) + "\" at " + F(e.px) + ", " + F(e.py);
}
std::string Describe(const TJwwEntSld2& e) {
  return "solid " + Attr(e.att) + " rgb " + Num(e.Color) + ": " + F(e.x1) + ", " + F(e.y1) + "; " + F(e.x2) + ", " +
         F(e.y2);
}
std::string Describe(const TJwwEntSld3& e) {
  return "solid " + Attr(e.att) + " rgb " + Num(e.Color) + ": " + F(e.x1) + ", " + F(e.y1) + "; " + F(e.x2) + ", " +
         F(e.y2) + "; " + F(e.x3) + ", " + F(e.y3);
}
std::string Describe(const TJwwEntSld4& e) {
  return "solid " + Attr(e.att) + " rgb " + Num(e.Color) + ": " + F(e.x1) + ", " + F(e.y1) + "; " + F(e.x2) + ", " +
         F(e.y2) + "; " + F(e.x3) + ", " + F(e.y3) + "; " + F(e.x4) + ", " + F(e.y4);
}
// Shared by the two round solids; each caller appends the one field that the other lacks, the code
// or the inner radius.
std::string Round(const char* name, const TJwwEntAttr& a, int32_t rgb, double cx, double cy, double r, double he,
                  double ka, double sa, double da) {
  return std::string(name) + " " + Attr(a) + " rgb " + Num(rgb) + ": centre " + F(cx) + ", " + F(cy) + " radius " +
         F(r) + " flatness " + F(he) + " tilt " + F(ka) + " angles " + F(sa) + ", " + F(da);
}
std::string Describe(const TJwwEntSldC& e) {
  return Round("round solid", e.att, e.Color, e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da) + " code " + Num(e.fl);
}
std::string Describe(const TJwwEntSldD& e) {
  return Round("ring solid", e.att, e.Color, e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da) + " inner " + F(e.ri);
}

// Every entity of a store, described, by kind, in file order.
using TByKind = std::map<int32_t, std::vector<std::string>>;

TByKind EntitiesOf(const TJGdata& g) {
  TByKind kinds;
  // The generic lambda lets overload resolution pick the Describe for each record type, so a new
  // entity type passed by VisitEntities needs an overload of its own to compile.
  g.VisitEntities([&](const TJwwEntNo& en, const auto& rec) { kinds[en.yn].push_back(Describe(rec)); });
  return kinds;
}

// Per kind: what both hold is unchanged (as many times as both hold it); what
// is left is paired in file order as changed, and the rest is added or removed.
void Compare(const TByKind& before, const TByKind& after, TVerdict& v, int& added, int& removed, int& changed) {
  std::vector<int32_t> kinds;
  for (const auto& [k, _] : before) kinds.push_back(k);
  for (const auto& [k, _] : after)
    if (before.count(k) == 0) kinds.push_back(k);
  // The list holds the kinds of before, then those found in after alone; sorting merges them so
  // that the report runs in ascending order of kind.
  std::sort(kinds.begin(), kinds.end());
  for (const int32_t k : kinds) {
    const auto b = before.count(k) != 0 ? before.at(k) : std::vector<std::string>();
    const auto a = after.count(k) != 0 ? after.at(k) : std::vector<std::string>();
    // Becomes the number of times both sides hold each description. With before A, A, B and after
    // A, C, the counts start as A 2, B 1 and are cut to A 1, B 0.
    std::map<std::string, int> common;
    for (const std::string& s : b) ++common[s];
    std::map<std::string, int> inAfter;
    for (const std::string& s : a) ++inAfter[s];
    for (auto& [s, n] : common) n = std::min(n, inAfter.count(s) != 0 ? inAfter[s] : 0);
    const auto onlyIn = [&](const std::vector<std::string>& list) {
      // A fresh copy for each list, since matching uses the counts up. In the example above, the
      // first A of each side is matched, which leaves A, B as gone and C as come.
      std::map<std::string, int> left = common;
      std::vector<std::string> out;
      for (const std::string& s : list) {
        if (left.count(s) != 0 && left[s] > 0) {
          --left[s];
        } else {
          out.push_back(s);
        }
      }
      return out;
    };
    const std::vector<std::string> gone = onlyIn(b), come = onlyIn(a);
    // Pairing is by position, not by likeness. In the example one pair is made, so A is reported
    // as changed to C and B as removed. At most one of the two loops after the pairs has anything
    // left to do.
    const size_t pairs = std::min(gone.size(), come.size());
    for (size_t i = 0; i < pairs; ++i) {
      v.lines.push_back("changed: " + gone[i]);
      v.lines.push_back("     to: " + come[i]);
      ++changed;
    }
    for (size_t i = pairs; i < gone.size(); ++i, ++removed) v.lines.push_back("removed: " + gone[i]);
    for (size_t i = pairs; i < come.size(); ++i, ++added) v.lines.push_back("added: " + come[i]);
  }
}

}  // namespace

TBatCheck CheckBat(std::string_view bytes) {
  TBatCheck c;
  if (bytes.empty()) {
    c.errors.push_back("the BAT is empty");
    return c;
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    c.errors.push_back("the BAT begins with a UTF-8 signature: the host reads a BAT in code page 932");
    // The signature is removed once reported, so that it does not also hide the REM of the first
    // line.
    bytes.remove_prefix(3);
  }
  const std::vector<std::string> lines = LinesOf(bytes, c);
  std::map<int, std::string> points;
  size_t k = 0;
  if (lines.empty() || !StartsWithNoCase(lines[0], "REM")) {
    c.errors.push_back("the first line is not a REM line: the host shows the first line's REM text as the memo");
  } else if (Trim(std::string_view(lines[0]).substr(3)).starts_with("#")) {
    c.errors.push_back("the first line is a directive: the host takes the first line as the memo, not as a directive");
  } else {
    c.memo = Trim(std::string_view(lines[0]).substr(3));
    if (c.memo.empty()) c.notes.push_back("the memo (the first line's REM text) is empty");
    // The memo line is skipped only when it was accepted. Otherwise k stays 0 and the first line
    // is read again below, so a directive standing there is still recorded beside the error.
    k = 1;
  }
  // The increment runs before c.end is tested, so after REM #e k already stands on the next line,
  // where the search for the run line begins. Without REM #e the lines are used up here, and the
  // missing program is reported as well.
  for (; k < lines.size() && !c.end; ++k) {
    const std::string line = Trim(lines[k]);
    const int number = static_cast<int>(k) + 1;
    if (!StartsWithNoCase(line, "REM")) {
      if (!line.empty()) c.notes.push_back("line " + Num(number) + " runs before REM #e ends the directives");
      continue;
    }
    const std::string text = Trim(std::string_view(line).substr(3));
    if (!text.starts_with("#")) continue;  // a comment among the directives
    const std::string d = Trim(std::string_view(text).substr(1));
    if (d == "e") {
      c.end = true;
    } else {
      CheckDirective(d, number, c, points);
    }
  }
  if (!c.jww)
    c.errors.push_back("no REM #jww: the host does not take the BAT as an external transform of its Windows version");
  if (!c.cd)
    c.errors.push_back(
        "no REM #cd: the host does not write JWC_TEMP.TXT into the BAT's folder, where the tool looks for it");
  if (!c.end) c.errors.push_back("no REM #e: the directives never end");
  if (c.mode.empty()) c.notes.push_back("no range mode (REM #h...): the host's default selection applies");
  // The map yields the numbers in ascending order, so one pass finds the gaps. With points 1 and
  // 3, expect is 2 when 3 arrives: the error names 2, and counting resumes from 3. The prompts are
  // stored one after another, without a place for the missing point.
  int expect = 1;
  for (const auto& [n, prompt] : points) {
    if (n != expect) {
      c.errors.push_back("REM #" + Num(n) + " asks for point " + Num(n) + " but no REM #" + Num(expect) +
                         " asks for point " + Num(expect));
      expect = n;
    }
    c.points.push_back(prompt);
    ++expect;
  }
  // The run line: the first line after the directives that is not a comment.
  for (; k < lines.size(); ++k) {
    const std::string line = Trim(lines[k]);
    if (line.empty() || StartsWithNoCase(line, "REM") || StartsWithNoCase(line, "@echo") ||
        StartsWithNoCase(line, "echo off"))
      continue;
    std::vector<std::string> words = CmdWords(line);
    if (!words.empty() && StartsWithNoCase(words[0], "start")) {
      // start /wait "" "program": the program is the first word after the options and the title.
      size_t w = 1;
      while (w < words.size() && words[w].starts_with("/")) ++w;
      // For start /wait "" "%~dp0tool.exe" in.txt, the first loop moves w past /wait to 2, and the
      // empty title moves it to 3. Erasing three words leaves %~dp0tool.exe as the program and
      // in.txt as its argument.
      if (w < words.size() && line.find("\"\"") != std::string::npos && words[w].empty()) ++w;
      if (line.find("/wait") == std::string::npos && line.find("/WAIT") == std::string::npos)
        c.errors.push_back("line " + Num(static_cast<int>(k) + 1) +
                           ": start without /wait: the BAT, and the host with it, would not wait for the tool");
      words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(std::min(w, words.size())));
    }
    if (words.empty()) break;
    std::string program = words[0];
    // cmd expands %~dp0 to the BAT's own folder. The prefix is cut off and remembered in
    // programBeside, so that program holds just the part relative to that folder.
    if (program.starts_with("%~dp0")) {
      program.erase(0, 5);
      c.programBeside = true;
    } else {
      c.notes.push_back("the program is named without %~dp0: cmd looks for it in the folder the BAT runs in");
    }
    c.program = program;
    c.args.assign(words.begin() + 1, words.end());
    break;
  }
  if (c.program.empty()) c.errors.push_back("no line after the directives runs a program");
  return c;
}

// Copies the exchange file with the given points placed right after its first line. All refusals
// come before out is first assigned, so on false out is untouched and reason tells why. The
// coordinates are only checked as numbers; they are written exactly as the caller spelled them.
bool LayFile(std::string_view file, const std::vector<TPoint>& points, std::string& out, std::string& reason) {
  if (file.starts_with("\xFF\xFE") || file.starts_with("\xFE\xFF")) {
    reason = "the exchange file is UTF-16: the host writes code page 932 or UTF-8";
    return false;
  }
  for (size_t i = 0; i < points.size(); ++i) {
    for (const std::string* v : {&points[i].x, &points[i].y}) {
      const std::u16string t = Utf8ToStr(*v);
      // A zero result is accepted only from text made of the characters a written zero can have.
      // So "-0.00" passes, while a word that converts to zero is refused.
      if (t.empty() || (StrToF(t) == 0.0 && t.find_first_not_of(u"+-0.eE") != std::u16string::npos)) {
        reason = "point " + Num(static_cast<int>(i) + 1) + ": \"" + *v + "\" is not a number";
        return false;
      }
    }
  }
  // A UTF-8 signature is copied first and kept out of the line handling, so the points go after
  // the first real line.
  const size_t bom = file.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  out.assign(file.substr(0, bom));
  size_t at = bom;
  bool first = true;
  while (at < file.size()) {
    size_t end = file.find('\n', at);
    end = end == std::string_view::npos ? file.size() : end + 1;
    const std::string_view line = file.substr(at, end - at);
    at = end;
    // A point given on the command line takes the place of the file's own.
    bool replaced = false;
    // The first line is never taken for a point. The character after the label must not be a
    // digit, so that giving point 1 drops the file's hp1 line but keeps hp10.
    for (size_t i = 0; i < points.size() && !first; ++i) {
      const std::string label = "hp" + Num(static_cast<int>(i) + 1);
      if (line.starts_with(label) && line.size() > label.size() &&
          !std::isdigit(static_cast<unsigned char>(line[label.size()])))
        replaced = true;
    }
    if (!replaced) out.append(line);
    if (first) {
      // A first line without a line end gets one, or the first point would run on in the same
      // line. With point 1 at 10, 20, the lines hq, hp1 0 0, he become hq, hp1 10 20, he.
      if (!line.ends_with("\n")) out.append("\r\n");
      for (size_t i = 0; i < points.size(); ++i)
        out.append("hp" + Num(static_cast<int>(i) + 1) + " " + points[i].x + " " + points[i].y + "\r\n");
      first = false;
    }
  }
  return true;
}

// Decides whether the host would carry out the answer, and if so what it changes. The tests run
// from a missing file to a wrong first line, and the first that fails gives the summary; executed
// is set only after all have passed.
TVerdict Judge(std::string_view laid, bool answerExists, bool answerReadable, std::string_view answer) {
  TVerdict v;
  if (!answerExists) {
    v.summary = "not executed: the tool left no JWC_TEMP.TXT";
    return v;
  }
  if (!answerReadable) {
    v.summary = "not executed: JWC_TEMP.TXT cannot be read";
    return v;
  }
  TJGdata after;
  const TJwwReadResult& r = after.ReadTempBytes(answer);
  if (!r.countsAsRead()) {
    v.summary = "not executed: JWC_TEMP.TXT cannot be read (" + r.MessageUtf8() + ")";
    return v;
  }
  if (r.beganWithHq) {
    v.summary = "not executed: JWC_TEMP.TXT still begins with \"hq\"";
    return v;
  }
  if (!r.beganWithHd) {
    // Quotes just the first line of the answer; if it has no line end, npos makes substr take the
    // whole text.
    const size_t eol = answer.find_first_of("\r\n");
    v.summary = "not executed: JWC_TEMP.TXT begins with \"" + std::string(answer.substr(0, eol)) +
                "\", neither \"hd\" (replace) nor \"hq\" (nothing done)";
    return v;
  }
  // The file as laid goes through the same reader as the answer, so both sides are described from
  // stores filled in the same way.
  TJGdata before;
  before.ReadTempBytes(laid);
  v.executed = true;
  int added = 0, removed = 0, changed = 0;
  Compare(EntitiesOf(before), EntitiesOf(after), v, added, removed, changed);
  v.summary = "the " + Num(before.EntN) + " selected " + (before.EntN == 1 ? "entity" : "entities") + " replaced by " +
              Num(after.EntN) + ": " + Num(added) + " added, " + Num(removed) + " removed, " + Num(changed) +
              " changed";
  return v;
}

}  // namespace hostrun
