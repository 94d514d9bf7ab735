// The main window's face follows its client area (native/face_sizing).
#pragma once
#include <windows.h>

// Builds the current calculator's face for the window's client size; called
// when the window is sized and after a zoom. Nothing for a bitmap skin or a
// minimised window.
void window_layout_face(HWND window);
