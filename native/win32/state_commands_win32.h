// File > Save State As and File > Open State, and the model's last state.
#pragma once
#include <windows.h>

void save_state_command(HWND window);
void open_state_command(HWND window);
// Opens the state file into the window's calculator; true when the window
// now runs the file's state. Says why in a message box when it does not.
bool state_restore(HWND window, const char* path);
// Records the file as the model's last state (LastState values).
void last_state_save(const char* model, const char* path);
