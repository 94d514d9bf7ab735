// The main window's side of saving and resuming: the message boxes and the
// LastState registry key installed at start-up, the state commands of the
// File and Edit menus, the resume offer when a calculator is chosen, and the
// snapshot when the window closes.
#pragma once
#include <windows.h>

struct skin_catalog_entry_t;

void recovery_shell_install(HWND window);
// Save State As (101), Open State (102) and Factory Reset (194); false for
// any other command.
bool recovery_command(HWND window, int id);
// Opens the entry's calculator with the offer to resume its saved state.
bool recovery_open_entry(HWND window, const skin_catalog_entry_t* entry);
// WM_CLOSE: the snapshot of Auto Save On Exit; false keeps the window open.
bool recovery_window_closing(HWND window);
