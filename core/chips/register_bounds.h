// Register setters that refuse out-of-range values, for registers that the
// emulation later uses as indexes or counts. The row's count argument is the
// largest value the register may hold.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/chips/chip.h"

// Stores the value when it is not above count.
bool bounded_set(sim_t* sim, chip_t* chip, void* element, size_t size, uint64_t value, int count);
// The same for a signed register that also holds -1 ("none"): the value is
// taken as a signed 32-bit number (zero- or sign-extended) from -1 to count.
bool bounded_signed_set(sim_t* sim, chip_t* chip, void* element, size_t size, uint64_t value, int count);
