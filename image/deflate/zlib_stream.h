// zlib streams (RFC 1950): a two-byte header, DEFLATE data and the Adler-32
// of the uncompressed bytes, big-endian.
#pragma once
#include <cstddef>
#include <cstdint>

#include "image/deflate/byte_buffer.h"
#include "image/deflate/zlib_settings.h"

// Appends the decompressed bytes of the zlib stream `in` to `out`. Returns 0
// or an error number; `out` then holds the partial output for the caller to free.
unsigned zlib_stream_decode(png_bytes_t* out, const uint8_t* in, size_t size, const zlib_decompress_settings_t* settings);

// Compresses `in` into a new buffer *out (freed by the caller with png_free,
// also after a failure). Returns 0 or an error number.
unsigned zlib_stream_encode(uint8_t** out, size_t* out_size, const uint8_t* in, size_t size,
                            const zlib_compress_settings_t* settings);
