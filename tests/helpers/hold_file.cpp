// hold_file PATH MILLISECONDS SHARE: opens PATH as another program (an
// indexer, a virus scanner) would, with the share mode SHARE (a number:
// 1 read, 2 write, 4 delete), tells that it holds it by creating PATH.held,
// keeps it open for MILLISECONDS and closes it.
#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  const DWORD ms = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
  const DWORD share = static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10));
  HANDLE h = CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  const std::wstring held = std::wstring(argv[1]) + L".held";
  HANDLE mark = CreateFileW(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
  Sleep(ms);
  CloseHandle(h);
  DeleteFileW(held.c_str());
  return 0;
}
