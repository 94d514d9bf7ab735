// The main window's commands beyond Exit and Pause: the File, View and
// recent-list commands that this program has the work for.
#pragma once
#include <windows.h>

// Runs the command; commands without work here do nothing.
void shell_command(HWND window, int id);
