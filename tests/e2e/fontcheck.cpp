// fontcheck: proves that the Wine prefix draws the window as Windows does.
// Creates each font the window uses (Tahoma, and Marlett for the caption
// buttons), selects it and prints the face that GDI really chose; then reads
// Tahoma's Japanese font link and checks that every face it names exists.
// Exit status 0 when every request got its own face, 1 otherwise.
#include <windows.h>

#include <cwchar>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::string Narrow(const std::wstring& s) {
  int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The face GDI selects for a request of the face `name`, 13 pixels high.
std::wstring FaceGot(const std::wstring& name) {
  LOGFONTW lf{};
  lf.lfHeight = -13;
  lf.lfCharSet = DEFAULT_CHARSET;
  name.copy(lf.lfFaceName, LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectW(&lf);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  return face;
}

bool Expect(const std::wstring& name) {
  std::wstring got = FaceGot(name);
  bool ok = got == name;
  std::cout << "fontcheck: " << Narrow(name) << " -> " << Narrow(got) << (ok ? "" : "  (WRONG FACE)") << "\n";
  return ok;
}

// The entries "file,face" of Tahoma's font link, or none when the value is
// missing or not a list of strings.
std::vector<std::wstring> TahomaLink() {
  wchar_t data[1024] = {};
  DWORD size = sizeof(data) - sizeof(wchar_t) * 2;
  DWORD type = 0;
  LSTATUS rc =
      RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink",
                   L"Tahoma", RRF_RT_ANY, &type, data, &size);
  std::vector<std::wstring> entries;
  if (rc != ERROR_SUCCESS || type != REG_MULTI_SZ) return entries;
  for (const wchar_t* p = data; *p != L'\0'; p += std::wcslen(p) + 1) entries.emplace_back(p);
  return entries;
}

}  // namespace

int main() {
  bool ok = Expect(L"Tahoma");
  ok = Expect(L"Marlett") && ok;
  std::vector<std::wstring> link = TahomaLink();
  if (link.empty()) {
    std::cout << "fontcheck: Tahoma has no font link of type REG_MULTI_SZ  (WRONG)\n";
    ok = false;
  }
  for (const std::wstring& entry : link) {
    size_t comma = entry.find(L',');
    std::wstring face = comma == std::wstring::npos ? entry : entry.substr(comma + 1);
    std::cout << "fontcheck: Tahoma links to " << Narrow(entry) << "\n";
    ok = Expect(face) && ok;
  }
  std::cout << (ok ? "fontcheck: every face as requested\n" : "fontcheck: FAILED\n");
  return ok ? 0 : 1;
}
