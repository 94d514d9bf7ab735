/*
 * Reads and writes the zlib container around raw DEFLATE data: a two-byte header before it and the
 * big-endian Adler-32 of the uncompressed bytes after it. Decoding checks the header, inflates the
 * rest and compares checksums; encoding collects the parts in one buffer that passes to the
 * caller. A custom function replaces all of this, container included.
 */
#include "image/deflate/zlib_stream.h"

#include "image/deflate/adler32.h"
#include "image/deflate/deflate.h"
#include "image/deflate/inflate.h"

static const size_t ZLIB_HEADER_SIZE = 2;
static const size_t ZLIB_TRAILER_SIZE = 4;

unsigned zlib_stream_decode(png_bytes_t* out, const uint8_t* in, size_t size, const zlib_decompress_settings_t* settings) {
  if (settings->custom_decompress) {
    unsigned error = settings->custom_decompress(out, in, size, settings);
    if (!error) return 0;
    // The replacement's own error number is dropped; only the output size decides between the two
    // codes.
    return (settings->output_limit && out->size > settings->output_limit) ? 109 : 110;
  }
  if (size < ZLIB_HEADER_SIZE) return 53;
  unsigned cmf = in[0], flg = in[1];
  // The header bytes 0x78 0x01 written below pass: 120 * 256 + 1 = 30721 = 31 * 991.
  if ((cmf * 256 + flg) % 31 != 0) return 24;
  if ((cmf & 15) != 8 || (cmf >> 4) > 7) return 25;
  if (flg & 0x20) return 26;

  // Adler-32 starts from 1, which is also its value for empty data.
  uint32_t adler = 1;
  unsigned error = settings->skip_checksum
                       ? deflate_decode(out, in + ZLIB_HEADER_SIZE, size - ZLIB_HEADER_SIZE, settings)
                       : deflate_decode_adler(out, in + ZLIB_HEADER_SIZE, size - ZLIB_HEADER_SIZE, settings, &adler);
  if (error) return error;
  if (!settings->skip_checksum) {
    // The trailer must lie wholly after the header: a shorter input has none.
    if (size < ZLIB_HEADER_SIZE + ZLIB_TRAILER_SIZE) return 58;
    const uint8_t* t = in + size - ZLIB_TRAILER_SIZE;
    uint32_t stored = ((uint32_t)t[0] << 24) | ((uint32_t)t[1] << 16) | ((uint32_t)t[2] << 8) | t[3];
    if (adler != stored) return 58;
  }
  return 0;
}

unsigned zlib_stream_encode(uint8_t** out, size_t* out_size, const uint8_t* in, size_t size,
                            const zlib_compress_settings_t* settings) {
  png_bytes_t buf;
  png_bytes_init(&buf);
  unsigned error = 0;
  if (settings->custom_compress) {
    if (settings->custom_compress(&buf, in, size, settings)) error = 111;
  } else if (!png_bytes_push(&buf, 0x78) || !png_bytes_push(&buf, 0x01)) {
    error = 83;
  } else {
    error = deflate_encode(&buf, in, size, settings);
    if (!error) {
      uint32_t adler = adler32_compute(in, size);
      uint8_t trailer[4] = {(uint8_t)(adler >> 24), (uint8_t)(adler >> 16), (uint8_t)(adler >> 8), (uint8_t)adler};
      if (!png_bytes_append(&buf, trailer, 4)) error = 83;
    }
  }
  *out_size = buf.size;
  *out = png_bytes_release(&buf);
  // The buffer is handed over on failure too, so the caller owns it whatever the result.
  return error;
}
