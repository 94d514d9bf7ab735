// HP-75 options that start-up reads from the registry.
#pragma once

struct calc_t;

// The HP-75 clock follows the computer's clock (default on).
void hp75_set_host_clock(bool on);
bool hp75_host_clock_enabled();
// Large Screen fonts: the index 0..5 of a font name, or -1; the font of an
// index (none outside 0..5); choosing one (for the calculator, or none at
// start-up; indexes above 5 are ignored).
int video_font_index(const char* name);
const char* video_font_name(int index);
void video_set_font(calc_t* calc, int index);
