// The Instruction Trace window (class VantrelTrace): starts and stops the
// current calculator's instruction trace and shows its status every 500 ms.
#pragma once
#include <windows.h>

#include <cstddef>

enum { TRACE_WINDOW_COMMAND = 142 };

LRESULT CALLBACK trace_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Command 142 shows the window, making it on first use; false for other ids.
bool trace_command(HWND window, int id);
// The window, none before the first use.
HWND trace_window_handle();

// How the window asks for the file and shows its boxes; tests put their own
// in place. The chooser fills path (CHOOSE_FILE_PATH_MAX bytes) and answers
// whether a file was chosen.
struct trace_window_ui_t {
  bool (*choose)(HWND owner, char* path, bool append);
  void (*message)(HWND owner, const char* text, const char* caption, UINT flags);
};
void trace_window_set_ui(const trace_window_ui_t* ui);
