// Settings of the DEFLATE and zlib codec. Every operation returns an error
// number, 0 for success; the numbers are shared with the PNG codec.
#pragma once
#include <cstddef>
#include <cstdint>

struct png_bytes_t;
struct zlib_decompress_settings_t;
struct zlib_compress_settings_t;

// A replacement decoder appends to `out` and returns 0 on success.
typedef unsigned (*zlib_decompress_fn_t)(png_bytes_t* out, const uint8_t* in, size_t size,
                                         const zlib_decompress_settings_t* settings);
// A replacement encoder appends to `out` and returns 0 on success.
typedef unsigned (*zlib_compress_fn_t)(png_bytes_t* out, const uint8_t* in, size_t size,
                                       const zlib_compress_settings_t* settings);

struct zlib_decompress_settings_t {
  uint32_t skip_checksum;      // 1: do not check the Adler-32 trailer
  uint32_t skip_length_check;  // 1: do not check NLEN of stored blocks
  uint64_t output_limit;       // 0: no limit
  zlib_decompress_fn_t custom_decompress;  // replaces the whole zlib decoder
  zlib_decompress_fn_t custom_inflate;     // replaces the raw DEFLATE decoder
  const void* custom_context;
};

struct zlib_compress_settings_t {
  uint32_t block_type;     // 0 stored, 1 fixed codes, 2 dynamic codes
  uint32_t find_matches;   // 1: LZ77 match search
  uint32_t window_size;    // power of two, 1 to 32768
  uint32_t min_match;      // shortest match emitted
  uint32_t target_match;   // a match this long ends the search
  uint32_t lazy_matching;  // 1: look one byte ahead before taking a match
  zlib_compress_fn_t custom_compress;  // replaces the whole zlib encoder
  zlib_compress_fn_t custom_deflate;   // replaces the raw DEFLATE encoder
  const void* custom_context;
};

void zlib_decompress_settings_init(zlib_decompress_settings_t* s);
void zlib_compress_settings_init(zlib_compress_settings_t* s);
