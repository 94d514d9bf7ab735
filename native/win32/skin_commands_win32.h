// The skin commands of the main window: the Select skin and Variant menus,
// filled from the skin catalog, choosing a skin from them, the magnified
// display, the keyboard-mapping hints and Rotate Orientation.
#pragma once
#include <windows.h>

#include "skins/catalog/skin_menu.h"

// The model and skin path of the window's calculator (model none without).
skin_menu_current_t skin_current();

// Fills both menus for the window's calculator (empty without one).
void skin_menus_fill(HMENU select_menu, HMENU variant_menu);
// Whether the menus have items to offer.
bool skin_menus_enabled();
// Ticks and enables Magnify Display and Show Keyboard Mappings.
void skin_menus_refresh(HMENU menu);
// A command of those menus: true when it was one.
bool skin_menu_command(HWND window, int id);
// Exchanges the window's skin for the KML's; false (after a message box
// captioned "Select skin") when that fails.
bool select_skin_file(HWND window, const char* kml_path);
// Turns a face skin to its other face, or selects the model's skin of the
// other orientation; a message box captioned "Rotate Orientation" when
// neither can be done.
void rotate_orientation(HWND window);
