// File > Import/Export V41 Configuration and DM41 Dump, and opening a V41
// configuration as the window's calculator.
#pragma once
#include <windows.h>

// An empty path opens the prepared HP-41CV without a configuration.
bool v41_config_open(HWND window, const char* lod_path);
bool exchange_command(HWND window, int id);
