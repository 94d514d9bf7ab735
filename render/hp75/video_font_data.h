// The Large Screen's 8 x 16 bitmap glyphs, one byte per row with bit 7 the
// leftmost column; font 0 is Spleen 8x16, font 1 Terminus 16.
#pragma once
#include <cstdint>

// Codes 0-31 as shown in display-functions mode (shared by both fonts).
extern const uint8_t video_control_glyphs[32][16];
// Codes 32-126 of each font.
extern const uint8_t video_printable_glyphs[2][95][16];
// Codes A0-FF (HP Roman-8) of each font.
extern const uint8_t video_upper_glyphs[2][96][16];
// The HP-75's special characters 0-31 for the status line, of each font.
extern const uint8_t video_status_glyphs[2][32][16];
// The insert-cursor arrow.
extern const uint8_t video_arrow_glyph[16];
