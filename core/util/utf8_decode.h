// Strict decoding of UTF-8 text; no platform calls.
#pragma once
#include <cstddef>
#include <cstdint>

// One strictly decoded UTF-8 character of the n bytes at p (no overlong
// forms, surrogates or values above U+10FFFF): its length, 0 when malformed.
int utf8_decode_one(const unsigned char* p, size_t n, uint32_t* cp);
// The n bytes at text are well-formed UTF-8 without NUL bytes.
bool utf8_valid(const char* text, size_t n);
// The UTF-16 text of a block of `available` units, up to its first zero
// unit, as UTF-8 into out (terminated): false (out empty) when no zero unit
// comes within the first max_units + 1 units, a surrogate is unpaired, or the
// UTF-8 does not fit in size bytes. *length (when given) gets its length.
bool utf16_block_to_utf8(const uint16_t* units, size_t available, size_t max_units, char* out, size_t size,
                         size_t* length);
