// The module side of state files: finding the module files a state file
// names, leaving out peripherals that exclude each other, plugging the rest,
// and the RAM pages and X-Memory regions the state files carry.
#pragma once
#include <cstddef>
#include <cstdint>

struct state_module_ops_t;

// Largest module file: the header and 255 pages of the larger page form.
extern const uint64_t module_file_largest;

// The table to install with state_set_module_ops.
const state_module_ops_t* module_state_ops();
// The path may be opened as a module file: a regular file no larger than
// the largest module file (no FIFOs, devices or endless reads).
bool module_path_openable(const char* path);
