// The values a chip register may take when it comes from outside (a state
// file, the register editor, an import): within its width and, for the
// registers that the chips use as positions, counts or pointers, within the
// range the chip can index.
#pragma once
#include <cstdint>

struct sim_t;
struct chip_t;

bool register_value_valid(sim_t* sim, chip_t* chip, const char* name, uint64_t value);
// The value has no bit set at or above the width (widths of 64 and more take any value).
bool register_width_valid(int width, uint64_t value);
