// Exchanging an HP-41 with other emulators and calculators: V41
// configurations and DM41 memory dumps.
#pragma once
#include <cstddef>

struct calc_t;

// True when the configuration was applied to the calculator (an HP-41),
// which then runs a fresh machine; the old one stays otherwise, and `error`
// holds why (it is emptied on success).
bool v41_import(calc_t* calc, const char* lod_path, char* error, size_t error_size);
// Writes the running HP-41 as a configuration with its module files beside it;
// on failure every file it created is removed again.
bool v41_export(calc_t* calc, const char* lod_path);
bool dm41_import(calc_t* calc, const char* path);
bool dm41_export(calc_t* calc, const char* path);
// The ":BREAKPT" lines of the breakpoints (one per address and bank, CR LF
// each) into the buffer; their length, or -1 past 100 pairs or a full buffer.
int v41_breakpoints_text(calc_t* calc, char* buffer, size_t size);
