// Bits as bytes: the bytes of a word each 0 or 1, as a processor's status
// flags are stored, and the bits of a number.
#pragma once
#include <cstdint>

// Bit i of x (0..255) as byte i of a word.
struct bit_bytes_t {
  uint64_t of[256];
};
constexpr bit_bytes_t bit_bytes_table() {
  bit_bytes_t t{};
  for (int x = 0; x < 256; x++)
    for (int i = 0; i < 8; i++) t.of[x] |= (uint64_t)((x >> i) & 1) << (8 * i);
  return t;
}
inline constexpr bit_bytes_t bit_bytes = bit_bytes_table();

// Byte i of x as bit i, for bytes that are 0 or 1: the product moves byte i
// to bit 56 + i, and no two of its terms meet.
constexpr unsigned bytes_to_bits(uint64_t x) { return (unsigned)((x * 0x0102040810204080ull) >> 56); }
