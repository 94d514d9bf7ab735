// The main window's HP-41 module commands: Load Module (the first free
// port), HP-41 Modules (the Ports window), the two module reports and New
// HP-41 Session.
#pragma once
#include <windows.h>

// True when the id is one of these commands (it was handled).
bool module_command(HWND window, int id);
