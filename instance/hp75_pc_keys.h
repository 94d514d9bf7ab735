// The HP-75's PC keyboard: what is typed goes straight into the machine's
// key buffer, Shift and Ctrl held act as SHIFT and CTL, Caps Lock locks the
// letters, and the face shows held the key that types each character.
#pragma once
#include <cstdint>

struct calc_t;

// A key-down (down true) or key-up of a PC key on the HP-75.
void hp75_pc_key_event(calc_t* calc, int32_t id, int32_t pc_code, bool down);
// Drops every held row and lets go of SHIFT and CTL.
void hp75_pc_keys_clear(calc_t* calc);
