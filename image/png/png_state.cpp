/*
 * Sets defaults for the codec's settings and state, and releases and copies the palettes that a
 * state owns. A state must be initialised before cleanup or copying into it, because both act on
 * its palette pointers.
 */
#include "image/png/png_state.h"

void png_info_init(png_info_t* info) {
  info->compression_method = 0;
  info->filter_method = 0;
  info->interlace_method = 0;
  png_color_mode_init(&info->color);
}

void png_info_cleanup(png_info_t* info) { png_color_mode_cleanup(&info->color); }

void png_state_init(png_state_t* s) {
  zlib_decompress_settings_init(&s->decoder.zlib);
  s->decoder.skip_crc = 0;
  s->decoder.allow_unknown_critical = 0;
  s->decoder.allow_missing_end = 0;
  s->decoder.convert_output = 1;
  zlib_compress_settings_init(&s->encoder.zlib);
  s->encoder.auto_color = 1;
  s->encoder.zero_filter_for_palette = 1;
  s->encoder.filter_choice = 5;
  s->encoder.fixed_filters = nullptr;
  s->encoder.write_palette_for_truecolor = 0;
  png_color_mode_init(&s->raw);
  png_info_init(&s->info);
  s->error = 1;
}

void png_state_cleanup(png_state_t* s) {
  png_color_mode_cleanup(&s->raw);
  png_info_cleanup(&s->info);
}

unsigned png_state_copy(png_state_t* dst, const png_state_t* src) {
  png_state_cleanup(dst);
  *dst = *src;
  // The assignment copied the palette pointers of `src`; clearing them keeps the two states from
  // sharing a palette, even if a copy below fails.
  dst->raw.palette = nullptr;
  dst->info.color.palette = nullptr;
  unsigned error = png_color_mode_copy(&dst->raw, &src->raw);
  if (!error) error = png_color_mode_copy(&dst->info.color, &src->info.color);
  return error;
}
