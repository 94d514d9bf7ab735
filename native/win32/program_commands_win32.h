// The main window's Paste (176) and Load Program Listing (182) commands and
// the paste's cancel, over the Win32 clipboard, dialogs and title.
#pragma once
#include <windows.h>

// True when the command was one of these.
bool program_command(HWND window, int id);
// Cancels a running paste; restores the title and, with notify, posts the
// cancel notice.
void paste_cancel_win32(HWND window, bool notify);
