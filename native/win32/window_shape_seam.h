// The main window's DWM corners and region after a layout change, which the
// theming of the shell owns; Lock Orientation and Compact Mode call it.
#pragma once
#include <windows.h>

void window_shape_apply(HWND main_window);
