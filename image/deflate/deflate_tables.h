// The length and distance tables of DEFLATE shared by its decoder and encoder.
#pragma once
#include <cstdint>

// Length symbols 257-285: base length and extra-bit count.
extern const uint16_t deflate_length_base[29];
extern const uint8_t deflate_length_extra[29];
// Distance symbols 0-29: base distance and extra-bit count.
extern const uint16_t deflate_distance_base[30];
extern const uint8_t deflate_distance_extra[30];
// Order in which the code-length code lengths are transmitted.
extern const uint8_t deflate_code_length_order[19];

constexpr unsigned DEFLATE_END_CODE = 256;
constexpr unsigned DEFLATE_LITLEN_CODES = 288;  // alphabet size, with the two unused codes
constexpr unsigned DEFLATE_DISTANCE_CODES = 32;
constexpr unsigned DEFLATE_MAX_MATCH = 258;

// Lengths of the fixed literal/length code (RFC 1951 3.2.6).
unsigned deflate_fixed_litlen_length(unsigned symbol);
