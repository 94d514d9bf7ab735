// Loading a library program into the running calculator, and the preview
// of what loading a listing into an HP-41 would do.
#pragma once
#include <cstddef>
#include <cstdint>

#include "programs/keycode/listing_result.h"
#include "programs/library/program_library.h"

struct calc_t;

// Checks the program file against its digest and loads it by the road its
// format and the calculator call for; the result's status (0 loaded).
// `confirmation`: clear program memory first (key-code listings), replace
// the whole program memory (HP-65), or use the translation's added exit,
// labels and return.
uint32_t program_library_load_program(calc_t* calc, const program_library_t* library, int n, bool confirmation,
                                      listing_result_t* result);
// For a listing that an HP-41 would translate: true and the text that
// describes the load, changing nothing; false with a message otherwise.
bool program_library_hp41_preview(calc_t* calc, const program_library_t* library, int n, char* out, size_t size);
