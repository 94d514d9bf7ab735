/*
 * Fills in the defaults: decoding with both checks on and no output limit, encoding with dynamic
 * codes and lazy matching in a 2048-byte window, and no replacement functions.
 */
#include "image/deflate/zlib_settings.h"

void zlib_decompress_settings_init(zlib_decompress_settings_t* s) {
  s->skip_checksum = 0;
  s->skip_length_check = 0;
  s->output_limit = 0;
  s->custom_decompress = nullptr;
  s->custom_inflate = nullptr;
  s->custom_context = nullptr;
}

void zlib_compress_settings_init(zlib_compress_settings_t* s) {
  s->block_type = 2;
  s->find_matches = 1;
  s->window_size = 2048;
  s->min_match = 3;
  s->target_match = 128;
  s->lazy_matching = 1;
  s->custom_compress = nullptr;
  s->custom_deflate = nullptr;
  s->custom_context = nullptr;
}
