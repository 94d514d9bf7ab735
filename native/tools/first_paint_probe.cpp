// A program that only opens a window: it appends "probe-first-paint
// <seconds>" (wall clock, seconds since 1970) to the file that VL_PAINT_LOG
// names at its first paint and then closes. The reference for the time the
// program takes to its first painted frame.
#include <windows.h>

#include <cstdio>

static void log_paint() {
  wchar_t path[2048];
  DWORD n = GetEnvironmentVariableW(L"VL_PAINT_LOG", path, 2048);
  if (n == 0 || n >= 2048) return;
  FILETIME ft;
  GetSystemTimePreciseAsFileTime(&ft);
  unsigned long long t = (unsigned long long)ft.dwHighDateTime << 32 | ft.dwLowDateTime;
  FILE* f = _wfopen(path, L"a");
  if (!f) return;
  fprintf(f, "probe-first-paint %.6f\n", (double)(t - 116444736000000000ull) / 1e7);
  fclose(f);
}

static LRESULT CALLBACK probe_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  static bool painted;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      FillRect(dc, &ps.rcPaint, (HBRUSH)(COLOR_WINDOW + 1));
      EndPaint(window, &ps);
      if (!painted) {
        painted = true;
        log_paint();
        PostMessageW(window, WM_CLOSE, 0, 0);
      }
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = probe_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
  wc.lpszClassName = L"VantrelProbe";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, L"VantrelProbe", L"Vantrel+ probe", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 640, 480, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return (int)msg.wParam;
}
