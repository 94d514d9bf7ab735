// The common open and save dialogs with the program's flags and default
// extension rule.
#pragma once
#include <windows.h>

#include "native/file_filter.h"

enum { CHOOSE_FILE_PATH_MAX = 4096 };

// True when the user confirmed a file; `path` (CHOOSE_FILE_PATH_MAX bytes,
// UTF-8) then holds its full path. Its content on entry is the initial name.
// A given extension (without its dot) replaces the filter's default one.
bool choose_file(HWND owner, char* path, bool save, file_filter_id_t filter, const char* extension = nullptr);
