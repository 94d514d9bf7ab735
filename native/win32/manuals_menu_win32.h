// The HP Documentation popup on Win32: refilled from the current calculator
// as it opens, and its commands.
#pragma once
#include <windows.h>

// Deletes the popup's items and appends the current calculator's manuals.
void manuals_menu_rebuild(HMENU popup);
// Command 28000 + i: opens entry i of the last rebuilt list in the browser,
// or says that its link is not included.
void manual_open(HWND window, int i);
