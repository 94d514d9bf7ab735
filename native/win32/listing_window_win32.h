// A plain window that shows a long text read-only: a tool window whose
// client area is one multi-line edit control (id 1). The caller keeps the
// window's handle in a variable of its own, which is cleared when the window
// goes; showing again with the same variable reuses the window.
#pragma once
#include <windows.h>

HWND listing_window_show(HWND owner, HWND* handle, const wchar_t* title, int x, int y, int width, int height,
                         DWORD extra_style);
// Puts a UTF-8 text (lines ending in LF or CR LF) into the window's edit
// control; false when the text is not UTF-8.
bool listing_window_set_text(HWND window, const char* text);
LRESULT CALLBACK listing_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
