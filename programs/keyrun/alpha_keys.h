// The HP-41 keys that type a character in ALPHA mode.
#pragma once
#include <cstdint>

enum { HP41_SHIFT_KEY = 31 };

// One or two key codes (the shift key 31 first) for the byte; 0 when ALPHA
// mode has no key for it. Upper- and lower-case letters type the same key.
int hp41_alpha_keys(char c, int32_t keys[2]);
