// The listing text window (class VantrelListing): a long text shown in a
// read-only window of its own.
#pragma once
#include <windows.h>

// Shows the text titled `title` at (x, y) with the size; the window, or none
// when it could not be shown.
HWND listing_window_show(HWND owner, const char* title, const char* text, int x, int y, int width, int height);
