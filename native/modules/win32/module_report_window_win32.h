// The HP-41 ROM Page View and Module Information reports, each in a
// resizable tool window that shows the text read-only.
#pragma once
#include <windows.h>

// Makes the report of the tool window kind (8 ROM Page View, 9 Module
// Information) and shows it; the window is made once per kind and refilled.
void module_report_show(HWND owner, int kind);
// The kind's report window, none while it is closed.
HWND module_report_window(int kind);
