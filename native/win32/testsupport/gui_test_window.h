// What the in-process GUI tests share: window classes registered once, and
// a pump that dispatches the messages waiting on the thread.
#pragma once
#include <windows.h>

// Registers the class (arrow cursor) unless it exists already.
void gui_test_register_class(const wchar_t* name, WNDPROC proc, int background = 0);
void gui_test_pump();
// A click in the middle of a control (button down and up), then a pump.
void gui_test_click(HWND control);
