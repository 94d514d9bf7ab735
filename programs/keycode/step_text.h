// The words of a key-code step (f LBL A for 42 21 11): built from the
// keyboard legends, with each family's fixed forms.
#pragma once
#include <cstddef>

struct keycode_step_t;

// The words from the legends alone; true when a non-empty text was written.
bool keycode_step_text(const char* model, const char* const* codes, int count, char* out, size_t size);
// The words with the model's fixed forms and the HP-15C's " (USER)"; false
// with out empty when they do not fit or the step has no 1 to 6 codes.
bool listing_step_text(const char* model, const keycode_step_t* step, char* out, size_t size);
// One HP-55 step after the step before it ("31" f, "32" g, or null).
bool hp55_step_text(const char* code, const char* prefix, char* out, size_t size);
// The normalised form of one code of a Voyager step (out of 8 bytes or more).
void voyager_keycode_normalise(const char* base, const keycode_step_t* step, int index, char* out);
