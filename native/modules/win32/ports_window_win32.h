// The Ports window (class VantrelModules, "HP-41 Modules"): the four ports
// as on the top of the HP-41 with their choice lists and buttons, and the
// 82104A card reader's buttons. The decisions are ports_window_model's.
#pragma once
#include <windows.h>

LRESULT CALLBACK modules_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Creates the window once, then shows it and brings it forward.
void ports_window_show(HWND owner);
// The window, none while it is closed.
HWND ports_window_handle();
// Shows the ports as they are now (nothing while the window is closed).
void ports_window_refresh();
void modules_refresh(HWND window);
// After a change: the owner's menus, this window and the owner's face.
void modules_changed_refresh(HWND window);
void modules_set_status(HWND window, const char* text);
// The port's choice list filled for dropping down.
void modules_fill_choices(HWND window, int port);
int modules_help_height();
// After the Modules Browser picked a catalog row for the port: the row is
// offered and selected in the port's list.
void modules_browser_picked(int port, int row);
// Enters a non-HP catalog row first into the RecentModules registry value.
void recent_modules_remember(int row);
