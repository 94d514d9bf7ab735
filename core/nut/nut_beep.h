// The HP-41 beeper: the flag-out register's toggling rate sets the pitch.
#pragma once
#include <cstdint>

struct sim_t;
struct nut_cpu_t;

// Instructions without a toggle after which the tone ends.
enum { NUT_TONE_EXPIRY = 20, NUT_TONE_QUIET = 400 };

// Forgets the toggle and the period and withdraws the tone.
void nut_tone_expire(nut_cpu_t* cpu);
