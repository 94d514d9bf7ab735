// Strict decoding of UTF-8 text; no platform calls.
#pragma once
#include <cstddef>
#include <cstdint>

// One strictly decoded UTF-8 character of the n bytes at p (no overlong
// forms, surrogates or values above U+10FFFF): its length, 0 when malformed.
int utf8_decode_one(const unsigned char* p, size_t n, uint32_t* cp);
// The n bytes at text are well-formed UTF-8 without NUL bytes.
bool utf8_valid(const char* text, size_t n);
