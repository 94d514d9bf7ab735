// Windows of the GUI tests: their classes, registered once per test
// program, and the message pump that lets a window act on posted input.
#pragma once
#include <windows.h>

// Registers the class once (a second call with the name does nothing), with
// the arrow cursor and the given background (none: the window paints it).
void gui_test_register_class(const wchar_t* name, WNDPROC proc, HBRUSH background = nullptr);
// Dispatches every message waiting for the thread.
void gui_test_pump();
// A click in the middle of a control (button down and up), then a pump.
void gui_test_click(HWND control);
