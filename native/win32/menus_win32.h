// The main window's menus on Win32: built from the portable menu tree, kept
// in step with the calculator's capabilities, refreshed as a popup opens,
// and the calculator window's context menu.
#pragma once
#include <windows.h>

#include "native/menu_model.h"

// Builds the menu bar and captures the item table of File and Tools.
void menus_build();
// The handle of a popup of the tree.
HMENU menu_popup(menu_popup_t popup);
// The menu bar (also while it is not attached to the window).
HMENU main_menu(HWND window);
// Brings File and Tools up to date with the current calculator; touches the
// menus only when the capability word or the open state changed.
void menu_bar_refresh(HWND window);
// WM_INITMENUPOPUP: checks, enabling and the lists filled on opening.
void menu_popup_refresh(HWND window, HMENU popup);
// WM_CONTEXTMENU at a screen point ((-1, -1) from the keyboard).
void context_menu_show(HWND window, int screen_x, int screen_y);
// Rebuilds the Recent Calculators submenu from the list.
void recent_menu_rebuild(HWND window);
// Checks the speed item of the multiplier (0: Maximum).
void speed_menu_check(double multiplier);
