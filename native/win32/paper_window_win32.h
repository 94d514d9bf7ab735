// The paper window (class VantrelPaper): the current calculator's paper as a
// strip that follows new print, with scrolling, click-to-tear-off and a
// popup menu whose commands go to the main window.
#pragma once
#include <windows.h>

LRESULT CALLBACK paper_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Shows the window, creating it first when there is none.
void paper_window_show(HWND owner);
// The window, none while it is closed.
HWND paper_window_handle();
