// The HP-75's windows and commands: the HP-75 Modules window (class
// VantrelHp75Modules), the HP-IL Devices window (class VantrelHp75Hpil),
// Load Program with its dialog, and the clock option.
#pragma once
#include <windows.h>

LRESULT CALLBACK hp75_modules_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK hp75_hpil_devices_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The windows, none while closed.
HWND hp75_modules_window();
HWND hp75_hpil_devices_window();
// Commands 196 (HP-75 Modules), 5011 (HP-IL Devices), 5012 (clock from the
// computer) and 5013 (Load Program); false for another command.
bool hp75_command(HWND window, int id);
// Load Program on a chosen file for the current calculator.
void hp75_load_program_command(HWND window, const char* path);
