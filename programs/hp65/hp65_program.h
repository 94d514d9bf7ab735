// HP-65 program memory as the Classic processor chip's registers: the names
// of the 64 step codes, reading and writing the 100 steps, and the "PROG"
// text of a program.
#pragma once
#include <cstdint>

struct sim_t;
struct chip_t;

enum { HP65_STEPS = 100, HP65_KEYCODE_TEXT_MAX = 15 };

// The key-code text of a step code ("35 01" ...), none for codes without
// one (39, 40, 57, 61, 63 and above 63).
const char* hp65_keycode_name(int code);
// The lowest code whose text equals the text with its white space
// collapsed (at most 15 characters kept), or -1.
int hp65_keycode_index(const char* text);
// The first chip of the Classic processor kind, none when there is none.
chip_t* classic_cpu_chip(sim_t* sim);
// True when the registers hold a well-formed program; fills the 100 codes.
bool hp65_read_program(sim_t* sim, uint8_t codes[HP65_STEPS]);
// Writes a program of up to 100 codes (the rest 0); false at the first
// failed register write.
bool apply_hp65_program(sim_t* sim, const uint8_t* codes, int count);
// "PROG %u\n" and one key-code line per step, trailing empty steps left out
// (free with free()); none when the program does not read or holds a code
// without a name.
char* hp65_program_text(sim_t* sim);
