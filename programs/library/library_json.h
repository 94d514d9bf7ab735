// The catalogue as one JSON object for a calculator.
#pragma once
#include "programs/library/library_fit.h"

// {"model":...,"books":[...]} without white space: the books with at least
// one included program (all of them with `all_models`, else those that
// suit the calculator), each program with its fit. A new text the caller
// frees, or null when it could not be built.
char* library_json_text(const program_library_t* library, const library_calculator_t* calc, bool all_models);
