// Saving a calculator window's whole state to a state file and loading one
// back into the window: the file fills a fresh simulator, which replaces
// the window's only when the whole file was accepted.
#pragma once
#include "core/state/state_reader.h"

struct calc_t;

// Why a load failed (empty after a success), in the caller's record.
struct state_load_result_t {
  char message[STATE_MESSAGE_MAX];
};

// False without a window or path; releases held keys and writes the state
// with the card in the slot.
bool state_save(calc_t* calc, const char* path);
bool state_load(calc_t* calc, const char* path, state_load_result_t* result = nullptr);
// path is the file read (for a resume a temporary copy); chosen_path the
// file the user chose. On failure the window keeps its simulator, its
// definition path and its card slot; the reason goes into result (when
// given).
bool state_load_copy(calc_t* calc, const char* path, const char* chosen_path, state_load_result_t* result = nullptr);
