// The Firmware submenu: the calculator's firmware variants, the switch to
// another one, and the LP board's options.
#pragma once
#include <windows.h>

void firmware_menu_build(HMENU popup);
// Commands 190 to 193, and 218 and 219 (the LP board's options); false for
// any other id.
bool firmware_command(HWND window, int id);
