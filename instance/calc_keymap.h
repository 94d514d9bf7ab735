// The PC keyboard of the calculator in the main window: the calculator keys
// a PC key stands for (the model's built-in map, else the skin's scancode
// blocks; a map without digit keys takes its digits and operators from the
// blocks too), and the presses and releases they make. The HP-75 types
// through its own path.
#pragma once
#include <cstdint>

struct calc_t;

enum { KEYMAP_CODES_MAX = 256 };

// Some button of the skin carries the key code.
bool skin_has_key(const calc_t* calc, int32_t code);
// The keys of the skin's scancode blocks for a PC key; false when the
// search passes its bounds or no block matches.
bool kml_scancode_keys(const calc_t* calc, int32_t pc_code, int32_t* codes, int* count);
// The calculator keys a PC key stands for (room for KEYMAP_CODES_MAX);
// false only when a scancode search passes its bounds.
bool keymap_pc_key_codes(const calc_t* calc, int32_t pc_code, int32_t* codes, int* count);
// The PC key stands for some key of this calculator.
bool keymap_has_key_for(const calc_t* calc, int32_t pc_code);
// A key-down (repeated while the key auto-repeats) or key-up of a PC key.
void keymap_pc_key_event(calc_t* calc, int32_t id, int32_t pc_code, bool down);

// The PC keys that type a calculator key, in candidate order (at most
// `capacity`); the count.
int keymap_pc_keys_for(const calc_t* calc, int32_t code, int32_t* out, int capacity);
// Up to two short names of PC keys that type the key, each in 16 bytes of
// the 32 (the second from byte 16); the count.
int keymap_key_hints(const calc_t* calc, int32_t code, char out[32]);
