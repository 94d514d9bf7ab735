// View > Back Label on Win32: the window that shows the current model's
// back-label picture scaled to its client area, with its place remembered
// per model.
#pragma once
#include <windows.h>

// Whether the current calculator's model has a back-label picture.
bool back_label_has_picture();
// Command 180.
void back_label_command(HWND main_window);
HWND back_label_window_handle();
// After a calculator change: closes the window for a model without a
// picture, else moves it to the new model's place.
void back_label_window_update(HWND main_window);
void back_label_window_save_placement();
LRESULT CALLBACK back_label_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
