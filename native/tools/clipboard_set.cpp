// A test tool: puts its first argument on the clipboard as Unicode text,
// creates the file its third argument names (when given) to tell that the
// text is there, and keeps the clipboard's ownership for the seconds of its
// second argument (default 30), so that a GUI test can paste it. Exit code 0
// when the text was placed.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 2) return 2;
  size_t length = wcslen(argv[1]);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (length + 1) * sizeof(wchar_t));
  if (!block) return 3;
  wchar_t* text = (wchar_t*)GlobalLock(block);
  wmemcpy(text, argv[1], length + 1);
  GlobalUnlock(block);
  if (!OpenClipboard(nullptr)) return 4;
  EmptyClipboard();
  bool placed = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  CloseClipboard();
  if (!placed) return 5;
  if (argc >= 4) {
    HANDLE marker = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  }
  int seconds = argc >= 3 ? _wtoi(argv[2]) : 30;
  Sleep((DWORD)(seconds > 0 ? seconds : 0) * 1000);
  return 0;
}
