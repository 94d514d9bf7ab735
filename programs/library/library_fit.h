// Which library programs suit a calculator and how they fit its memory,
// from a view of the calculator that needs no running machine.
#pragma once
#include <cstdint>

#include "programs/hp41/hp41_memory.h"
#include "programs/library/program_library.h"

struct library_calculator_t {
  bool running;             // a calculator with a simulator is open
  const char* model;        // its listing model, "" without one
  bool card_reader_module;  // an HP-41 with the 82104A plugged
  // The HP-41 memory figures with `extra_bytes` to be loaded; false when
  // they cannot be read (or for other calculators: none).
  bool (*memory_info)(void* context, int32_t extra_bytes, hp41_memory_info_t* out);
  void* context;
};

void library_fit_clear(library_fit_t* fit);
// Program n suits the calculator: its listing model, or an HP-67 or HP-97
// listing on an HP-41 that can translate it with its card reader.
bool library_program_suits(const program_library_t* library, int n, const library_calculator_t* calc);
// Fills the fit of program n; whether it produced figures (HP-75 programs
// give none and true).
bool library_program_fit(const program_library_t* library, int n, const library_calculator_t* calc, library_fit_t* fit);
