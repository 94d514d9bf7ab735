// The main menu's link commands: Virtual HP-IL (124), PIL-Box Serial
// Connection (154), Infrared Printer UDP (127), 82143A Printer UDP (153)
// and 82143A Serial Connection (155), each opening its window once.
#pragma once
#include <windows.h>

// False for any other id.
bool link_command(HWND window, int id);
