// Child controls of the program's windows, all in the user-interface font.
#pragma once
#include <windows.h>

// The font that new child controls get (the shell sets it once its fonts are
// made); until then the stock GUI font.
void child_window_set_font(HFONT font);
// A visible child control (CreateWindowExA) of `parent` with the given
// class, text, extra style, place and control id, given the interface font;
// none on failure.
HWND new_child_window(HWND parent, const char* window_class, const char* text, DWORD style, int x, int y, int w,
                      int h, int id);
