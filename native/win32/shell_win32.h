// The shell's process-wide Win32 objects and the entry points of its
// window code: start-up, the main window procedure, painting, opening a
// calculator.
#pragma once
#include <windows.h>

#include <cstdint>

#include "native/main_window_state.h"

enum { SHELL_PATH_MAX = 4096 };

// Commands of the menus the main window offers.
enum shell_command_t : int { CMD_EXIT = 103, CMD_PAUSE = 105, CMD_INTERNAL_DEBUGGER = 106, CMD_PASTE_ENTRY = 176 };
// Private messages of the main window.
enum : UINT { WM_APP_RESTART_CLOCK = 0x8029, WM_APP_PASTE_NOTE = 0x8048 };

// Optional theming functions looked up at start-up.
struct theming_t {
  HMODULE uxtheme, dwmapi;
  DWORD build;  // Windows 10 build number, 0 when unknown
  bool wine;
  FARPROC dwm_set_window_attribute, set_window_theme;
  FARPROC allow_dark_mode_for_app, set_preferred_app_mode, allow_dark_mode_for_window, flush_menu_themes;
};

struct shell_process_t {
  HINSTANCE instance;
  HWND main_window;
  HMENU menu_bar, file_menu, edit_menu;
  HFONT ui_font, fixed_font;
  HBRUSH dark_brush, dark_brush_deep;  // 0x242424 and 0x1C1C1C
  bool dark_mode;
  bool keep_proportions;
  bool debug_pacs;  // started with /debug-pacs
  theming_t theming;
  char program_folder[SHELL_PATH_MAX];
  char skin_path[SHELL_PATH_MAX];  // of the current calculator
  char overlay_status[512];
};

extern shell_process_t shell;

// The program: start-up, the message loop and the exit; the exit code.
int shell_main(HINSTANCE instance, int show);

LRESULT CALLBACK main_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void main_paint(HWND window);

// Replaces the window's calculator with the one of the skin; false (with a
// message box) when it cannot be opened.
bool calculator_open(HWND window, const char* skin_path);
// Makes the opened calculator the window's (after the outgoing one's
// autosave, which may refuse: then the new one is freed) and puts the path at
// the front of the recent list.
bool calculator_install(HWND window, calc_t* calc, const char* skin_path, const char* recent_path);
// A .lod file to the V41 import, anything else to calculator_open.
void file_open_by_extension(HWND window, const char* path);
void set_window_title(HWND window);
// Caption from Show Title Bar, menu bar from Show Menu Bar, topmost from
// Always On Top, then the window's shape.
void window_chrome_apply(HWND window);
// Sizes the window for the zoom (0 or less: the model's default zoom).
void face_zoom_apply(HWND window, double zoom);
// The fit rectangle of the window's client area.
RECT compute_fit_rect(HWND window);
// A client point on the picture as a picture point; false outside it.
bool client_to_face_point(HWND window, int x, int y, int32_t* px, int32_t* py);
// The picture's size (0 without a calculator).
int32_t picture_width();
int32_t picture_height();
