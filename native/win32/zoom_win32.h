// The window's zoom on Win32: what the window and its monitor measure, the
// sizing of the window for a zoom, the saved per-model zoom and the Zoom
// submenu's steps. The arithmetic is native/zoom_math.
#pragma once
#include <windows.h>

#include "native/zoom_math.h"

double window_zoom_default(HWND window);
void zoom_fit_info(HWND window, zoom_fit_info_t* info);
// The zoom the picture is shown at now (1 without a calculator).
double current_zoom(HWND window);
// Stores the current zoom of the model under ModelZoom (not while the
// window sizes itself, nor minimised or maximised).
void zoom_save(HWND window);
// Deletes the model's saved zoom.
void zoom_forget(HWND window);
// The next larger or smaller step that fits, or -1.
int zoom_step_next_for(HWND window, bool larger);
// Applies step i of the steps built for the window; false when there is none.
bool zoom_step_apply(HWND window, int step);
// The opening zoom for the window (no saved zoom).
double zoom_default_for_window(HWND window);
void zoom_menu_rebuild(HWND window, HMENU zoom_menu);
// WM_SIZING: keeps the picture's proportions while the user drags an edge,
// except for a face skin sizing freely (Keep Proportions off, or on with Ctrl
// held). False when the message is left to the default procedure.
bool sizing_message(HWND window, int edge, RECT* proposed);
// Edge dragging of a window without title and menu bars: a calculator is
// open, neither bar is shown and the window is neither maximised nor
// minimised.
bool borderless_resize_allowed(HWND window);
// Places the size grip (size_grip_rect) for the window's client area, inside
// the region (window coordinates, the client at offset x, y) when one is
// given; the main window paints it and its hit test finds it.
void size_grip_place(HWND window, HRGN region, int offset_x, int offset_y);
// The grip last placed, in client coordinates (empty when there is none).
rect_t size_grip_current();
