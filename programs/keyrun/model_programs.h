// Programs of the two calculators that the keystroke runner cannot reach
// alone: the HP-65's program registers written and read back directly, and
// one HP-95C program slot read through a shadow calculator.
#pragma once
#include <cstddef>
#include <cstdint>

#include "programs/keycode/listing_result.h"
#include "programs/keycode/listing_text.h"
#include "programs/keyrun/key_calc.h"

// Writes an HP-65 listing into the program registers and verifies it; the
// result's status (0, 5, 6 or 7).
uint32_t hp65_load_listing(const key_calc_t* calc, const program_listing_t* listing, listing_result_t* result);
// The listing of slot 'A' to 'D'; its step count, or -1 with out empty.
int hp95c_slot_listing(const key_calc_t* calc, char slot, char* out, size_t size);
