/*
 * Converts raw pixels from one colour mode to another. png_convert tries the cheapest way first: a
 * plain copy for equal modes, then 16-bit to 16-bit, then the direct loops to RGB 8 and RGBA 8,
 * and last a loop that carries each pixel through 8-bit RGBA and finds palette indices in a colour
 * tree. Rows follow each other without padding, so pixel positions count from the start of the
 * picture. Targets below 8 bits per pixel need a zeroed output buffer, since their pixels are
 * merged in with OR. png_convert_rgb converts a single colour value instead of a picture.
 */
#include "image/png/png_convert.h"

#include <cstring>

#include "image/png/png_color_tree.h"

namespace {

inline unsigned read_bits(const uint8_t* in, size_t bit, unsigned n) {
  // Pixels below 8 bits are packed most significant bits first.
  unsigned byte = in[bit >> 3];
  // For n = 2 and bit = 2 the shift is 8 - 2 - 2 = 4, so byte 0x30 yields 3. Depths 1, 2 and 4
  // divide 8, so a pixel does not straddle two bytes.
  return (byte >> (8 - n - (bit & 7))) & ((1u << n) - 1);
}

inline void write_bits(uint8_t* out, size_t bit, unsigned n, unsigned value) {
  // Sets bits but does not clear them, so the target bits must be 0 beforehand, and value must fit
  // in n bits or it would spill into the neighbouring pixel.
  out[bit >> 3] |= (uint8_t)(value << (8 - n - (bit & 7)));
}

inline uint16_t be16(const uint8_t* p) { return (uint16_t)((p[0] << 8) | p[1]); }

inline void palette_entry(uint8_t rgba[4], const png_color_mode_t* m, unsigned index) {
  if (index < m->palette_count) {
    std::memcpy(rgba, m->palette + index * 4, 4);
  } else {
    rgba[0] = rgba[1] = rgba[2] = 0;  // an index past the palette reads as opaque black
    rgba[3] = 255;
  }
}

}  // namespace

// Pixel i is counted through the whole picture. The key is compared with the sample as stored,
// before any scaling, because it is kept at the image's own depth.
void png_read_rgba8(uint8_t rgba[4], const uint8_t* in, size_t i, const png_color_mode_t* m) {
  const unsigned depth = m->bit_depth;
  switch (m->color_type) {
    case PNG_COLOR_GREY: {
      unsigned v;
      if (depth == 16) {
        v = be16(in + i * 2);
        // Only the high byte is returned, but v keeps all 16 bits for the key test: with key
        // 0x1234, a sample 0x12FF also reads as 0x12 yet stays opaque.
        rgba[0] = rgba[1] = rgba[2] = (uint8_t)(v >> 8);
      } else if (depth == 8) {
        v = in[i];
        rgba[0] = rgba[1] = rgba[2] = (uint8_t)v;
      } else {
        v = read_bits(in, i * depth, depth);
        // Stretches the level to the full range: at depth 2, level 2 becomes 2 * 255 / 3 = 170.
        rgba[0] = rgba[1] = rgba[2] = (uint8_t)(v * 255 / ((1u << depth) - 1));
      }
      rgba[3] = (m->has_key && v == m->key_red) ? 0 : 255;
      return;
    }
    case PNG_COLOR_RGB: {
      bool keyed;
      if (depth == 8) {
        const uint8_t* p = in + i * 3;
        rgba[0] = p[0];
        rgba[1] = p[1];
        rgba[2] = p[2];
        keyed = m->has_key && p[0] == m->key_red && p[1] == m->key_green && p[2] == m->key_blue;
      } else {
        const uint8_t* p = in + i * 6;
        // The high bytes of the three big-endian samples are at offsets 0, 2 and 4.
        rgba[0] = p[0];
        rgba[1] = p[2];
        rgba[2] = p[4];
        keyed = m->has_key && be16(p) == m->key_red && be16(p + 2) == m->key_green && be16(p + 4) == m->key_blue;
      }
      rgba[3] = keyed ? 0 : 255;
      return;
    }
    case PNG_COLOR_PALETTE:
      palette_entry(rgba, m, depth == 8 ? in[i] : read_bits(in, i * depth, depth));
      return;
    case PNG_COLOR_GREY_ALPHA:
      if (depth == 8) {
        rgba[0] = rgba[1] = rgba[2] = in[i * 2];
        rgba[3] = in[i * 2 + 1];
      } else {
        rgba[0] = rgba[1] = rgba[2] = in[i * 4];
        // Grey fills bytes 0 and 1, so the high byte of alpha is at 2.
        rgba[3] = in[i * 4 + 2];
      }
      return;
    case PNG_COLOR_RGBA:
      if (depth == 8) {
        std::memcpy(rgba, in + i * 4, 4);
      } else {
        const uint8_t* p = in + i * 8;
        rgba[0] = p[0];
        rgba[1] = p[2];
        rgba[2] = p[4];
        rgba[3] = p[6];
      }
      return;
    default:
      // An unknown colour type reads as opaque black; there is no error return here.
      rgba[0] = rgba[1] = rgba[2] = 0;
      rgba[3] = 255;
  }
}

// The four cases with their own code read two-byte samples without looking at bit_depth, so the
// mode must have depth 16 there. A palette mode takes the default branch.
void png_read_rgba16(uint16_t rgba[4], const uint8_t* in, size_t i, const png_color_mode_t* m) {
  switch (m->color_type) {
    case PNG_COLOR_GREY:
      rgba[0] = rgba[1] = rgba[2] = be16(in + i * 2);
      rgba[3] = (m->has_key && rgba[0] == m->key_red) ? 0 : 65535;
      return;
    case PNG_COLOR_RGB: {
      const uint8_t* p = in + i * 6;
      rgba[0] = be16(p);
      rgba[1] = be16(p + 2);
      rgba[2] = be16(p + 4);
      bool keyed = m->has_key && rgba[0] == m->key_red && rgba[1] == m->key_green && rgba[2] == m->key_blue;
      rgba[3] = keyed ? 0 : 65535;
      return;
    }
    case PNG_COLOR_GREY_ALPHA:
      rgba[0] = rgba[1] = rgba[2] = be16(in + i * 4);
      rgba[3] = be16(in + i * 4 + 2);
      return;
    case PNG_COLOR_RGBA: {
      const uint8_t* p = in + i * 8;
      for (int c = 0; c < 4; c++) rgba[c] = be16(p + 2 * c);
      return;
    }
    default: {
      // 8-bit and palette sources widen by repeating each byte.
      uint8_t v[4];
      png_read_rgba8(v, in, i, m);
      // Multiplying by 257 repeats the byte: 0xAB becomes 0xABAB and 255 becomes 65535, so opaque
      // stays opaque.
      for (int c = 0; c < 4; c++) rgba[c] = (uint16_t)(v[c] * 257);
    }
  }
}

namespace {

// The counterpart of png_read_rgba16 for 16-bit targets. Grey targets take red as their level, and
// targets without an alpha channel drop alpha, both without an error, so the caller has to pick a
// mode that can hold the picture.
void write_rgba16(uint8_t* out, size_t i, const png_color_mode_t* m, const uint16_t rgba[4]) {
  auto put = [](uint8_t* p, uint16_t v) {
    p[0] = (uint8_t)(v >> 8);
    p[1] = (uint8_t)v;
  };
  switch (m->color_type) {
    case PNG_COLOR_GREY:
      put(out + i * 2, rgba[0]);
      return;
    case PNG_COLOR_RGB:
      for (int c = 0; c < 3; c++) put(out + i * 6 + 2 * c, rgba[c]);
      return;
    case PNG_COLOR_GREY_ALPHA:
      put(out + i * 4, rgba[0]);
      put(out + i * 4 + 2, rgba[3]);
      return;
    default:
      for (int c = 0; c < 4; c++) put(out + i * 8 + 2 * c, rgba[c]);
  }
}

// Writes one 8-bit RGBA value into a target of any type (palette through the tree).
unsigned write_rgba8(uint8_t* out, size_t i, const png_color_mode_t* m, const uint8_t rgba[4],
                     const png_color_tree_t* tree) {
  const unsigned depth = m->bit_depth;
  switch (m->color_type) {
    case PNG_COLOR_GREY:
      // At 16 bits the byte fills both halves, which equals v * 257. Below 8 bits the top bits are
      // kept: 170 at depth 2 gives 170 >> 6 = 2, which reads back as 170.
      if (depth == 8) out[i] = rgba[0];
      else if (depth == 16) out[i * 2] = out[i * 2 + 1] = rgba[0];
      else write_bits(out, i * depth, depth, rgba[0] >> (8 - depth));
      return 0;
    case PNG_COLOR_RGB:
      if (depth == 8) {
        std::memcpy(out + i * 3, rgba, 3);
      } else {
        for (int c = 0; c < 3; c++) out[i * 6 + 2 * c] = out[i * 6 + 2 * c + 1] = rgba[c];
      }
      return 0;
    case PNG_COLOR_PALETTE: {
      int index = png_color_tree_get(tree, rgba[0], rgba[1], rgba[2], rgba[3]);
      // Only exact matches count, alpha included; there is no search for the nearest colour.
      if (index < 0) return 82;
      if (depth == 8) out[i] = (uint8_t)index;
      else write_bits(out, i * depth, depth, (unsigned)index);
      return 0;
    }
    case PNG_COLOR_GREY_ALPHA:
      if (depth == 8) {
        out[i * 2] = rgba[0];
        out[i * 2 + 1] = rgba[3];
      } else {
        out[i * 4] = out[i * 4 + 1] = rgba[0];
        out[i * 4 + 2] = out[i * 4 + 3] = rgba[3];
      }
      return 0;
    case PNG_COLOR_RGBA:
      if (depth == 8) {
        std::memcpy(out + i * 4, rgba, 4);
      } else {
        for (int c = 0; c < 4; c++) out[i * 8 + 2 * c] = out[i * 8 + 2 * c + 1] = rgba[c];
      }
      return 0;
    default:
      return 31;
  }
}

// Sources of at most 8 bits per pixel with one channel (palette, grey)
// through a table of what each value reads as, one row at a time; STEP is
// the target's bytes per pixel, DEPTH the source's bits per pixel.
template <unsigned STEP, unsigned DEPTH>
void convert_rows_by_table(uint8_t* out, const uint8_t* in, const uint8_t (*table)[4], uint32_t width,
                           uint32_t height) {
  // At DEPTH 2 a byte holds 4 pixels and the mask is 3.
  constexpr unsigned per_byte = 8 / DEPTH, mask = (1u << DEPTH) - 1;
  const size_t row_bits = (size_t)width * DEPTH;
  for (uint32_t y = 0; y < height; y++) {
    // Computed afresh for each row, as a row may begin inside a byte: with 5 pixels of 1 bit, row
    // 1 starts at bit 5.
    size_t bit = y * row_bits;
    uint32_t x = 0;
    if (DEPTH == 8) {
      for (const uint8_t* row = in + bit / 8; x < width; x++, out += STEP) std::memcpy(out, table[row[x]], STEP);
      continue;
    }
    // Rows of packed pixels need not start on a byte: read pixel by pixel
    // until they do, then a byte at a time.
    for (; x < width && (bit & 7); x++, bit += DEPTH, out += STEP) {
      std::memcpy(out, table[(in[bit >> 3] >> (8 - DEPTH - (bit & 7))) & mask], STEP);
    }
    const uint8_t* p = in + (bit >> 3);
    for (; x + per_byte <= width; x += per_byte, p++) {
      // k = 0 is the leftmost pixel, in the highest bits; at DEPTH 2 the shifts run 6, 4, 2, 0.
      const unsigned b = *p;
      for (unsigned k = 0; k < per_byte; k++, out += STEP) {
        std::memcpy(out, table[(b >> (8 - DEPTH * (k + 1))) & mask], STEP);
      }
    }
    // The pixels left over are in the high bits of the next byte. It is read only while x < width,
    // so a row that ends on a byte boundary does not touch input past its end.
    for (unsigned k = 0; x < width; x++, k++, out += STEP) {
      std::memcpy(out, table[(*p >> (8 - DEPTH * (k + 1))) & mask], STEP);
    }
  }
}

template <unsigned STEP>
void convert_by_depth(uint8_t* out, const uint8_t* in, const uint8_t (*table)[4], unsigned depth, uint32_t width,
                      uint32_t height) {
  // Turns the depth into a template argument, which makes the shifts, masks and copy sizes
  // constants in the inner loops.
  switch (depth) {
    case 1: return convert_rows_by_table<STEP, 1>(out, in, table, width, height);
    case 2: return convert_rows_by_table<STEP, 2>(out, in, table, width, height);
    case 4: return convert_rows_by_table<STEP, 4>(out, in, table, width, height);
    default: return convert_rows_by_table<STEP, 8>(out, in, table, width, height);
  }
}

void convert_by_table(uint8_t* out, const uint8_t* in, const png_color_mode_t* mi, uint32_t width, uint32_t height,
                      unsigned step) {
  // Only the first 2^depth table entries are filled; a source value has depth bits, so it cannot
  // index beyond them.
  const unsigned depth = mi->bit_depth, values = 1u << depth;
  uint8_t table[256][4];
  for (unsigned v = 0; v < values; v++) {
    const uint8_t one[2] = {(uint8_t)v, 0};
    // The value placed in the first pixel of a one-byte row.
    const uint8_t packed = depth == 8 ? (uint8_t)v : (uint8_t)(v << (8 - depth));
    // Using the general reader gives the table the same scaling, key and out-of-palette rules as
    // the slow loop. At depth 2, value 3 is placed as 0xC0 so that it is pixel 0 of its byte.
    png_read_rgba8(table[v], depth == 8 ? one : &packed, 0, mi);
  }
  if (step == 4) convert_by_depth<4>(out, in, table, depth, width, height);
  else convert_by_depth<3>(out, in, table, depth, width, height);
}

// 16-bit sources into 8 bits: the high byte of each sample; colour keys
// compare the whole samples.
void convert_from16(uint8_t* out, const uint8_t* in, const png_color_mode_t* mi, size_t n, unsigned step) {
  // With a step of 3 the fourth byte belongs to the next pixel, or lies past the buffer after the
  // last one, so alpha is written only when step is 4.
  const bool alpha_out = step == 4;
  switch (mi->color_type) {
    case PNG_COLOR_GREY:
      for (size_t i = 0; i < n; i++, in += 2, out += step) {
        out[0] = out[1] = out[2] = in[0];
        // The key test reads both bytes although only the high one is output; otherwise samples
        // that differ in the low byte would turn transparent too.
        if (alpha_out) out[3] = (mi->has_key && be16(in) == mi->key_red) ? 0 : 255;
      }
      return;
    case PNG_COLOR_GREY_ALPHA:
      for (size_t i = 0; i < n; i++, in += 4, out += step) {
        out[0] = out[1] = out[2] = in[0];
        if (alpha_out) out[3] = in[2];
      }
      return;
    case PNG_COLOR_RGB:
      for (size_t i = 0; i < n; i++, in += 6, out += step) {
        out[0] = in[0];
        out[1] = in[2];
        out[2] = in[4];
        if (alpha_out) {
          const bool keyed =
              mi->has_key && be16(in) == mi->key_red && be16(in + 2) == mi->key_green && be16(in + 4) == mi->key_blue;
          out[3] = keyed ? 0 : 255;
        }
      }
      return;
    default:  // RGBA
      for (size_t i = 0; i < n; i++, in += 8, out += step) {
        out[0] = in[0];
        out[1] = in[2];
        out[2] = in[4];
        if (alpha_out) out[3] = in[6];
      }
      return;
  }
}

// Direct paths to RGBA 8 and RGB 8; false when there is none.
bool convert_direct(uint8_t* out, const uint8_t* in, const png_color_mode_t* mo, const png_color_mode_t* mi,
                    uint32_t width, uint32_t height) {
  const size_t n = (size_t)width * height;
  const bool to_rgba = mo->color_type == PNG_COLOR_RGBA;
  // Other targets go back to the general loop; nothing has been written at this point.
  if (mo->bit_depth != 8 || (!to_rgba && mo->color_type != PNG_COLOR_RGB)) return false;
  const unsigned step = to_rgba ? 4 : 3;
  if (mi->bit_depth == 16) {
    convert_from16(out, in, mi, n, step);
    return true;
  }
  // These sources have at most 256 different pixel values, so each value is worked out once and
  // then copied.
  if (mi->color_type == PNG_COLOR_PALETTE || (mi->color_type == PNG_COLOR_GREY && mi->bit_depth < 8)) {
    convert_by_table(out, in, mi, width, height, step);
    return true;
  }
  if (mi->bit_depth != 8) return false;
  switch (mi->color_type) {
    case PNG_COLOR_RGB:
      // Without a key, every pixel is opaque and alpha is a constant.
      if (to_rgba && !mi->has_key) {
        for (size_t i = 0; i < n; i++, out += 4, in += 3) {
          out[0] = in[0];
          out[1] = in[1];
          out[2] = in[2];
          out[3] = 255;
        }
        return true;
      }
      if (!to_rgba) {
        // Both sides are RGB 8 and differ only in key or palette data, which does not change the
        // pixel bytes.
        std::memcpy(out, in, n * 3);
        return true;
      }
      // RGB with a key to RGBA: the general loop compares each pixel with the key.
      return false;
    case PNG_COLOR_RGBA:
      for (size_t i = 0; i < n; i++, out += step, in += 4) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        if (to_rgba) out[3] = in[3];
      }
      return true;
    case PNG_COLOR_GREY: {
      // A key above 255 matches no 8-bit sample.
      const int key = mi->has_key ? (int)mi->key_red : -1;
      for (size_t i = 0; i < n; i++, out += step) {
        out[0] = out[1] = out[2] = in[i];
        // Without a key, key is -1, which equals no byte value, so every pixel becomes opaque.
        if (to_rgba) out[3] = in[i] == key ? 0 : 255;
      }
      return true;
    }
    case PNG_COLOR_GREY_ALPHA:
      for (size_t i = 0; i < n; i++, out += step, in += 2) {
        out[0] = out[1] = out[2] = in[0];
        if (to_rgba) out[3] = in[1];
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

unsigned png_convert(uint8_t* out, const uint8_t* in, const png_color_mode_t* mode_out,
                     const png_color_mode_t* mode_in, uint32_t width, uint32_t height) {
  const size_t n = (size_t)width * height;
  // Checked before anything else, since the paths below read palette entries through this pointer.
  if (mode_in->color_type == PNG_COLOR_PALETTE && !mode_in->palette) return 107;
  if (png_color_mode_equal(mode_out, mode_in)) {
    // Equality covers the key and the palette entries in use, so the bytes mean the same on both
    // sides.
    std::memcpy(out, in, png_raw_size(width, height, mode_in));
    return 0;
  }

  // Handled apart to keep full precision; the general loop below would cut the samples to 8 bits.
  if (mode_out->bit_depth == 16 && mode_in->bit_depth == 16) {
    uint16_t rgba[4];
    for (size_t i = 0; i < n; i++) {
      png_read_rgba16(rgba, in, i, mode_in);
      write_rgba16(out, i, mode_out, rgba);
    }
    return 0;
  }
  if (convert_direct(out, in, mode_out, mode_in, width, height)) return 0;

  // Starts out empty so that the free at the end is valid even when the target has no palette and
  // the tree is never built.
  png_color_tree_t tree = {};
  unsigned error = 0;
  if (mode_out->color_type == PNG_COLOR_PALETTE) {
    error = png_color_tree_init(&tree);
    // The colours that the target depth can address, the first of equal ones winning.
    uint64_t usable = mode_out->palette_count;
    // An index has to fit in the target's depth: of 16 entries, a 2-bit target can use only the
    // first 4, and a colour found only further on gives error 82.
    if (usable > (1u << mode_out->bit_depth)) usable = 1u << mode_out->bit_depth;
    for (uint64_t k = 0; k < usable && !error; k++) {
      const uint8_t* p = mode_out->palette + k * 4;
      error = png_color_tree_add(&tree, p[0], p[1], p[2], p[3], (int)k);
    }
  }
  uint8_t rgba[4];
  // Stops at the first pixel that cannot be written, which leaves the output filled only up to
  // there.
  for (size_t i = 0; i < n && !error; i++) {
    png_read_rgba8(rgba, in, i, mode_in);
    error = write_rgba8(out, i, mode_out, rgba, &tree);
  }
  png_color_tree_free(&tree);
  return error;
}

unsigned png_convert_rgb(uint32_t* r_out, uint32_t* g_out, uint32_t* b_out, uint32_t r_in, uint32_t g_in,
                         uint32_t b_in, const png_color_mode_t* mode_out, const png_color_mode_t* mode_in) {
  // Through 16-bit RGB.
  uint32_t r, g, b;
  uint32_t in_max = (1u << mode_in->bit_depth) - 1;
  // The division is exact for the PNG depths: the factor is 65535, 21845, 4369, 257 or 1 for
  // depths 1, 2, 4, 8 and 16, so the largest input maps to 65535.
  uint32_t to16 = in_max ? 65535 / in_max : 0;
  switch (mode_in->color_type) {
    case PNG_COLOR_GREY:
    case PNG_COLOR_GREY_ALPHA:
      r = g = b = r_in * to16;
      break;
    case PNG_COLOR_RGB:
    case PNG_COLOR_RGBA:
      r = r_in * to16;
      g = g_in * to16;
      b = b_in * to16;
      break;
    case PNG_COLOR_PALETTE:
      // For a palette source r_in is the index, and g_in and b_in are ignored.
      if (r_in >= mode_in->palette_count) return 82;
      r = mode_in->palette[r_in * 4] * 257u;
      g = mode_in->palette[r_in * 4 + 1] * 257u;
      b = mode_in->palette[r_in * 4 + 2] * 257u;
      break;
    default:
      return 31;
  }
  // The top bits of each 16-bit value, as the pixel conversion keeps them.
  const unsigned shift = mode_out->bit_depth < 16 ? 16 - mode_out->bit_depth : 0;
  // Grey and palette targets put their one value into all three outputs. For grey it comes from
  // red: 8-bit 170 widens to 43690, and a 2-bit target shifts that by 14 to get 2.
  switch (mode_out->color_type) {
    case PNG_COLOR_GREY:
    case PNG_COLOR_GREY_ALPHA:
      *r_out = *g_out = *b_out = r >> shift;
      return 0;
    case PNG_COLOR_RGB:
    case PNG_COLOR_RGBA:
      *r_out = r >> shift;
      *g_out = g >> shift;
      *b_out = b >> shift;
      return 0;
    case PNG_COLOR_PALETTE:
      // Palette entries have 8 bits per channel, so only values with two equal bytes can match:
      // 0x1212 can, 0x1234 gives 82.
      if ((r >> 8) != (r & 255) || (g >> 8) != (g & 255) || (b >> 8) != (b & 255)) return 82;
      for (uint64_t k = 0; k < mode_out->palette_count; k++) {
        const uint8_t* p = mode_out->palette + k * 4;
        // Alpha is not compared, so the first entry with the right RGB is taken even when it is
        // transparent.
        if (p[0] == (r & 255) && p[1] == (g & 255) && p[2] == (b & 255)) {
          *r_out = *g_out = *b_out = (uint32_t)k;
          return 0;
        }
      }
      return 82;
    default:
      return 31;
  }
}
