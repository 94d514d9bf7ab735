// The HP-75's typing path: the key character that a PC key types, the key
// of the HP-75 keyboard (and its shift state) that types a key character,
// and the key table of the keyboard help.
#pragma once
#include <cstddef>
#include <cstdint>

enum { HP75_SHIFT_NONE = 0, HP75_SHIFT_SHIFT = 1, HP75_SHIFT_CTL = 2 };
enum { HP75_FACE_SHIFT = 128, HP75_FACE_CTL = 129, HP75_KEY_LOCK = 72 };

// The 46 PC keys of the HP-75's keyboard help, in their order.
enum { HP75_HELP_KEYS = 46 };
extern const int32_t hp75_help_order[HP75_HELP_KEYS];
// The HP-75 key character a PC key types; 0 for none.
int hp75_pc_key_char(int32_t pc_code);
// Bits 0 to 6 the key code, bits 8 and 9 the shift state; 0 for no key.
uint16_t hp75_char_key(int character);
// The legend of an HP-75 key code; none when the code has no key.
const char* hp75_key_legend(int key);
// The Keyboard message's paragraph and key table for the HP-75 (same
// length conventions as the other help texts).
int hp75_mapping_text(char* out, size_t size);
int hp75_keyboard_help(char* out, size_t size);
