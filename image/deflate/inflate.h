// Raw DEFLATE decoder (RFC 1951).
#pragma once
#include <cstddef>
#include <cstdint>

#include "image/deflate/byte_buffer.h"
#include "image/deflate/zlib_settings.h"

// Spare output bytes the decoder keeps while decoding; a caller that reserves
// the expected size plus this avoids a final growth.
constexpr size_t DEFLATE_DECODE_RESERVE = 320;

// Appends the decompressed bytes of `in` to `out` (which the caller may have
// reserved to the expected size). Returns 0 or an error number; on failure
// `out` holds what was decoded so far and the caller discards it.
unsigned deflate_decode(png_bytes_t* out, const uint8_t* in, size_t size, const zlib_decompress_settings_t* settings);

// As deflate_decode, also keeping the Adler-32 of the appended bytes in
// *adler, computed piecewise while they are fresh in the cache.
unsigned deflate_decode_adler(png_bytes_t* out, const uint8_t* in, size_t size,
                              const zlib_decompress_settings_t* settings, uint32_t* adler);
