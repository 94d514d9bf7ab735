// The Program Memory window: the current calculator's program as a list of
// steps over the draft, with its instruction chooser, edits, undo and redo,
// export and apply. At most one exists; it follows the current calculator.
#pragma once
#include <windows.h>

void program_memory_open(HWND owner, HFONT font);
void program_memory_window_close();
// A command of the window (2301 to 2321); Ctrl+Z and Ctrl+Y arrive as 2317 and 2318.
void program_memory_command(int id);
HWND program_memory_handle();
// The message loop's share for the window: Ctrl+Z and Ctrl+Y become Undo and
// Redo, the rest goes through the dialog keys; true when it was taken.
bool program_memory_dialog_message(MSG* message);
LRESULT CALLBACK program_memory_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
