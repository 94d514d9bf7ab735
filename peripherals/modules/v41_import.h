// Applying a V41 configuration to a fresh HP-41 simulator: the base
// machine, the modules in their ports, chip registers, RAM, breakpoints and
// the raw programs it appends.
#pragma once
#include <cstddef>
#include <cstdint>

#include "peripherals/modules/v41_config.h"

struct sim_t;

enum { V41_PATH_MAX = 4096 };

// Where a module or raw file that a configuration names is: beside the .lod,
// in its sub-folder, relative to the current folder, or in the module
// folders of the installation. Device names and anything but a plain file
// are refused.
bool v41_module_path(const char* lod_path, sim_t* sim, std::string_view text, const char* suffix,
                     const char* subfolder, char* out, size_t cap);
// First chip of the kind: the register by name, the element below its count
// and the value within its width; then the write.
bool chip_kind_register_write(sim_t* sim, int kind, const char* name, int element, uint64_t value);
bool chip_kind_register_read(sim_t* sim, int kind, const char* name, int element, uint64_t* value);
// Enabled 0 or 1 and bank << 16 | address: adds it and succeeds when the
// list then holds it in that state.
bool v41_breakpoint_add(sim_t* sim, uint64_t enabled, uint64_t value);

struct v41_apply_t {
  const v41_config_t* config;
  const char* lod_path;
  char error[V41_ERROR_MAX];
  bool plan_failed;
  unsigned skipped_nonzero;  // RAM registers with a value that the machine lacks
};

// Fills a fresh simulator from the configuration; false with the error set.
bool v41_apply(sim_t* sim, v41_apply_t* apply);
