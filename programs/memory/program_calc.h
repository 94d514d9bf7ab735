// The calculator as the program memory tools see it: its keys and display
// for key-code programs, its RAM for HP-41 user code, and the state file
// requests that make a recovery snapshot. The calculator window fills it.
#pragma once
#include <cstddef>

#include "programs/hp41/hp41_memory.h"
#include "programs/keyrun/key_calc.h"

struct program_calc_ops_t {
  // Saves or loads the whole calculator state at a path; false on failure.
  bool (*state_save)(void* owner, const char* path) = nullptr;
  bool (*state_load)(void* owner, const char* path) = nullptr;
  // Replaces the HP-65's program with a PROG listing; false with the reason.
  bool (*hp65_load)(void* owner, const char* text, char* message, size_t size) = nullptr;
};

struct program_calc_t {
  key_calc_t keys;
  hp41_calc_t hp41;
  void* owner = nullptr;
  const program_calc_ops_t* ops = nullptr;
};
