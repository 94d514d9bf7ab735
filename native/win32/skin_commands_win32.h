// The Select skin and Variant submenus with their commands, and the
// Firmware submenu with the switch to another firmware variant.
#pragma once
#include <windows.h>

#include "skins/catalog/skin_menu.h"

// The model and skin path of the window's calculator (model none without).
skin_menu_current_t skin_current();
void skin_popup_fill(HMENU popup, skin_menu_kind_t kind);
// Loads the skin into the window's calculator; false (after a message box)
// when it cannot.
bool select_skin_file(HWND window, const char* kml_path);
// Commands 1000 to 1256 (catalog entries and the default entry) and 159
// (Browse...); false for any other id.
bool skin_command(HWND window, int id);

void firmware_menu_build(HMENU popup);
// Commands 190 to 193, and 218 and 219 (the LP board's options).
bool firmware_command(HWND window, int id);
