// Reading a key-code program back from the calculator the way a user reads
// it: in PRGM mode, step by step with SST, parsing the display; on the
// calculator itself or on a shadow copy that leaves the user's machine
// untouched.
#pragma once
#include <cstddef>

#include "programs/keyrun/key_calc.h"

enum { READ_BACK_SPLIT_STEPS = 1000, READ_BACK_FIRST_PASS = 650 };

// Reads n steps of program `letter` into out, one "display step" line each,
// numbered from offset + 1; the number of steps read, or -1 when the
// descriptor or step 0 is missing or the calculator stopped. Leaves the
// calculator in RUN mode at the top of memory.
int program_read_back(const key_calc_t* calc, char letter, int steps, int offset, char* out, size_t size);
int program_read_back_self(const key_calc_t* calc, int steps, char* out, size_t size);
// The same on a shadow calculator with the user's memory copied into it.
int program_read_back_shadow(const key_calc_t* calc, int steps, char* out, size_t size);
