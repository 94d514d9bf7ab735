// The Program Debugger window (class VantrelProgramDebugger): the steps of
// the calculator's own program with the current step and the program-step
// breakpoints, and buttons that run and step it.
#pragma once
#include <windows.h>

// Shows the window (made when the calculator's program memory can be
// stepped), restored, in front and refreshed.
void progdbg_open(HWND owner);
// Brings the window up to date with the calculator.
void progdbg_refresh();
HWND progdbg_handle();
// The main message loop's hook: F5, F11, F7, F8, F9, F6 and F2 in the
// window or its controls become its buttons, and its controls take dialog
// keys; true when the message was handled.
bool progdbg_translate_key(MSG* message);
LRESULT CALLBACK progdbg_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
