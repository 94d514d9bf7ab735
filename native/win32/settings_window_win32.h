// File > Settings on Win32: the modal Settings window.
#pragma once
#include <windows.h>

// Command 173: brings the window forward when it exists, else creates it
// and disables the main window while it is open.
void settings_window_open(HWND main_window);
// The window while it exists (the message loop gives it its keys).
HWND settings_window_handle();
LRESULT CALLBACK settings_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
