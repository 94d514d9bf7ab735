// The process's one program library, read once from the programs folder
// beside the executable.
#pragma once
#include "programs/library/program_library.h"

// Reads <program folder>\programs\library.xml on the first call (the folder
// 1 to 4095 characters, the path within 4096) and keeps it; later calls
// give what the first one read. Null when it is absent or invalid.
const program_library_t* program_library_load(const char* program_folder);
// The library the first load kept (null before it or when it failed).
const program_library_t* program_library_current();
// Tests: forget the library and read the catalogue at `path` instead at the
// next load (null returns to the programs folder).
void program_library_use_path(const char* path);
