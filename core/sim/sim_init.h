// Creating a simulator from a calculator definition held in memory, and the
// pieces of simulator creation that live beside the core's sim_alloc.
#pragma once
#include <cstddef>

#include "core/sim/sim.h"

// As sim_init, from definition bytes in memory; `path` is kept as the
// definition path (the caller's string, not copied) and used in messages.
sim_t* sim_init_memory(const char* path, const char* data, size_t len, sim_display_fn display, void* display_data);
// As sim_init_memory with a processor table of the caller's in place of the
// family's (tests with processor tables of their own).
sim_t* sim_init_memory_with_ops(const char* path, const char* data, size_t len, const processor_ops_t* ops,
                                sim_display_fn display, void* display_data);

// As sim_init with a processor table of the caller's in place of the family's.
sim_t* sim_init_with_ops(const char* definition_path, const processor_ops_t* ops, sim_display_fn display,
                         void* display_data);
