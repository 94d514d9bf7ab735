// The Modules Browser (class VantrelModuleBrowser, "HP-41 Modules
// Browser"): the catalog's modules filtered by kind and a search text, the
// selected one's information, and Select, which picks it for a port of the
// Ports window. It is modal to the Ports window.
#pragma once
#include <windows.h>

// Opens the browser for the port, or brings the open one forward (its port stays).
void module_browser_open(HWND ports_window, int port);
void module_browser_close();
HWND module_browser_handle();
LRESULT CALLBACK module_browser_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
