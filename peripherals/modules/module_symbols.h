// The symbol file beside a module file ("<path>.sym"): names of addresses
// in the module's pages, kept only when the whole file is sound.
#pragma once

struct plugged_module_t;

enum { MODULE_SYMBOLS_MAX = 4096 };

// Reads the symbols of the module's file into the record (none when the
// file is absent, belongs to another file or has a bad line).
void module_read_symbols(plugged_module_t* module);
