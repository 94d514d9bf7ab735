// libFuzzer harness of the zlib decoder. Every input is decoded as a zlib
// stream and as raw DEFLATE data; it is also compressed with settings taken
// from its first bytes and must inflate back to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "image/deflate/inflate.h"
#include "image/deflate/zlib_stream.h"

static const uint64_t OUTPUT_LIMIT = 4u << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zlib_decompress_settings_t d;
  zlib_decompress_settings_init(&d);
  d.output_limit = OUTPUT_LIMIT;
  png_bytes_t out;
  png_bytes_init(&out);
  zlib_stream_decode(&out, data, size, &d);
  png_bytes_free(&out);
  d.skip_checksum = 1;
  d.skip_length_check = size > 0 && (data[0] & 1);
  deflate_decode(&out, data, size, &d);
  png_bytes_free(&out);

  if (size < 2 || size > (64u << 10)) return 0;
  static const uint32_t windows[8] = {1, 2, 256, 2048, 4096, 8192, 16384, 32768};
  zlib_compress_settings_t c;
  zlib_compress_settings_init(&c);
  c.block_type = data[0] % 3;
  c.find_matches = (data[0] >> 2) & 1;
  c.lazy_matching = (data[0] >> 3) & 1;
  c.window_size = windows[(data[0] >> 4) & 7];
  c.min_match = 3 + (data[1] & 3);
  c.target_match = 3 + data[1];
  uint8_t* z = nullptr;
  size_t zsize = 0;
  unsigned error = zlib_stream_encode(&z, &zsize, data + 2, size - 2, &c);
  if (error) abort();
  d.skip_checksum = 0;
  d.skip_length_check = 0;
  d.output_limit = 0;
  png_bytes_init(&out);
  error = zlib_stream_decode(&out, z, zsize, &d);
  if (error || out.size != size - 2 || (out.size && std::memcmp(out.data, data + 2, out.size) != 0)) abort();
  png_bytes_free(&out);
  png_free(z);
  return 0;
}
