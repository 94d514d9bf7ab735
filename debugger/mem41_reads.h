// Reads of HP-41 RAM: the ALPHA register and the user flags. Every read goes
// to the simulator's RAM; nothing is cached.
#pragma once
#include <cstdint>

#include "debugger/debug_target.h"

enum mem41_status_t : int {
  MEM41_OK = 0,
  MEM41_NOT_SUPPORTED = 1,   // not an HP-41
  MEM41_OUT_OF_RANGE = 2,    // no calculator, no output, or no such register or flag
  MEM41_UNREPRESENTABLE = 3,
  MEM41_CORRUPT = 4,         // a register could not be read
  MEM41_TOO_MANY = 5,
};

enum { MEM41_ALPHA_MAX = 24 };

// MEM41_OUT_OF_RANGE without a calculator or output, MEM41_NOT_SUPPORTED
// for a calculator that is no HP-41, else MEM41_OK.
mem41_status_t mem41_check_target(const debug_target_t* target, const void* out);

// The status as text ("unknown status" for any other value).
const char* mem41_status_text(int status);

// The ALPHA register's characters left to right without its NUL bytes;
// `out` holds MEM41_ALPHA_MAX + 1 bytes and is empty on failure.
mem41_status_t mem41_read_alpha(const debug_target_t* target, char out[MEM41_ALPHA_MAX + 1]);
// User flag n (0-55): out 0 or 1.
mem41_status_t mem41_read_flag(const debug_target_t* target, int n, uint8_t* out);
