// Making a tool window of one of the tool window kinds: tool-window frame,
// owned (not parented) by the main window, the kind's default title and,
// for a resizable kind, a sizing frame.
#pragma once
#include <windows.h>

// The window, or none when it cannot be made (an unknown kind included).
// `title` none takes the kind's default title; `extra_style` is added to
// caption and system menu.
HWND tool_window_create(HWND owner, int kind, const wchar_t* class_name, const char* title, int x, int y, int width,
                        int height, DWORD extra_style, void* creation_parameter);
