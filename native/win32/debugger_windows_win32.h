// The Internal Debugger window (class VantrelDebugger, with its drag
// preview VantrelDragPreview), the Breakpoints window (VantrelBreakpoints)
// and the Step N window (VantrelStepN), the main-window commands that open
// them and the refreshes the shell calls after a change.
#pragma once
#include <windows.h>

LRESULT CALLBACK debugger_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK drag_preview_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK breakpoints_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK step_n_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Commands 106 and 107 (Internal Debugger, and Into), 121 (Breakpoints) and
// 186 (Step N); false for other commands.
bool debugger_window_command(HWND main_window, int id);

// Releases the calculator's keys, stops it and checks Edit > Pause.
void calculator_pause();

void debugger_open(HWND owner);
void debugger_refresh();
void debugger_reset_view();
void debugger_notify_changed();
void debugger_set_status(const char* text);
// Follow mode off: the code panel shows the program counter again.
void debugger_clear_follow();
void debugger_command(HWND owner, int id);
HWND debugger_item(int id);
HWND debugger_handle();
// The main message loop's hook: function keys of the window and its
// controls become commands; true when the message was handled.
bool debugger_translate_key(MSG* message);

void breakpoints_refresh();
HWND breakpoints_handle();
HWND step_n_handle();
