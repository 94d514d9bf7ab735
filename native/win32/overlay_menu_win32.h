// The Overlay submenu of the View menu on Win32, its commands (4000 to
// 4999 and 5100 on), and the face commands Lock Orientation and Compact
// Mode. The plan is native/overlay_menu.
#pragma once
#include <windows.h>

// Builds the popup for the calculator of the main window.
void overlay_menu_build();
// Takes the popup out of View, rebuilds, inserts, checks and enables it.
void overlay_menu_update(HWND window);
void overlay_browse(HWND window);
void overlay_choose(HWND window, int n);
// Routes the overlay, Lock Orientation and Compact Mode commands; false
// for any other.
bool overlay_command(HWND window, int id);
// Checks and enables Lock Orientation and Compact Mode.
void face_option_menu_update(HMENU menu);
