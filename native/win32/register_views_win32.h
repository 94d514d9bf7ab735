// The register and memory windows of the debugger: Stack and Registers
// (class VantrelUserRegisters), the HP-41 Memory Editor (VantrelMemoryEdit)
// and the Nut RAM Editor (VantrelNutRam); the main-window commands that
// open them and the refresh of the open ones after a change.
#pragma once
#include <windows.h>

LRESULT CALLBACK user_registers_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK memedit_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK nut_ram_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Commands 205 (Stack and Registers), 152 (HP-41 Memory Editor) and 210
// (Nut RAM Editor); false for other commands.
bool register_view_command(HWND main_window, int id);

void show_user_registers(HWND parent);
void user_registers_refresh();
void user_registers_reload();
HWND user_registers_handle();
void show_memory_editor(HWND parent);
HWND memory_editor_handle();
void show_nut_ram_editor(HWND parent);
void nut_ram_refresh(bool force);
HWND nut_ram_handle();

// Some register view is open.
bool live_views_open();
// Brings every open register view up to date.
void live_views_refresh();
// Passes Tab, Enter and Escape of the views' controls as dialog keys; true
// when the message was handled.
bool register_views_dialog_message(MSG* message);
