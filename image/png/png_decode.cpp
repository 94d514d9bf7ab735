#include "image/png/png_decode.h"

#include <cstdlib>
#include <cstring>

#include "image/deflate/inflate.h"
#include "image/deflate/zlib_stream.h"
#include "image/png/png_chunk.h"
#include "image/png/png_convert.h"
#include "image/png/png_crc.h"
#include "image/png/png_scanline.h"

static const uint8_t png_signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

unsigned png_inspect(uint32_t* width, uint32_t* height, png_state_t* state, const uint8_t* data, size_t size) {
  png_info_cleanup(&state->info);
  png_info_init(&state->info);
  unsigned error = 0;
  if (!data || size == 0) error = 48;
  else if (size < PNG_HEADER_SIZE) error = 27;
  else if (std::memcmp(data, png_signature, 8) != 0) error = 28;
  else if (png_chunk_length(data + 8) != 13) error = 94;
  else if (!png_chunk_type_equals(data + 8, "IHDR")) error = 29;
  if (error) return state->error = error;

  const uint8_t* h = data + 16;
  *width = png_read_u32(h);
  *height = png_read_u32(h + 4);
  png_info_t* info = &state->info;
  info->color.bit_depth = h[8];
  info->color.color_type = h[9];
  info->compression_method = h[10];
  info->filter_method = h[11];
  info->interlace_method = h[12];

  if (*width == 0 || *height == 0) error = 93;
  else if ((error = png_check_color(info->color.color_type, info->color.bit_depth)) != 0) {
  } else if (info->compression_method != 0) error = 32;
  else if (info->filter_method != 0) error = 33;
  else if (info->interlace_method > 1) error = 34;
  else if (!state->decoder.skip_crc && png_read_u32(data + 29) != png_crc32(data + 12, 17)) error = 57;
  return state->error = error;
}

namespace {

unsigned read_palette(png_color_mode_t* color, const uint8_t* body, uint32_t length) {
  uint32_t entries = length / 3;
  if (entries == 0 || entries > 256) return 38;
  if (png_palette_storage(color)) return 83;
  for (uint32_t i = 0; i < entries; i++) {
    color->palette[i * 4 + 0] = body[i * 3 + 0];
    color->palette[i * 4 + 1] = body[i * 3 + 1];
    color->palette[i * 4 + 2] = body[i * 3 + 2];
    color->palette[i * 4 + 3] = 255;
  }
  color->palette_count = entries;
  return 0;
}

unsigned read_transparency(png_color_mode_t* color, const uint8_t* body, uint32_t length) {
  switch (color->color_type) {
    case PNG_COLOR_PALETTE:
      if (length > color->palette_count) return 39;
      for (uint32_t i = 0; i < length; i++) color->palette[i * 4 + 3] = body[i];
      return 0;
    case PNG_COLOR_GREY:
      if (length != 2) return 30;
      color->has_key = 1;
      color->key_red = color->key_green = color->key_blue = (uint32_t)(body[0] << 8 | body[1]);
      return 0;
    case PNG_COLOR_RGB:
      if (length != 6) return 41;
      color->has_key = 1;
      color->key_red = (uint32_t)(body[0] << 8 | body[1]);
      color->key_green = (uint32_t)(body[2] << 8 | body[3]);
      color->key_blue = (uint32_t)(body[4] << 8 | body[5]);
      return 0;
    default:
      return 42;
  }
}

// PLTE and tRNS bodies; 0 for any other type.
unsigned read_colour_chunk(png_color_mode_t* color, const uint8_t* chunk) {
  const uint32_t length = png_chunk_length(chunk);
  if (png_chunk_type_equals(chunk, "PLTE")) return read_palette(color, png_chunk_data(chunk), length);
  if (png_chunk_type_equals(chunk, "tRNS")) return read_transparency(color, png_chunk_data(chunk), length);
  return 0;
}

// Size of the filtered image data that the header announces.
uint64_t expected_data_size(uint32_t w, uint32_t h, unsigned bpp, uint32_t interlace) {
  if (!interlace) return (uint64_t)h * (1 + png_line_bytes(w, bpp));
  png_adam7_t passes;
  png_adam7_layout(&passes, w, h, bpp);
  return passes.filtered_start[7];
}

// Both sizes that decoding computes must fit in 64 bits.
bool image_size_fits(uint32_t w, uint32_t h, unsigned bpp) {
  uint64_t pixels = (uint64_t)w * h;
  if (pixels > UINT64_MAX / 8) return false;
  uint64_t line = ((uint64_t)w * bpp + 7) / 8 + 5;  // w * bpp fits: both below 2^32 and 64
  return line <= UINT64_MAX / h;
}

// Pixels of `size` bytes from a pass row to every `dx`-th pixel of the image.
template <size_t SIZE>
void place_pixels(uint8_t* out, const uint8_t* row, uint32_t count, unsigned dx) {
  for (uint32_t x = 0; x < count; x++, out += SIZE * dx, row += SIZE) std::memcpy(out, row, SIZE);
}

// Packed pixels of BPP bits, one value at a time (the image starts zeroed).
template <unsigned BPP>
void place_packed(uint8_t* out, const uint8_t* row, size_t first, uint32_t count, unsigned dx) {
  constexpr unsigned mask = (1u << BPP) - 1;
  size_t ib = 0, ob = first * BPP;
  const size_t ostep = (size_t)dx * BPP;
  for (uint32_t x = 0; x < count; x++, ib += BPP, ob += ostep) {
    const unsigned v = (row[ib >> 3] >> (8 - BPP - (ib & 7))) & mask;
    out[ob >> 3] |= (uint8_t)(v << (8 - BPP - (ob & 7)));
  }
}

// Places one unfiltered Adam7 pass row of `count` pixels at pixel `first` of
// the image, every `dx` pixels (packed pixels one value at a time).
void place_pass_row(uint8_t* out, const uint8_t* row, size_t first, uint32_t count, unsigned dx, unsigned bpp) {
  switch (bpp) {
    case 8: return place_pixels<1>(out + first, row, count, dx);
    case 16: return place_pixels<2>(out + first * 2, row, count, dx);
    case 24: return place_pixels<3>(out + first * 3, row, count, dx);
    case 32: return place_pixels<4>(out + first * 4, row, count, dx);
    case 48: return place_pixels<6>(out + first * 6, row, count, dx);
    case 64: return place_pixels<8>(out + first * 8, row, count, dx);
    default: break;
  }
  switch (bpp) {
    case 1: return place_packed<1>(out, row, first, count, dx);
    case 2: return place_packed<2>(out, row, first, count, dx);
    default: return place_packed<4>(out, row, first, count, dx);
  }
}

// Unfilters the decompressed data in place and leaves the image in the file
// layout, rows without padding, at the start of `data` (which holds at least
// the larger of both sizes).
unsigned post_process(png_bytes_t* data, uint8_t** image, uint32_t w, uint32_t h, const png_info_t* info) {
  const unsigned bpp = png_bits_per_pixel(&info->color);
  const size_t image_size = png_raw_size(w, h, &info->color);
  if (!info->interlace_method) {
    unsigned error = png_unfilter(data->data, data->data, w, h, bpp);
    if (error) return error;
    size_t line_bits = png_line_bytes(w, bpp) * 8, row_bits = (size_t)w * bpp;
    if (bpp < 8 && line_bits != row_bits) {
      png_copy_bit_rows(data->data, data->data, row_bits, line_bits, h, row_bits);
      size_t used_bits = row_bits * h;
      if (used_bits & 7) data->data[used_bits / 8] &= (uint8_t)(0xFF00 >> (used_bits & 7));
    }
    *image = png_bytes_release(data);
    void* shrunk = std::realloc(*image, image_size ? image_size : 1);
    if (shrunk) *image = static_cast<uint8_t*>(shrunk);
    return 0;
  }

  if (image_size > PNG_BUFFER_MAX) return 83;
  uint8_t* out = static_cast<uint8_t*>(std::calloc(image_size ? image_size : 1, 1));
  if (!out) return 83;
  *image = out;
  png_adam7_t p;
  png_adam7_layout(&p, w, h, bpp);
  for (int i = 0; i < 7; i++) {
    uint8_t* pass = data->data + p.filtered_start[i];
    unsigned error = png_unfilter(pass, pass, p.width[i], p.height[i], bpp);
    if (error) return error;
    const size_t line = png_line_bytes(p.width[i], bpp);
    for (uint32_t y = 0; y < p.height[i]; y++) {
      const size_t oy = png_adam7_y0[i] + (size_t)y * png_adam7_dy[i];
      place_pass_row(out, pass + y * line, oy * w + png_adam7_x0[i], p.width[i], png_adam7_dx[i], bpp);
    }
  }
  return 0;
}

// Rows converted per piece: enough that each call's set-up does not count,
// few enough to stay in the second-level cache.
constexpr size_t CONVERT_PIECE_BYTES = 64 << 10;

// Converts the unfiltered rows at the start of `buf` (rows `line` bytes
// apart) in place into mode_out, whose rows are at least as long: `buf` has
// room for the converted picture, whose rows then follow one another from
// its start. The pieces of rows go from the last up, each copied aside
// before it is converted, so that no row is overwritten before it is read.
unsigned convert_in_place(uint8_t* buf, uint32_t w, uint32_t h, size_t line, const png_color_mode_t* mode_out,
                          const png_color_mode_t* mode_in) {
  const size_t out_line = png_raw_size(w, 1, mode_out);
  // Rows of packed pixels may end in padding bits: those go one row at a time.
  size_t rows = 1;
  if ((size_t)w * png_bits_per_pixel(mode_in) == line * 8 && line < CONVERT_PIECE_BYTES) {
    rows = CONVERT_PIECE_BYTES / line;
  }
  if (rows > h) rows = h;
  uint8_t* aside = static_cast<uint8_t*>(std::malloc(rows * line));
  if (!aside) return 83;
  unsigned error = 0;
  for (uint32_t done = 0; done < h && !error;) {
    const uint32_t n = (uint32_t)(h - done < rows ? h - done : rows);
    const uint32_t y = h - done - n;
    std::memcpy(aside, buf + (size_t)y * line, n * line);
    error = png_convert(buf + (size_t)y * out_line, aside, mode_out, mode_in, w, n);
    done += n;
  }
  std::free(aside);
  return error;
}

}  // namespace

unsigned png_read_chunk_at(png_state_t* state, const uint8_t* data, size_t size, size_t pos) {
  if (pos > size || size - pos < 12) return 30;
  const uint8_t* chunk = data + pos;
  if (png_chunk_length(chunk) > PNG_CHUNK_MAX_LENGTH) return 63;
  if (!png_chunk_fits(chunk, data + size)) return 30;
  unsigned error = read_colour_chunk(&state->info.color, chunk);
  if (error) return error;
  if (!state->decoder.skip_crc && !png_chunk_crc_matches(chunk)) return 57;
  return 0;
}

unsigned png_decode(uint8_t** pixels, uint32_t* width, uint32_t* height, png_state_t* state, const uint8_t* data,
                    size_t size) {
  *pixels = nullptr;
  *width = *height = 0;
  // The header's size reaches the caller even when a later header check fails.
  unsigned error = png_inspect(width, height, state, data, size);
  if (error) return error;
  const uint32_t w = *width, h = *height;
  png_info_t* info = &state->info;
  const png_decoder_settings_t* settings = &state->decoder;

  unsigned bpp_file = png_bits_per_pixel(&info->color), bpp_raw = png_bits_per_pixel(&state->raw);
  if (!image_size_fits(w, h, bpp_file > bpp_raw ? bpp_file : bpp_raw)) return state->error = 92;

  png_bytes_t idat;
  png_bytes_init(&idat);
  if (!png_bytes_reserve(&idat, size)) return state->error = 83;
  size_t pos = PNG_HEADER_SIZE;
  for (;;) {
    if (pos > size || size - pos < 12) {
      if (!settings->allow_missing_end) error = 30;
      break;
    }
    const uint8_t* chunk = data + pos;
    const uint32_t length = png_chunk_length(chunk);
    if (length > PNG_CHUNK_MAX_LENGTH) {
      if (!settings->allow_missing_end) error = 63;
      break;
    }
    if (!png_chunk_fits(chunk, data + size)) {
      error = 64;
      break;
    }
    bool known = true, end = false;
    if (png_chunk_type_equals(chunk, "IDAT")) {
      if (length > size - idat.size) error = 95;
      else if (!png_bytes_append(&idat, png_chunk_data(chunk), length)) error = 83;
    } else if (png_chunk_type_equals(chunk, "IEND")) {
      end = true;
    } else if (png_chunk_type_equals(chunk, "PLTE") || png_chunk_type_equals(chunk, "tRNS")) {
      error = read_colour_chunk(&info->color, chunk);
    } else {
      known = false;
      error = png_chunk_check_type(chunk + 4);
      if (!error && !png_chunk_ancillary(chunk) && !settings->allow_unknown_critical) error = 69;
    }
    if (!error && known && !settings->skip_crc && !png_chunk_crc_matches(chunk)) error = 57;
    if (error || end) break;
    pos += 12 + (size_t)length;
  }
  if (!error && info->color.color_type == PNG_COLOR_PALETTE && !info->color.palette) error = 106;

  // A picture in another layout than the file's is converted; when it is
  // not interlaced and its rows do not shrink, in the buffer it was decoded
  // into, so that it is not held twice. (A shrinking conversion, from 16
  // bits, keeps a buffer of its own: handing back the larger one, or
  // shrinking it, costs more than the copy it saves.)
  const png_color_mode_t* raw = &state->raw;
  const bool converting = settings->convert_output && !png_color_mode_equal(raw, &info->color);
  const bool convertible = raw->color_type == PNG_COLOR_RGB || raw->color_type == PNG_COLOR_RGBA || raw->bit_depth == 8;
  const size_t out_size = png_raw_size(w, h, raw);
  bool in_place = false;
  png_bytes_t scanlines;
  png_bytes_init(&scanlines);
  if (!error) {
    const uint64_t expected = expected_data_size(w, h, bpp_file, info->interlace_method);
    const size_t image_size = png_raw_size(w, h, &info->color);
    // Room for the unfiltered image in place, the converted one where it
    // replaces it, and the inflater's spare bytes.
    uint64_t room = (expected > image_size ? expected : image_size) + DEFLATE_DECODE_RESERVE;
    in_place = converting && convertible && !info->interlace_method &&
               png_raw_size(w, 1, raw) >= png_line_bytes(w, bpp_file) &&
               out_size + DEFLATE_DECODE_RESERVE <= PNG_BUFFER_MAX;
    if (in_place && room < out_size + DEFLATE_DECODE_RESERVE) room = out_size + DEFLATE_DECODE_RESERVE;
    if (room > PNG_BUFFER_MAX || !png_bytes_reserve(&scanlines, (size_t)room)) error = 83;
    // The header's size bounds the inflation: a stream that would produce
    // more stops there (and is reported as of the wrong size, unless the
    // caller's own limit is the smaller one).
    zlib_decompress_settings_t zlib = settings->zlib;
    const bool header_bound = !zlib.output_limit || expected < zlib.output_limit;
    if (header_bound) zlib.output_limit = expected;
    if (!error) error = zlib_stream_decode(&scanlines, idat.data, idat.size, &zlib);
    if (error == 109 && header_bound) error = 91;
    if (!error && scanlines.size != expected) error = 91;
  }
  png_bytes_free(&idat);

  if (!error && in_place) {
    error = png_unfilter(scanlines.data, scanlines.data, w, h, bpp_file);
    if (error) {
      png_bytes_free(&scanlines);
      return state->error = error;
    }
    error = convert_in_place(scanlines.data, w, h, png_line_bytes(w, bpp_file), raw, &info->color);
    *pixels = png_bytes_release(&scanlines);
    void* shrunk = std::realloc(*pixels, out_size ? out_size : 1);
    if (shrunk) *pixels = static_cast<uint8_t*>(shrunk);
    return state->error = error;
  }

  uint8_t* image = nullptr;
  if (!error) error = post_process(&scanlines, &image, w, h, info);
  png_bytes_free(&scanlines);
  if (error) {
    std::free(image);
    return state->error = error;
  }

  if (!converting) {
    *pixels = image;
    if (!settings->convert_output) error = png_color_mode_copy(&state->raw, &info->color);
    return state->error = error;
  }
  if (!convertible) {
    std::free(image);
    return state->error = 56;
  }
  uint8_t* out = out_size <= PNG_BUFFER_MAX ? static_cast<uint8_t*>(std::calloc(out_size ? out_size : 1, 1)) : nullptr;
  if (!out) {
    std::free(image);
    return state->error = 83;
  }
  error = png_convert(out, image, raw, &info->color, w, h);
  std::free(image);
  *pixels = out;
  return state->error = error;
}

unsigned png_decode_memory(uint8_t** pixels, uint32_t* width, uint32_t* height, const uint8_t* data, size_t size,
                           uint32_t color_type, uint32_t bit_depth) {
  png_state_t state;
  png_state_init(&state);
  state.raw.color_type = color_type;
  state.raw.bit_depth = bit_depth;
  unsigned error = png_decode(pixels, width, height, &state, data, size);
  png_state_cleanup(&state);
  return error;
}
