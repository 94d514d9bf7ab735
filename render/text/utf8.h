// The UTF-8 decoders of all text code: a strict one for measured and drawn
// text, a skip to the next character, and the lenient one of the legend
// markup.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr uint32_t utf8_replacement = 0xFFFD;

// Decodes one character and advances the cursor. A bad lead byte gives
// U+FFFD and moves one byte on; a missing continuation byte (the closing NUL
// included) gives U+FFFD and leaves the cursor on that byte. Overlong forms
// and surrogates are not rejected here.
uint32_t utf8_next(const char** cursor);

// The position after the character starting at pos: one byte, then every
// continuation byte that follows.
size_t utf8_skip(const char* text, size_t pos);

// The markup decoder: bytes below 0xC0 stand for themselves; 0xC0..0xDF take
// one more byte, 0xE0..0xEF two, 0xF0 and above three, unchecked. Never steps
// past the closing NUL: a sequence cut short decodes from the bytes present.
uint32_t utf8_next_lenient(const char** cursor);
