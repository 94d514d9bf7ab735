// The HP-75 roads of the program library: an HP-75 file copied in through
// the HP-75's loader, and a BASIC listing typed in as a file.
#pragma once
#include <cstdint>
#include <string>

#include "programs/keycode/listing_result.h"
#include "programs/library/program_library.h"

struct calc_t;

// The program's file bytes (already checked against the catalogue) into
// the running HP-75; the result's status, 0 when loaded.
uint32_t library_load_hp75_file(calc_t* calc, const library_program_t* program, const std::string& bytes,
                                listing_result_t* result);
uint32_t library_type_hp75_listing(calc_t* calc, const library_program_t* program, const std::string& bytes,
                                   listing_result_t* result);
