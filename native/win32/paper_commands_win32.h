// The printer commands of the main menu and the paper window's popup: the
// paper window, Export Image, Tear Off, Copy and Save as Text, the 82143A's
// mode switch and Blue Print Color.
#pragma once
#include <windows.h>

// Commands 112 to 116, 156 to 158 and 195; false for any other id.
bool paper_command(HWND window, int id);
// Asks (owned by `owner`) whether to tear off the printed paper, and does it.
void paper_confirm_tear_off(HWND owner);
// Checks the 82143A mode item the printer's switch stands at.
void printer_mode_menu_check(HWND window);
// Puts Blue Print Color into View above Magnify Display while the
// calculator has a printer, checked from the settings, and takes it out
// otherwise.
void blue_print_menu_update(HWND window);
