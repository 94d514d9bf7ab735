// The plain text of a calculator's display, read back from its display words.
#pragma once
#include <cstddef>
#include <cstdint>

struct sim_t;

enum { DISPLAY_TEXT_MAX = 64 };

// The display words of `count` positions as text, by the platform's
// punctuation rules and character candidates, matched against `chargen`
// (none: the seven-segment table only). Returns the length written.
size_t display_text_decode(int32_t platform, const uint64_t* chargen, int count, const uint64_t* words, char* out,
                           size_t size);

// The text of a simulator's display words: the definition's "anode_driver"
// or "coconut_lcd_0" generator, else the simulator's own.
size_t sim_display_text(sim_t* sim, char* out, size_t size);

// The text is empty or blanks only.
bool display_text_is_blank(const char* text);
