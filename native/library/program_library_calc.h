// The program library against the running calculator: which programs suit
// it, how they fit its memory, and the catalogue as JSON for it.
#pragma once
#include "programs/library/library_fit.h"

struct calc_t;

// The library's view of the calculator (not running without a simulator).
library_calculator_t library_calculator_of(calc_t* calc);
bool program_suits_calculator(const program_library_t* library, int n, calc_t* calc);
bool program_library_fit(const program_library_t* library, int n, calc_t* calc, library_fit_t* fit);
// A new JSON text the caller frees, or null.
char* program_library_json(const program_library_t* library, calc_t* calc, bool all_models);
