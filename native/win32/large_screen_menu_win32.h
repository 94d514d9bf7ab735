// The "HP-75 Large Screen" popup on Win32: appended to View while the
// calculator has a Large Screen, its checks, and its commands.
#pragma once
#include <windows.h>

// Builds the popup (not yet attached).
void large_screen_menu_build();
// Appends the popup to View with a Large Screen, removes it without one.
void large_screen_menu_attach(HWND window);
// Whether the popup (or its Font popup) is the one opening.
bool large_screen_menu_is(HMENU popup);
// Sets the check marks of the sizes, the key hints and the fonts.
void hp75_update_large_screen_menu();
// Carries out a command of the popup; false for any other id.
bool large_screen_menu_command(HWND window, int id);
