// A key-code program as the program memory tools hold it: up to 512 steps of
// key codes with their words; read from tab-separated rows, from a listing
// or from the calculator, written as rows or as a listing, keyed into the
// calculator with a recovery snapshot, and its absolute branch targets moved
// after an insert or delete.
#pragma once
#include <cstddef>
#include <cstdint>

#include "programs/keycode/keycode_step.h"
#include "programs/keycode/listing_result.h"

struct program_calc_t;

enum { KEYCODE_PROGRAM_STEPS = 512 };

struct keycode_program_t {
  char model[32];
  int32_t step_count;
  keycode_step_t steps[KEYCODE_PROGRAM_STEPS];
};

// Tab rows "number<TAB>codes<TAB>words[<TAB>u]"; false with the reason (none
// without a message buffer).
bool keycode_program_from_rows(const char* model, const char* text, keycode_program_t* program, char* message,
                               size_t size);
// The rows of a program; the length written (output stops at the buffer's end).
size_t keycode_program_rows(const keycode_program_t* program, char* out, size_t size);
// "model: ..." and one "NN  words  codes[ u]" line a step.
size_t keycode_program_text(const keycode_program_t* program, char* out, size_t size);
// A listing of the model's group, or translated to the model.
bool keycode_program_from_listing(const char* model, const char* text, keycode_program_t* program, char* message,
                                  size_t size);
// Moves every absolute branch target at or behind position by delta (+1 or
// -1) on models whose steps carry step numbers; false with the reason.
bool keycode_branch_renumber(const char* model, keycode_step_t* steps, int32_t count, int32_t position,
                             int32_t delta, char* message, size_t size);

// The program read back from the calculator: its step count, or -1 with the
// result's status and message.
int keycode_program_read(const program_calc_t* calc, keycode_program_t* program, listing_result_t* result);
// Keys the program in after saving the calculator's state to the recovery
// path, and loads that state back when keying in fails; the result's status.
uint32_t keycode_program_apply(const program_calc_t* calc, const keycode_program_t* program,
                               const char* recovery_path, listing_result_t* result, bool* restore_failed);
