// The programs of the running calculator by kind: which kind of program
// memory it has, its programs, the text of one of them and the way back
// from text into the calculator.
#pragma once
#include <cstddef>

#include "programs/keycode/program_view.h"

struct program_calc_t;
struct program_entry_t;
struct keycode_program_t;

// The kind of program memory (program_kind_t); none without a calculator.
int listing_program_model(const program_calc_t* calc);
// The programs: HP-95C "A" to "D", HP-65 "All steps", HP-41 the programs in
// memory; their count.
size_t listing_program_list(const program_calc_t* calc, program_entry_t* entries, size_t capacity);
// The display listing of program n (free with free()); none on failure.
char* listing_text(const program_calc_t* calc, size_t n);
// The first n steps read back on a shadow calculator, one "step  codes"
// line each (free with free()); none for n = 0 or on failure.
char* listing_voyager_text(const program_calc_t* calc, int n);
// The text of program n that reads back losslessly (free with free()); key-code
// models take the given program when its model is the calculator's.
char* program_text(const program_calc_t* calc, size_t n, const keycode_program_t* program);
// Writes text back as program n; false with the reason.
bool program_write_text(const program_calc_t* calc, size_t n, const char* text, char* message, size_t size);
// Keys a listing into HP-95C slot 0 to 3; false with the reason.
bool hp95c_load_slot(const program_calc_t* calc, int slot, const char* text, bool add_slot, char* message,
                     size_t size);
