// The Keyboard message's two blocks for the window's calculator: what its
// PC keyboard does, and the table of its keys. Same length conventions as
// the key map's help texts (UTF-8, never past size, the whole length).
#pragma once
#include <cstddef>

struct calc_t;

// The HP-75's paragraph, else the description of the skin's model ("" for
// the model without a skin).
int keymap_mapping_text(const calc_t* calc, int mode, char* out, size_t size);
// The HP-75's key table, else the built-in map's list of the skin's model.
int keymap_keyboard_help(const calc_t* calc, int mode, char* out, size_t size);
