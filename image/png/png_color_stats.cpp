/*
 * Scans a picture for the properties that decide its file layout and then picks a colour mode from
 * them. The calls go in the order init, compute, choose. The scan first settles whether any sample
 * needs 16 bits: if so, only colour and alpha are gathered, otherwise also the grey depth and the
 * list of distinct colours. Flags set from the raw mode switch off the questions that its layout
 * already answers, which lets the loops stop early.
 */
#include "image/png/png_color_stats.h"

#include <cstring>

#include "image/png/png_color_tree.h"
#include "image/png/png_convert.h"

void png_color_stats_init(png_color_stats_t* s) {
  s->colored = 0;
  s->key = 0;
  s->key_red = s->key_green = s->key_blue = 0;
  s->alpha = 0;
  s->color_count = 0;
  std::memset(s->palette, 0, sizeof s->palette);
  s->bits = 1;
  s->pixel_count = 0;
  s->allow_palette = 1;
  s->allow_grey = 1;
}

// Bits a grey level needs: 0 and 255 one, other multiples of 85 two, of 17 four.
static unsigned grey_bits(uint8_t v) {
  // Depth 4 can show multiples of 255 / 15 = 17 and depth 2 multiples of 255 / 3 = 85, so 51 needs
  // four bits, 170 two and 100 eight.
  if (v == 0 || v == 255) return 1;
  if (v % 17 == 0) return v % 85 == 0 ? 2 : 4;
  return 8;
}

namespace {

// The rules on alpha and the key, for 8-bit (opaque = 255) or 16-bit values.
// Returns true when an alpha channel became necessary.
template <typename T>
bool note_alpha(png_color_stats_t* s, T r, T g, T b, T a, T opaque) {
  bool matches_key = r == s->key_red && g == s->key_green && b == s->key_blue;
  // Partial alpha needs a channel. Full transparency needs one only when a key of another colour
  // exists, since a picture has a single key.
  if (a != opaque && (a != 0 || (s->key && !matches_key))) {
    s->alpha = 1;
    s->key = 0;
    return true;
  }
  // The first fully transparent pixel sets the key.
  if (a == 0 && !s->alpha && !s->key) {
    s->key = 1;
    s->key_red = r;
    s->key_green = g;
    s->key_blue = b;
  } else if (a == opaque && s->key && matches_key) {
    s->alpha = 1;  // an opaque pixel of the key's colour rules the key out
    s->key = 0;
    return true;
  }
  return false;
}

unsigned stats_8bit(png_color_stats_t* s, const uint8_t* in, size_t n, const png_color_mode_t* mode,
                    bool colored_done, bool alpha_done, bool count_done, unsigned max_colors) {
  const unsigned bpp = png_bits_per_pixel(mode);
  // The source cannot need more bits than it has per pixel, so a 1-bit picture is settled at once.
  bool bits_done = s->bits >= bpp;
  png_color_tree_t tree;
  if (png_color_tree_init(&tree)) return 83;
  unsigned error = 0;
  // Puts the colours already listed into the tree, so that they are not counted twice.
  for (uint32_t i = 0; i < s->color_count && i < 256 && !count_done && !error; i++) {
    const uint8_t* c = s->palette + i * 4;
    error = png_color_tree_add(&tree, c[0], c[1], c[2], c[3], (int)i);
  }
  uint8_t px[4], last[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < n && !error; i++) {
    png_read_rgba8(px, in, i, mode);
    // Runs of equal pixels add nothing new. The first pixel is exempt because last starts as
    // transparent black, which is a real colour.
    if (i != 0 && std::memcmp(px, last, 4) == 0) continue;
    std::memcpy(last, px, 4);
    const uint8_t r = px[0], g = px[1], b = px[2], a = px[3];

    if (!bits_done && s->bits < 8) {
      // Red alone is enough: grey pixels have equal channels, and a coloured one raises bits to 8
      // below.
      unsigned need = grey_bits(r);
      if (need > s->bits) s->bits = need;
    }
    bits_done = s->bits >= bpp;
    if (!colored_done && (r != g || r != b)) {
      s->colored = 1;
      colored_done = true;
      if (s->bits < 8) s->bits = 8;  // no coloured modes below 8 bits
    }
    if (!alpha_done && note_alpha<uint16_t>(s, r, g, b, a, 255)) {
      alpha_done = true;
      if (s->bits < 8) s->bits = 8;  // no alpha modes below 8 bits
    }
    if (!count_done && png_color_tree_get(&tree, r, g, b, a) < 0) {
      error = png_color_tree_add(&tree, r, g, b, a, (int)s->color_count);
      // The list holds 256 colours; a 257th is counted but not stored, which tells the chooser
      // that no palette fits.
      if (s->color_count < 256) std::memcpy(s->palette + s->color_count * 4, px, 4);
      s->color_count++;
      count_done = s->color_count >= max_colors;
    }
    if (alpha_done && count_done && colored_done && bits_done) break;
  }
  png_color_tree_free(&tree);
  if (error) return error;

  // A second pass, because the first could not compare pixels that came before the key was found.
  // With opaque red followed by transparent red, the key is set at the second pixel and the first
  // one rules it out only here.
  if (s->key && !s->alpha) {
    for (size_t i = 0; i < n; i++) {
      png_read_rgba8(px, in, i, mode);
      if (px[3] != 0 && px[0] == s->key_red && px[1] == s->key_green && px[2] == s->key_blue) {
        s->alpha = 1;
        s->key = 0;
        if (s->bits < 8) s->bits = 8;
        break;
      }
    }
  }
  // Keys are kept at 16 bits.
  s->key_red = (uint16_t)(s->key_red * 257);
  s->key_green = (uint16_t)(s->key_green * 257);
  s->key_blue = (uint16_t)(s->key_blue * 257);
  return 0;
}

// Gathers just colour and alpha, since at 16 bits neither a palette nor a lower depth is possible.
// The samples are already 16-bit, so the key needs no widening.
void stats_16bit(png_color_stats_t* s, const uint8_t* in, size_t n, const png_color_mode_t* mode, bool colored_done,
                 bool alpha_done) {
  uint16_t px[4];
  for (size_t i = 0; i < n; i++) {
    png_read_rgba16(px, in, i, mode);
    if (!colored_done && (px[0] != px[1] || px[0] != px[2])) {
      s->colored = 1;
      colored_done = true;
    }
    if (!alpha_done && note_alpha<uint16_t>(s, px[0], px[1], px[2], px[3], 65535)) alpha_done = true;
    if (alpha_done && colored_done) break;
  }
  if (s->key && !s->alpha) {
    for (size_t i = 0; i < n; i++) {
      png_read_rgba16(px, in, i, mode);
      if (px[3] != 0 && px[0] == s->key_red && px[1] == s->key_green && px[2] == s->key_blue) {
        s->alpha = 1;
        s->key = 0;
        break;
      }
    }
  }
}

}  // namespace

unsigned png_compute_color_stats(png_color_stats_t* s, const uint8_t* pixels, uint32_t width, uint32_t height,
                                 const png_color_mode_t* mode) {
  const size_t n = (size_t)width * height;
  const unsigned bpp = png_bits_per_pixel(mode);
  s->pixel_count += n;

  // What the raw layout already settles.
  bool colored_done = png_is_grey(mode) || s->colored;
  bool alpha_done = !png_can_have_alpha(mode) || s->alpha;
  unsigned max_colors = 257;
  if (bpp <= 8) {
    // A source of bpp bits can add at most 2^bpp colours, 16 for a 4-bit one; once that many are
    // found the counting stops.
    unsigned reachable = s->color_count + (1u << bpp);
    if (reachable < max_colors) max_colors = reachable;
  }
  bool count_done = !s->allow_palette || s->bits == 16 || s->color_count >= max_colors;

  if (mode->bit_depth == 16 && s->bits != 16) {
    uint16_t px[4];
    for (size_t i = 0; i < n; i++) {
      png_read_rgba16(px, pixels, i, mode);
      bool wide = false;
      // A sample fits in 8 bits when both its bytes are equal: 0x3434 is 0x34 * 257, whereas
      // 0x3400 would lose information.
      for (int c = 0; c < 4; c++) wide |= (px[c] >> 8) != (px[c] & 255);
      if (wide) {
        s->bits = 16;
        break;
      }
    }
  }
  if (s->bits == 16) {
    stats_16bit(s, pixels, n, mode, colored_done, alpha_done);
    return 0;
  }
  return stats_8bit(s, pixels, n, mode, colored_done, alpha_done, count_done, max_colors);
}

unsigned png_choose_color_mode(png_color_mode_t* out, const png_color_mode_t* raw, const png_color_stats_t* s) {
  bool alpha = s->alpha, key = s->key;
  unsigned bits = s->bits;
  out->has_key = 0;
  if (key && s->pixel_count <= 16) {
    alpha = true;  // a tRNS chunk costs more than it saves on so few pixels
    key = false;
    if (bits < 8) bits = 8;
  }
  bool grey_ok = !s->colored && s->allow_grey;
  // RGB and palette-free alpha layouts start at 8 bits per channel.
  if (!grey_ok && bits < 8) bits = 8;

  const uint32_t n = s->color_count;
  const unsigned palette_bits = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
  // Asks for at least two pixels per colour, so 100 colours need 200 pixels before the palette
  // pays for itself.
  bool palette_ok = n >= 1 && n <= 256 && bits <= 8 && s->pixel_count >= 2ull * n && s->allow_palette;
  if (grey_ok && !alpha && bits <= palette_bits) palette_ok = false;  // grey is cheaper

  if (palette_ok) {
    if (raw->color_type == PNG_COLOR_PALETTE && raw->bit_depth == palette_bits && raw->palette_count >= n) {
      return png_color_mode_copy(out, raw);  // keep the caller's palette and its order
    }
    // png_palette_add appends, so entries left in out would shift the indices. The clearing also
    // means that out must have been initialised.
    png_palette_clear(out);
    for (uint32_t i = 0; i < n; i++) {
      const uint8_t* c = s->palette + i * 4;
      unsigned error = png_palette_add(out, c[0], c[1], c[2], c[3]);
      if (error) return error;
    }
    out->color_type = PNG_COLOR_PALETTE;
    out->bit_depth = palette_bits;
    return 0;
  }
  out->bit_depth = bits;
  out->color_type = alpha ? (grey_ok ? PNG_COLOR_GREY_ALPHA : PNG_COLOR_RGBA) : (grey_ok ? PNG_COLOR_GREY : PNG_COLOR_RGB);
  if (key) {
    // The low bits of the widened key are its value at the chosen depth: grey 170 is stored as
    // 0xAAAA, and its low two bits give 2, the 2-bit level that reads as 170.
    uint32_t mask = (1u << bits) - 1;
    out->key_red = s->key_red & mask;
    out->key_green = s->key_green & mask;
    out->key_blue = s->key_blue & mask;
    out->has_key = 1;
  }
  return 0;
}
