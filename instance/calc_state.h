// Saving a calculator window's whole state to a state file and loading one
// back into the window: the file fills a fresh simulator, which replaces
// the window's only when the whole file was accepted.
#pragma once

struct calc_t;

// False without a window or path; releases held keys and writes the state
// with the card in the slot.
bool state_save(calc_t* calc, const char* path);
bool state_load(calc_t* calc, const char* path);
// path is the file read (for a resume a temporary copy); chosen_path the
// file the user chose. On failure the window keeps its simulator, its
// definition path and its card slot; the reason is in state_load_message.
bool state_load_copy(calc_t* calc, const char* path, const char* chosen_path);
// Why the last load failed (empty after a success).
const char* state_load_message();
