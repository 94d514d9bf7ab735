// Reading one element of a chip register named by its descriptor.
#pragma once
#include <cstdint>

struct sim_t;
struct chip_t;

// False when the chip has no register of that name or the read fails.
bool read_register_by_name(sim_t* sim, chip_t* chip, const char* name, int element, uint64_t* value);
