// The HP-75's PC keyboard: what is typed goes straight into the machine's
// key buffer, Shift and Ctrl held act as SHIFT and CTL, Caps Lock locks the
// letters, and the face shows held the key that types each character.
#pragma once
#include <cstdint>

struct calc_t;

// A key-down (down true) or key-up of a PC key on the HP-75.
void hp75_pc_key_event(calc_t* calc, int32_t id, int32_t pc_code, bool down);
// Drops every held row (the machine's SHIFT and CTL are its own to let go).
void hp75_pc_keys_clear(calc_t* calc);
// The PC key stands for an HP-75 key: a modifier, or a key that types a
// character.
bool hp75_has_pc_key(int32_t pc_code);
// The PC keys that show the face key with this code, in the order of the
// keyboard help (the modifiers, then the keys typed without SHIFT or CTL,
// then those typed with one); at most capacity, the count.
int hp75_pc_keys_for(int32_t code, int32_t* out, int capacity);
