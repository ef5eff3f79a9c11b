// The two loops every whole-path figure compares: the tool's path as the
// window's OK runs it, and the least work any implementation of it must do.
#pragma once

#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Align.h"  // PlanAlignment, ApplyAlignment: the tool's own moving step
#include "app/Job.h"    // EmitAnswer: the tool's own answer
#include "tsurane/common/MyFunc.h"
#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/platform/Platform.h"
#include "tsurane/text/TextFile.h"

namespace benchpath {

// One field: a number goes through from_chars and back through to_chars;
// anything else is copied. The text behind a double quote is copied whole.
inline void CopyField(std::u16string_view f, std::u16string& out) {
  char buf[64];
  if (f.size() < sizeof buf) {
    size_t k = 0;
    for (; k < f.size() && f[k] < 0x80; ++k) buf[k] = static_cast<char>(f[k]);
    if (k == f.size()) {
      double v = 0;
      const auto r = std::from_chars(buf, buf + k, v);
      if (r.ec == std::errc() && r.ptr == buf + k) {
        char num[32];
        const auto w = std::to_chars(num, num + sizeof num, v);
        for (const char* p = num; p < w.ptr; ++p) out.push_back(static_cast<char16_t>(*p));
        return;
      }
    }
  }
  out.append(f);
}

// The baseline: load and decode, cut into lines and fields, parse every
// number, format it back, encode, write atomically.
inline bool Baseline(const std::u16string& in, const std::u16string& outFile) {
  std::string bytes;
  if (!platform::ReadFileBytes(in, bytes)) return false;
  textfile::TLoadedText t;
  textfile::Decode(bytes, t);
  std::vector<std::u16string> lines;
  lines.emplace_back(u"hd");
  std::u16string line;
  textfile::ForEachLine(t.text, [&](std::u16string_view s) {
    line.clear();
    size_t i = 0;
    while (i < s.size()) {
      if (s[i] == u'"') {
        line.append(s.substr(i));
        break;
      }
      size_t j = i;
      while (j < s.size() && s[j] != u' ' && s[j] != u'"') ++j;
      if (j > i) {
        if (!line.empty()) line.push_back(u' ');
        CopyField(s.substr(i, j - i), line);
      }
      i = j;
      while (i < s.size() && s[i] == u' ') ++i;
    }
    lines.push_back(line);
  });
  return textfile::SaveLines(outFile, lines.data(), lines.size(), t.encoding == textfile::TEncoding::Utf8Bom);
}

// The tool's whole path: read, S_Init, align, "hd", S_EntAll, save. The
// store is released at the end, as the tool does.
inline bool WholePath(const std::u16string& in, const std::u16string& outFile) {
  auto g = std::make_unique<TJGdata>();
  if (!g->OpenTempFile(in)) return false;
  g->S_Init();
  ApplyAlignment(*g, PlanAlignment(*g, 0, TAlignMode{}));
  EmitAnswer(*g);
  const bool saved = g->SaveTempFile(outFile);
  g.reset();
  return saved;
}

}  // namespace benchpath
