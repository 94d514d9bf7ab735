// The two CRC-32 forms behind png_crc32. Both continue a running register
// (not complemented: all ones before the first byte).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// Slice-by-8 tables: row 0 is the byte-wise table; row k advances a byte's
// CRC over k further zero bytes, so eight table look-ups take eight bytes.
using png_crc_tables_t = std::array<std::array<uint32_t, 256>, 8>;
extern const png_crc_tables_t png_crc32_tables;

// One byte into a running register.
inline uint32_t png_crc32_byte(uint32_t crc, uint8_t byte) {
  return (crc >> 8) ^ png_crc32_tables[0][(crc ^ byte) & 0xFF];
}

// Eight bytes per step through slice-by-8 tables.
uint32_t png_crc32_table_update(uint32_t crc, const uint8_t* data, size_t length);

// Whether the processor has PCLMULQDQ and SSE4.1.
bool png_crc32_clmul_supported();
// Folds 16-byte blocks by carry-less multiplies (from 16 bytes on; below 64
// the odd bytes go in a last block that overlaps the one before, above it
// they are finished with the tables); call only where supported.
uint32_t png_crc32_clmul_update(uint32_t crc, const uint8_t* data, size_t length);

// The same for 16 to 63 bytes.
uint32_t png_crc32_clmul_short(uint32_t crc, const uint8_t* data, size_t length);

// Whether the processor also has VPCLMULQDQ and AVX2.
bool png_crc32_wide_supported();
// The same folds, the main loop's two blocks a multiply; call only where
// png_crc32_wide_supported.
uint32_t png_crc32_wide_update(uint32_t crc, const uint8_t* data, size_t length);
