/*
 * Turns raw pixels into a complete PNG byte stream. The pixels are converted to the file's colour
 * mode when the two differ, filtered line by line (per pass when interlaced), compressed as one
 * zlib stream and wrapped in chunks. Each stage works on the buffer the previous one filled, so
 * the order is fixed, and a nonzero error number skips the remaining stages while the buffers are
 * still freed. The caller's state supplies the settings and receives the colour mode that was used
 * once the whole encode has succeeded.
 */
#include "image/png/png_encode.h"

#include <cstdlib>
#include <cstring>

#include "image/deflate/deflate.h"
#include "image/deflate/zlib_stream.h"
#include "image/png/png_chunk.h"
#include "image/png/png_color_stats.h"
#include "image/png/png_convert.h"
#include "image/png/png_scanline.h"

namespace {

const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Sum that the minimum-sum choice compares: filter 0 as unsigned bytes, the
// others as magnitudes of signed differences.
size_t line_sum(const uint8_t* line, size_t length, unsigned type) {
  size_t sum = 0;
  // Filtered bytes are differences modulo 256, so high values stand for small negative steps: 200
  // counts as 200 under filter 0 but as 55 under the other filters.
  for (size_t i = 0; i < length; i++) sum += type == 0 ? line[i] : (line[i] < 128 ? line[i] : 255u - line[i]);
  return sum;
}

// Integer approximation of c * log2(c).
size_t c_log_c(size_t c) {
  // The shift loop below finds the top set bit, which zero does not have; an unused byte value
  // must add nothing.
  if (c == 0) return 0;
  size_t l = 0;
  while ((c >> (l + 1)) != 0) l++;
  // l is the floor of log2(c), and the second term interpolates between powers of two: c = 5 gives
  // l = 2 and 5 * 2 + 2 * (5 - 4) = 12, where the exact value is about 11.6.
  return c * l + 2 * (c - (size_t(1) << l));
}

// Scores how unevenly the byte values are spread; for a fixed length a higher sum means lower
// entropy, so the caller keeps the largest. Three bytes of 0 under filter 0 give one count of 4
// and score 8, while 1, 2, 3 under filter 1 give counts 2, 1, 1 and score 2.
size_t line_entropy_score(const uint8_t* line, size_t length, unsigned type) {
  size_t count[256] = {0};
  for (size_t i = 0; i < length; i++) count[line[i]]++;
  // The filter type byte is stored in front of the line and compressed with it, so it is counted
  // too.
  count[type]++;
  size_t sum = 0;
  for (size_t c : count) sum += c_log_c(c);
  return sum;
}

}  // namespace

// Choices 0 to 4 apply that filter to every line, 8 takes the type of each line from
// fixed_filters, and 5, 6 and 7 try all five by smallest sum, highest entropy score or smallest
// trial compression. `out` must hold height * (line + 1) bytes. Rows of `in` must start on byte
// boundaries.
unsigned png_filter_lines(uint8_t* out, const uint8_t* in, uint32_t width, uint32_t height,
                          const png_color_mode_t* mode, const png_encoder_settings_t* settings) {
  const unsigned bpp = png_bits_per_pixel(mode);
  const size_t line = png_line_bytes(width, bpp);
  // Distance in bytes to the pixel on the left, rounded up to 1 for depths below a byte: 24 bits
  // give 3, 2 bits give 1.
  const size_t bytewidth = (bpp + 7) / 8;
  unsigned choice = settings->filter_choice;
  // This comes before the range checks, so for such images the configured choice is ignored, even
  // an unknown one.
  if (settings->zero_filter_for_palette && (mode->color_type == PNG_COLOR_PALETTE || mode->bit_depth < 8)) choice = 0;
  if (choice > 8) return 88;
  if (choice == 8 && !settings->fixed_filters) return 88;

  if (choice <= 4 || choice == 8) {
    for (uint32_t y = 0; y < height; y++) {
      // fixed_filters needs an entry for each line of this call. For an interlaced image the
      // function runs once per pass, so y and the table start again at 0 each time.
      unsigned type = choice == 8 ? settings->fixed_filters[y] : choice;
      if (type > 4) return 88;
      uint8_t* o = out + y * (line + 1);
      o[0] = (uint8_t)type;
      // The previous line is taken from the unfiltered input, not from `out`, because PNG filters
      // predict from original bytes. The first line has none and passes null.
      png_filter_line(o + 1, in + y * line, y ? in + (y - 1) * line : nullptr, bytewidth, type, line);
    }
    return 0;
  }

  // Try all five filters on each line and keep the best.
  uint8_t* attempt = static_cast<uint8_t*>(std::malloc(line ? line : 1));
  if (!attempt) return 83;
  // A local copy, so the trial settings do not change those used for the real compression.
  zlib_compress_settings_t trial = settings->zlib;
  trial.block_type = 1;
  trial.custom_compress = nullptr;
  trial.custom_deflate = nullptr;
  png_bytes_t packed;
  png_bytes_init(&packed);
  unsigned error = 0;
  for (uint32_t y = 0; y < height && !error; y++) {
    const uint8_t* scan = in + y * line;
    const uint8_t* prev = y ? in + (y - 1) * line : nullptr;
    uint8_t* o = out + y * (line + 1);
    size_t best_score = 0;
    for (unsigned type = 0; type < 5; type++) {
      png_filter_line(attempt, scan, prev, bytewidth, type, line);
      size_t score;
      bool better;
      if (choice == 6) {
        score = line_entropy_score(attempt, line, type);
        better = type == 0 || score > best_score;
      } else if (choice == 7) {
        // Resetting the size makes packed.size measure this attempt alone while the buffer is
        // reused for the next one.
        packed.size = 0;
        error = deflate_encode(&packed, attempt, line, &trial);
        // Leaves only the inner loop; the outer condition then stops on the error, and both
        // buffers are still freed below.
        if (error) break;
        score = packed.size;
        better = type == 0 || score < best_score;
      } else {
        score = line_sum(attempt, line, type);
        // Type 0 is accepted unconditionally to set the first score, and the strict comparison
        // keeps the lower type on a tie.
        better = type == 0 || score < best_score;
      }
      if (better) {
        best_score = score;
        o[0] = (uint8_t)type;
        std::memcpy(o + 1, attempt, line);
      }
    }
  }
  png_bytes_free(&packed);
  std::free(attempt);
  return error;
}

// A size of 10 with max_chunk 4 gives chunks of 4, 4 and 2 bytes. A max_chunk of 0 or above the
// format's limit falls back to that limit. An error returns at once and leaves the chunks already
// appended in `out`.
unsigned png_write_idat_chunks(png_bytes_t* out, const uint8_t* data, size_t size, size_t max_chunk) {
  if (max_chunk == 0 || max_chunk > PNG_CHUNK_MAX_LENGTH) max_chunk = PNG_CHUNK_MAX_LENGTH;
  size_t pos = 0;
  // The body runs before the test, so empty data still yields one empty IDAT chunk.
  do {
    size_t n = size - pos < max_chunk ? size - pos : max_chunk;
    unsigned error = png_chunk_create(out, (uint32_t)n, "IDAT", data + pos);
    if (error) return error;
    pos += n;
  } while (pos < size);
  return 0;
}

namespace {

// Filtered scanlines of the image in the file mode: plain or as Adam7 passes.
unsigned filter_image(png_bytes_t* filtered, const uint8_t* image, uint32_t w, uint32_t h, const png_info_t* info,
                      const png_encoder_settings_t* settings) {
  const png_color_mode_t* mode = &info->color;
  const unsigned bpp = png_bits_per_pixel(mode);
  if (!info->interlace_method) {
    const size_t line = png_line_bytes(w, bpp);
    // Each line gains one filter type byte. The 64-bit product is compared with the limit before
    // it is narrowed to size_t.
    const uint64_t total = (uint64_t)h * (line + 1);
    if (total > PNG_BUFFER_MAX || !png_bytes_resize(filtered, (size_t)total)) return 83;
    const uint8_t* lines = image;
    uint8_t* padded = nullptr;
    if (bpp < 8 && line * 8 != (size_t)w * bpp) {
      padded = static_cast<uint8_t*>(std::calloc((size_t)h * line, 1));
      if (!padded) return 83;
      png_copy_bit_rows(padded, image, line * 8, (size_t)w * bpp, h, (size_t)w * bpp);
      lines = padded;
    }
    unsigned error = png_filter_lines(filtered->data, lines, w, h, mode, settings);
    std::free(padded);
    return error;
  }

  png_adam7_t p;
  png_adam7_layout(&p, w, h, bpp);
  if (p.filtered_start[7] > PNG_BUFFER_MAX || !png_bytes_resize(filtered, p.filtered_start[7])) return 83;
  // Must start zeroed, since the bit loop below only sets bits and never clears them. The extra
  // byte keeps the request above zero.
  uint8_t* pass_pixels = static_cast<uint8_t*>(std::calloc(p.padded_start[7] + 1, 1));
  if (!pass_pixels) return 83;
  unsigned error = 0;
  for (int i = 0; i < 7 && !error; i++) {
    // Small images leave some passes without columns; a width of 1 has none in the second pass,
    // which starts at column 4.
    if (!p.width[i]) continue;
    // Gather the pass, each line starting on a byte.
    uint8_t* pass = pass_pixels + p.padded_start[i];
    const size_t line = png_line_bytes(p.width[i], bpp);
    for (uint32_t y = 0; y < p.height[i]; y++) {
      const size_t oy = png_adam7_y0[i] + (size_t)y * png_adam7_dy[i];
      for (uint32_t x = 0; x < p.width[i]; x++) {
        const size_t ox = png_adam7_x0[i] + (size_t)x * png_adam7_dx[i];
        if (bpp >= 8) {
          std::memcpy(pass + y * line + x * (bpp / 8), image + (oy * w + ox) * (bpp / 8), bpp / 8);
        } else {
          // Bit offsets count from the most significant bit of byte 0. The source has no row
          // padding, the pass does: with w = 5 and 2 bits, source pixel (2, 1) starts at bit (5 +
          // 2) * 2 = 14, which is byte 1, shift 1.
          size_t ib = (oy * w + ox) * bpp, ob = y * line * 8 + (size_t)x * bpp;
          for (unsigned b = 0; b < bpp; b++, ib++, ob++) {
            if ((image[ib >> 3] >> (7 - (ib & 7))) & 1) pass[ob >> 3] |= (uint8_t)(1u << (7 - (ob & 7)));
          }
        }
      }
    }
    error = png_filter_lines(filtered->data + p.filtered_start[i], pass, p.width[i], p.height[i], mode, settings);
  }
  std::free(pass_pixels);
  return error;
}

// Appends the chunks in the order PNG requires: IHDR first, PLTE before tRNS, both before IDAT,
// and IEND last. zdata must already be the finished zlib stream.
unsigned write_file(png_bytes_t* out, uint32_t w, uint32_t h, const png_info_t* info,
                    const png_encoder_settings_t* settings, const uint8_t* zdata, size_t zsize) {
  const png_color_mode_t* c = &info->color;
  if (!png_bytes_append(out, signature, 8)) return 83;
  uint8_t ihdr[13];
  png_write_u32(ihdr, w);
  png_write_u32(ihdr + 4, h);
  ihdr[8] = (uint8_t)c->bit_depth;
  ihdr[9] = (uint8_t)c->color_type;
  ihdr[10] = 0;
  ihdr[11] = 0;
  ihdr[12] = (uint8_t)info->interlace_method;
  unsigned error = png_chunk_create(out, 13, "IHDR", ihdr);
  if (error) return error;

  bool truecolor = c->color_type == PNG_COLOR_RGB || c->color_type == PNG_COLOR_RGBA;
  if (c->color_type == PNG_COLOR_PALETTE || (settings->write_palette_for_truecolor && truecolor)) {
    uint8_t plte[768];
    // Palette entries are stored as four bytes, and PLTE takes the first three; the alpha goes to
    // tRNS below. The buffer fits 256 entries.
    for (uint64_t i = 0; i < c->palette_count; i++) std::memcpy(plte + i * 3, c->palette + i * 4, 3);
    error = png_chunk_create(out, (uint32_t)(c->palette_count * 3), "PLTE", plte);
    if (error) return error;
  }
  if (c->color_type == PNG_COLOR_PALETTE) {
    uint32_t count = 0;
    for (uint32_t i = 0; i < c->palette_count; i++) {
      // Ends as one past the last entry that is not opaque, since a reader takes missing tRNS
      // entries as 255. Alphas 0, 255, 128, 255 give count 3; a fully opaque palette gives 0 and
      // no chunk.
      if (c->palette[i * 4 + 3] != 255) count = i + 1;
    }
    uint8_t trns[256];
    for (uint32_t i = 0; i < count; i++) trns[i] = c->palette[i * 4 + 3];
    if (count) error = png_chunk_create(out, count, "tRNS", trns);
  } else if (c->has_key && (c->color_type == PNG_COLOR_GREY || c->color_type == PNG_COLOR_RGB)) {
    // Key samples are written as 16 bits, high byte first, at every depth. Grey uses only the
    // first two bytes, so its key is held in key_red.
    uint8_t trns[6] = {(uint8_t)(c->key_red >> 8),   (uint8_t)c->key_red,  (uint8_t)(c->key_green >> 8),
                       (uint8_t)c->key_green, (uint8_t)(c->key_blue >> 8), (uint8_t)c->key_blue};
    error = png_chunk_create(out, c->color_type == PNG_COLOR_GREY ? 2 : 6, "tRNS", trns);
  }
  if (error) return error;
  error = png_write_idat_chunks(out, zdata, zsize, PNG_CHUNK_MAX_LENGTH);
  if (error) return error;
  return png_chunk_create(out, 0, "IEND", nullptr);
}

// Settings are checked before anything is allocated. Later steps run only while error is 0, and
// the frees between them run in either case, so pointers start as null and buffers as empty.
unsigned encode(png_bytes_t* out, const uint8_t* pixels, uint32_t w, uint32_t h, png_state_t* state) {
  const png_encoder_settings_t* settings = &state->encoder;
  const png_color_mode_t* file = &state->info.color;
  bool wants_palette = file->color_type == PNG_COLOR_PALETTE || settings->write_palette_for_truecolor;
  // Tests the caller's file mode, so it applies even when auto_color would go on to pick another
  // one.
  if (wants_palette && (file->palette_count == 0 || file->palette_count > 256)) return 68;
  if (settings->zlib.block_type > 2) return 61;
  if (state->info.interlace_method > 1) return 71;
  unsigned error = png_check_color(file->color_type, file->bit_depth);
  if (!error) error = png_check_color(state->raw.color_type, state->raw.bit_depth);
  if (error) return error;
  if (w == 0 || h == 0) return 93;

  // Work on a copy: auto_color may rewrite the mode, and state->info.color has to stay as it was
  // if a later step fails.
  png_info_t info;
  png_info_init(&info);
  info.interlace_method = state->info.interlace_method;
  error = png_color_mode_copy(&info.color, file);
  if (!error && settings->auto_color) {
    png_color_stats_t stats;
    png_color_stats_init(&stats);
    error = png_compute_color_stats(&stats, pixels, w, h, &state->raw);
    if (!error) error = png_choose_color_mode(&info.color, &state->raw, &stats);
  }

  uint8_t* converted = nullptr;
  const uint8_t* image = pixels;
  // With equal modes the caller's pixels are filtered directly, and `converted` stays null.
  if (!error && !png_color_mode_equal(&state->raw, &info.color)) {
    size_t n = png_raw_size(w, h, &info.color);
    converted = n && n <= PNG_BUFFER_MAX ? static_cast<uint8_t*>(std::calloc(n, 1)) : nullptr;
    if (!converted) error = 83;
    else error = png_convert(converted, pixels, &info.color, &state->raw, w, h);
    image = converted;
  }

  png_bytes_t filtered;
  png_bytes_init(&filtered);
  if (!error) error = filter_image(&filtered, image, w, h, &info, settings);
  std::free(converted);

  uint8_t* zdata = nullptr;
  size_t zsize = 0;
  if (!error) error = zlib_stream_encode(&zdata, &zsize, filtered.data, filtered.size, &settings->zlib);
  png_bytes_free(&filtered);
  if (!error) error = write_file(out, w, h, &info, settings, zdata, zsize);
  png_free(zdata);
  // Reports the mode actually written, which can differ from the requested one after auto_color.
  if (!error) error = png_color_mode_copy(&state->info.color, &info.color);
  png_info_cleanup(&info);
  return error;
}

}  // namespace

unsigned png_encode(uint8_t** out, size_t* out_size, const uint8_t* pixels, uint32_t width, uint32_t height,
                    png_state_t* state) {
  png_bytes_t buf;
  png_bytes_init(&buf);
  // On failure buf may hold a partial file; it is still handed over, so the caller has one rule
  // for freeing it.
  unsigned error = encode(&buf, pixels, width, height, state);
  *out_size = buf.size;
  *out = png_bytes_release(&buf);
  return state->error = error;
}

unsigned png_encode_memory(uint8_t** out, size_t* out_size, const uint8_t* pixels, uint32_t width, uint32_t height,
                           uint32_t color_type, uint32_t bit_depth) {
  png_state_t state;
  png_state_init(&state);
  state.raw.color_type = color_type;
  state.raw.bit_depth = bit_depth;
  state.info.color.color_type = color_type;
  state.info.color.bit_depth = bit_depth;
  unsigned error = png_encode(out, out_size, pixels, width, height, &state);
  png_state_cleanup(&state);
  return error;
}
