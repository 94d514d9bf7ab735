// The Program Library window: the library's books and programs for the
// current calculator, their details and memory fit, and Load. One per
// process, owned by the main window; closing it hides it.
#pragma once
#include <windows.h>

void program_library_open(HWND owner, HFONT font);
void program_library_refresh();
void program_library_fill();
void program_library_details();
void program_library_key_in(HWND window);
void program_library_layout(HWND window);
// The current calculator's listing model ("" without one) and the HP-41's
// free bytes (-1 when it is not an HP-41).
const char* program_library_model();
int program_library_room();
void program_library_status(const char* text);
HWND program_library_handle();
LRESULT CALLBACK program_library_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Tests: the message box the window asks and tells with (null: the system's).
typedef int (*program_library_box_fn)(HWND owner, const char* text, const char* caption, UINT flags);
void program_library_set_message_box(program_library_box_fn box);
// The message loop's share for the window: its dialog keys (Enter runs
// Load, Tab moves between the controls); true when it was taken.
bool program_library_dialog_message(MSG* message);
