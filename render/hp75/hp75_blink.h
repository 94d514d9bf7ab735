// The HP-75 cursor's blink phase, shared by the LCD and the Large Screen.
#pragma once
#include <cstdint>

// 0 or 1: the override while one is set, else the phase of the process
// clock, which changes every 0.5 s.
uint8_t hp75_blink_phase();
// Sets the override to the lowest bit of a value; a negative value clears it.
void hp75_blink_override(int32_t value);
