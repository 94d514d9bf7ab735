// Raw DEFLATE encoder (RFC 1951).
#pragma once
#include <cstddef>
#include <cstdint>

#include "image/deflate/byte_buffer.h"
#include "image/deflate/zlib_settings.h"

// Appends the DEFLATE data of `in` to `out` (which starts on a byte boundary).
// Returns 0 or an error number.
unsigned deflate_encode(png_bytes_t* out, const uint8_t* in, size_t size, const zlib_compress_settings_t* settings);
