/*
 * Reverses and applies the five PNG scanline filters, sizes the seven Adam7 passes and copies rows
 * between padded and packed bit layouts. png_unfilter walks the lines from top to bottom and hands
 * each to png_unfilter_line, which picks a word, vector or per-byte routine by filter type and
 * pixel size. Each restored line becomes `prev` for the next, so the order matters. Pixels left of
 * a line or above the first one count as zero, in filtering and unfiltering alike.
 */
#include "image/png/png_scanline.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const unsigned png_adam7_x0[7] = {0, 4, 0, 2, 0, 1, 0};
const unsigned png_adam7_y0[7] = {0, 0, 4, 0, 2, 0, 1};
const unsigned png_adam7_dx[7] = {8, 8, 4, 4, 2, 2, 1};
const unsigned png_adam7_dy[7] = {8, 8, 8, 4, 4, 2, 2};

void png_adam7_layout(png_adam7_t* p, uint32_t width, uint32_t height, unsigned bpp) {
  p->filtered_start[0] = p->padded_start[0] = p->packed_start[0] = 0;
  for (int i = 0; i < 7; i++) {
    // The size is ceil((size - origin) / step), computed in 64 bits so that adding the step cannot
    // wrap. At width 5 the second pass has (5 + 8 - 4 - 1) / 8 = 1 column, at width 4 it has 7 / 8
    // = 0.
    p->width[i] = (uint32_t)(((uint64_t)width + png_adam7_dx[i] - png_adam7_x0[i] - 1) / png_adam7_dx[i]);
    p->height[i] = (uint32_t)(((uint64_t)height + png_adam7_dy[i] - png_adam7_y0[i] - 1) / png_adam7_dy[i]);
    // A pass without columns or without rows is made empty in both, so it adds no filter bytes and
    // the next pass starts at the same offset.
    if (p->width[i] == 0) p->height[i] = 0;
    if (p->height[i] == 0) p->width[i] = 0;
    size_t line = png_line_bytes(p->width[i], bpp);
    p->filtered_start[i + 1] = p->filtered_start[i] + (p->height[i] ? p->height[i] * (1 + line) : 0);
    p->padded_start[i + 1] = p->padded_start[i] + p->height[i] * line;
    // Packed rows are rounded up once per pass, padded ones once per line. For 8 x 8 pixels of 1
    // bit the sixth pass is 4 x 4: 8 filtered bytes, 4 padded, 2 packed.
    p->packed_start[i + 1] = p->packed_start[i] + ((size_t)p->height[i] * p->width[i] * bpp + 7) / 8;
  }
}

uint8_t png_paeth(uint8_t a, uint8_t b, uint8_t c) {
  // The nearest of a, b, c to a + b - c, ties going to a, then b; written
  // as selections so that it compiles without branches.
  int pa = b - c, pb = a - c;
  // Taken from the signed differences, before they lose their signs: a + b - 2c. With a 10, b 20,
  // c 12 the distances are 8, 2 and 6, so b wins.
  int pc = pa + pb;
  pa = pa < 0 ? -pa : pa;
  pb = pb < 0 ? -pb : pb;
  pc = pc < 0 ? -pc : pc;
  uint8_t r = pb < pa ? b : a;
  int pr = pb < pa ? pb : pa;
  return pc < pr ? c : r;
}

namespace {

// Byte-wise sums and floor averages within a word, without carries between bytes.
inline uint64_t add_bytes64(uint64_t x, uint64_t y) {
  // The low seven bits of each byte are added alone, so a carry stops at bit 7; the top bits then
  // go in by XOR. 0xFF + 0x02: 0x7F + 0x02 = 0x81, XOR 0x80 gives 0x01.
  const uint64_t high = 0x8080808080808080ull;
  return ((x & ~high) + (y & ~high)) ^ ((x ^ y) & high);
}

inline uint32_t add_bytes32(uint32_t x, uint32_t y) {
  const uint32_t high = 0x80808080u;
  return ((x & ~high) + (y & ~high)) ^ ((x ^ y) & high);
}

// Shared bits plus half of the differing ones, which needs no ninth bit; the mask keeps a low bit
// from being shifted into the byte below. 5 and 8 give 0 + (12 >> 1) = 6.
inline uint32_t average_bytes32(uint32_t x, uint32_t y) { return (x & y) + (((x ^ y) & 0xFEFEFEFEu) >> 1); }

inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Up: eight bytes at a time. `recon` may lie before `scan`: each word of scan
// is read before the word of recon that could overlap it is written.
void unfilter_up(uint8_t* recon, const uint8_t* scan, const uint8_t* prev, size_t length) {
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t s, p;
    std::memcpy(&s, scan + i, 8);
    std::memcpy(&p, prev + i, 8);
    uint64_t r = add_bytes64(s, p);
    std::memcpy(recon + i, &r, 8);
  }
  for (; i < length; i++) recon[i] = (uint8_t)(scan[i] + prev[i]);
}

// Four-byte pixels: one word per pixel for Sub and Average, four lanes for Paeth.
void unfilter_sub4(uint8_t* recon, const uint8_t* scan, size_t length) {
  // Zero stands for the pixel left of the line. `length` must be a multiple of 4, as trailing
  // bytes would stay unwritten.
  uint32_t left = 0;
  for (size_t i = 0; i + 4 <= length; i += 4) {
    left = add_bytes32(load32(scan + i), left);
    store32(recon + i, left);
  }
}

void unfilter_average4(uint8_t* recon, const uint8_t* scan, const uint8_t* prev, size_t length) {
  uint32_t left = 0;
  for (size_t i = 0; i + 4 <= length; i += 4) {
    left = add_bytes32(load32(scan + i), average_bytes32(left, load32(prev + i)));
    store32(recon + i, left);
  }
}

#if defined(__SSE2__)

// Paeth with a pixel in four 16-bit lanes of an SSE2 register. Three-byte
// pixels stay with the plain per-byte form, which runs faster for them.
inline __m128i widen(const uint8_t* p) {
  // Zero-extended to 16 bits, the differences (-255 to 255) and their sum (-510 to 510) keep their
  // sign.
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)load32(p)), _mm_setzero_si128());
}

inline __m128i lane_abs(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }

// b where the mask is set, else a.
inline __m128i lane_select(__m128i a, __m128i b, __m128i mask) {
  return _mm_xor_si128(a, _mm_and_si128(_mm_xor_si128(a, b), mask));
}

void unfilter_paeth4(uint8_t* recon, const uint8_t* scan, const uint8_t* prev, size_t length) {
  // a is the restored pixel to the left, c the one above it. Both zero at the start make the first
  // prediction b, as in the per-byte form.
  __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
  for (size_t i = 0; i + 4 <= length; i += 4) {
    const __m128i b = widen(prev + i);
    const __m128i pa = _mm_sub_epi16(b, c), pb = _mm_sub_epi16(a, c);
    const __m128i pc = lane_abs(_mm_add_epi16(pa, pb));
    const __m128i abs_a = lane_abs(pa), abs_b = lane_abs(pb);
    __m128i best = lane_select(a, b, _mm_cmplt_epi16(abs_b, abs_a));
    best = lane_select(best, c, _mm_cmplt_epi16(pc, _mm_min_epi16(abs_a, abs_b)));
    // The mask wraps the sum modulo 256 before packing, which would saturate instead: 200 + 100
    // must become 44, not 255. It also leaves r in range as the next a.
    const __m128i r = _mm_and_si128(_mm_add_epi16(widen(scan + i), best), _mm_set1_epi16(0xFF));
    store32(recon + i, (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(r, r)));
    a = r;
    c = b;
  }
}

#else

typedef int16_t lanes4_t __attribute__((vector_size(8)));
typedef uint8_t bytes4_t __attribute__((vector_size(4)));

inline lanes4_t widen(const uint8_t* p) {
  bytes4_t b;
  std::memcpy(&b, p, 4);
  return __builtin_convertvector(b, lanes4_t);
}

inline lanes4_t lane_abs(lanes4_t x) {
  lanes4_t sign = x >> 15;
  return (x ^ sign) - sign;
}

void unfilter_paeth4(uint8_t* recon, const uint8_t* scan, const uint8_t* prev, size_t length) {
  lanes4_t a = {0, 0, 0, 0}, c = {0, 0, 0, 0};
  for (size_t i = 0; i + 4 <= length; i += 4) {
    lanes4_t b = widen(prev + i);
    lanes4_t pa = lane_abs(b - c), pb = lane_abs(a - c);
    lanes4_t pc = lane_abs(b - c + a - c);
    // Vector comparisons give lanes of all ones or zero, used as masks here. Strict less-than
    // keeps the ties in the order of png_paeth.
    lanes4_t take_b = pb < pa;
    lanes4_t best = (take_b & b) | (~take_b & a);
    lanes4_t best_p = (take_b & pb) | (~take_b & pa);
    lanes4_t take_c = pc < best_p;
    best = (take_c & c) | (~take_c & best);
    lanes4_t r = (widen(scan + i) + best) & 0xFF;
    bytes4_t out = __builtin_convertvector(r, bytes4_t);
    std::memcpy(recon + i, &out, 4);
    a = r;
    c = b;
  }
}

#endif

// BW is a constant, so the inner loop has a fixed count. That loop does not check `length`, which
// must be a multiple of BW.
template <size_t BW>
void unpaeth_fixed(uint8_t* recon, const uint8_t* scan, const uint8_t* prev, size_t length) {
  for (size_t i = 0; i < BW && i < length; i++) recon[i] = (uint8_t)(scan[i] + prev[i]);
  for (size_t i = BW; i < length; i += BW) {
    for (size_t k = 0; k < BW; k++) {
      recon[i + k] = (uint8_t)(scan[i + k] + png_paeth(recon[i + k - BW], prev[i + k], prev[i + k - BW]));
    }
  }
}

}  // namespace

unsigned png_unfilter_line(uint8_t* recon, const uint8_t* scan, const uint8_t* prev, size_t bytewidth, unsigned type,
                           size_t length) {
  switch (type) {
    case 0:
      if (recon != scan) std::memmove(recon, scan, length);
      return 0;
    case 1:
      if (bytewidth == 4) {
        unfilter_sub4(recon, scan, length);
        return 0;
      }
      for (size_t i = 0; i < bytewidth && i < length; i++) recon[i] = scan[i];
      for (size_t i = bytewidth; i < length; i++) recon[i] = (uint8_t)(scan[i] + recon[i - bytewidth]);
      return 0;
    case 2:
      if (!prev) {
        if (recon != scan) std::memmove(recon, scan, length);
      } else {
        unfilter_up(recon, scan, prev, length);
      }
      return 0;
    case 3:
      if (prev && bytewidth == 4) {
        unfilter_average4(recon, scan, prev, length);
      } else if (!prev) {
        for (size_t i = 0; i < bytewidth && i < length; i++) recon[i] = scan[i];
        for (size_t i = bytewidth; i < length; i++) recon[i] = (uint8_t)(scan[i] + (recon[i - bytewidth] >> 1));
      } else {
        for (size_t i = 0; i < bytewidth && i < length; i++) recon[i] = (uint8_t)(scan[i] + (prev[i] >> 1));
        // The sum is an int, so 255 + 255 halves to 255 without losing the ninth bit.
        for (size_t i = bytewidth; i < length; i++)
          recon[i] = (uint8_t)(scan[i] + ((recon[i - bytewidth] + prev[i]) >> 1));
      }
      return 0;
    case 4:
      if (!prev) {  // Paeth with a zero line above is Sub
        for (size_t i = 0; i < bytewidth && i < length; i++) recon[i] = scan[i];
        for (size_t i = bytewidth; i < length; i++) recon[i] = (uint8_t)(scan[i] + recon[i - bytewidth]);
      } else if (bytewidth == 4) {
        unfilter_paeth4(recon, scan, prev, length);
      } else if (bytewidth == 3) {
        unpaeth_fixed<3>(recon, scan, prev, length);
      } else {
        for (size_t i = 0; i < bytewidth && i < length; i++) recon[i] = (uint8_t)(scan[i] + prev[i]);
        for (size_t i = bytewidth; i < length; i++)
          recon[i] = (uint8_t)(scan[i] + png_paeth(recon[i - bytewidth], prev[i], prev[i - bytewidth]));
      }
      return 0;
    default:
      return 36;
  }
}

// Predicts from the original bytes in `scan`, not from `out`, because those are what the decoder
// has restored by the time it needs them. `out` must not overlap `scan`.
void png_filter_line(uint8_t* out, const uint8_t* scan, const uint8_t* prev, size_t bytewidth, unsigned type,
                     size_t length) {
  size_t head = bytewidth < length ? bytewidth : length;
  switch (type) {
    case 0:
      std::memcpy(out, scan, length);
      return;
    case 1:
      for (size_t i = 0; i < head; i++) out[i] = scan[i];
      for (size_t i = bytewidth; i < length; i++) out[i] = (uint8_t)(scan[i] - scan[i - bytewidth]);
      return;
    case 2:
      for (size_t i = 0; i < length; i++) out[i] = (uint8_t)(scan[i] - (prev ? prev[i] : 0));
      return;
    case 3:
      for (size_t i = 0; i < head; i++) out[i] = (uint8_t)(scan[i] - ((prev ? prev[i] : 0) >> 1));
      for (size_t i = bytewidth; i < length; i++)
        out[i] = (uint8_t)(scan[i] - ((scan[i - bytewidth] + (prev ? prev[i] : 0)) >> 1));
      return;
    case 4:
      for (size_t i = 0; i < head; i++) out[i] = (uint8_t)(scan[i] - (prev ? prev[i] : 0));
      for (size_t i = bytewidth; i < length; i++) {
        uint8_t above = prev ? prev[i] : 0, corner = prev ? prev[i - bytewidth] : 0;
        out[i] = (uint8_t)(scan[i] - png_paeth(scan[i - bytewidth], above, corner));
      }
      return;
    default:
      return;
  }
}

unsigned png_unfilter(uint8_t* out, const uint8_t* in, uint32_t width, uint32_t height, unsigned bpp) {
  const size_t bytewidth = (bpp + 7) / 8;
  const size_t line = png_line_bytes(width, bpp);
  const uint8_t* prev = nullptr;
  for (uint32_t y = 0; y < height; y++) {
    const uint8_t* scan = in + y * (line + 1);
    uint8_t* recon = out + y * line;
    unsigned error = png_unfilter_line(recon, scan + 1, prev, bytewidth, scan[0], line);
    if (error) return error;
    prev = recon;
  }
  return 0;
}

void png_copy_bit_rows(uint8_t* out, const uint8_t* in, size_t out_bits, size_t in_bits, uint32_t height,
                       size_t row_bits) {
  // Positions count bits, the most significant bit of a byte first. Writing single bits preserves
  // the neighbours in a byte shared by two rows. Removing padding in place works because ob never
  // passes ib: going from 8-bit to 5-bit rows, bit 8 moves to bit 5.
  size_t ob = 0, ib = 0;
  for (uint32_t y = 0; y < height; y++) {
    for (size_t x = 0; x < row_bits; x++, ob++, ib++) {
      unsigned bit = (in[ib >> 3] >> (7 - (ib & 7))) & 1;
      uint8_t mask = (uint8_t)(1u << (7 - (ob & 7)));
      if (bit) out[ob >> 3] |= mask;
      else out[ob >> 3] &= (uint8_t)~mask;
    }
    // Steps over the padding; skipped output bits keep their old values. Neither row size may be
    // below row_bits.
    ob += out_bits - row_bits;
    ib += in_bits - row_bits;
  }
}
