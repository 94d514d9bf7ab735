// Window theming on Win32: dark mode that follows the system's app theme,
// the dark colours of the program's windows, dialogs and controls, and the
// outline of a window without title bar.
#pragma once
#include <windows.h>

// The system asks for dark apps (no high contrast, AppsUseLightTheme 0).
bool theme_is_dark_preferred();
// Records the flag and calls the app-wide switch and the menu refresh when present.
void theme_set_dark(bool dark);
// Themes a top-level window of the program and its children for the flag.
void theme_window(HWND window);
void theme_child(HWND control);
// Installs (and removes) the UI thread's CBT hook that themes windows as
// they are activated.
void theme_hook_install();
void theme_hook_remove();
// The main window's WM_SETTINGCHANGE (the high-contrast setting, a change
// without section, or the section "ImmersiveColorSet"): re-themes every
// window of the thread when the system's choice changed.
void theme_settings_changed(HWND main_window, WPARAM setting, LPARAM section);
// DWM corners and border and the window region of a window without title
// bar, after every layout, resize, zoom and chrome change.
void window_shape_apply(HWND main_window);
