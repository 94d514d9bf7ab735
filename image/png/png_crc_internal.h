// The two CRC-32 forms behind png_crc32. Both continue a running register
// (not complemented: all ones before the first byte).
#pragma once
#include <cstddef>
#include <cstdint>

// Eight bytes per step through slice-by-8 tables.
uint32_t png_crc32_table_update(uint32_t crc, const uint8_t* data, size_t length);

// Whether the processor has PCLMULQDQ and SSE4.1.
bool png_crc32_clmul_supported();
// Folds whole 16-byte blocks of at least 64 bytes by carry-less multiplies
// and finishes the rest with the tables; call only where supported.
uint32_t png_crc32_clmul_update(uint32_t crc, const uint8_t* data, size_t length);

// Whether the processor also has VPCLMULQDQ and AVX2.
bool png_crc32_wide_supported();
// The same folds, the main loop's two blocks a multiply; call only where
// png_crc32_wide_supported.
uint32_t png_crc32_wide_update(uint32_t crc, const uint8_t* data, size_t length);
