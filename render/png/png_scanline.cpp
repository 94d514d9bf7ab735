/*
 * Turns PNG scanlines into their filtered form and back, and works out where the seven Adam7
 * passes lie in a buffer. png_unfilter walks the rows from the top and hands each rebuilt row to
 * png_unfilter_line as the line above the next, so rows can't be taken out of order. A null line
 * above stands for zeros. Both directions share png_paeth, which keeps their predictions equal.
 */
#include "render/png/png_scanline.h"

#include <cstring>

const unsigned png_adam7_x0[7] = {0, 4, 0, 2, 0, 1, 0};
const unsigned png_adam7_y0[7] = {0, 0, 4, 0, 2, 0, 1};
const unsigned png_adam7_dx[7] = {8, 8, 4, 4, 2, 2, 1};
const unsigned png_adam7_dy[7] = {8, 8, 8, 4, 4, 2, 2};

void png_adam7_layout(png_adam7_t* p, uint32_t width, uint32_t height, unsigned bpp) {
  p->filtered_start[0] = p->padded_start[0] = p->packed_start[0] = 0;
  for (int i = 0; i < 7; i++) {
    // Rounds up the columns from the pass's first one, in 64 bits so that large widths don't wrap.
    // For the second pass, width 5 gives (5 + 8 - 4 - 1) / 8 = 1 and width 4 gives 0.
    p->width[i] = (uint32_t)(((uint64_t)width + png_adam7_dx[i] - png_adam7_x0[i] - 1) / png_adam7_dx[i]);
    p->height[i] = (uint32_t)(((uint64_t)height + png_adam7_dy[i] - png_adam7_y0[i] - 1) / png_adam7_dy[i]);
    // A pass without columns must have no rows either, or its rows would still be given filter
    // bytes.
    if (p->width[i] == 0) p->height[i] = 0;
    if (p->height[i] == 0) p->width[i] = 0;
    size_t line = png_line_bytes(p->width[i], bpp);
    // Three sizes of the same pass: with a filter byte per row, with rows padded to whole bytes,
    // and with only the pass's end padded. Three rows of 3 one-bit pixels take 6, 3 and 2 bytes.
    p->filtered_start[i + 1] = p->filtered_start[i] + (p->height[i] ? p->height[i] * (1 + line) : 0);
    p->padded_start[i + 1] = p->padded_start[i] + p->height[i] * line;
    p->packed_start[i + 1] = p->packed_start[i] + ((size_t)p->height[i] * p->width[i] * bpp + 7) / 8;
  }
}

// Picks the neighbour nearest to a + b - c; the differences are rearranged so that the sum is
// never formed. Ties go to a, then b, and that order must stay, or files decode wrongly.
uint8_t png_paeth(uint8_t a, uint8_t b, uint8_t c) {
  int pa = b - c, pb = a - c;
  int pc = pa + pb;
  if (pa < 0) pa = -pa;
  if (pb < 0) pb = -pb;
  if (pc < 0) pc = -pc;
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

namespace {

template <size_t BW>
void unpaeth_fixed(uint8_t* recon, const uint8_t* scan, const uint8_t* prev, size_t length) {
  // The first pixel has nothing to its left, and with a and c zero the predictor is always b.
  for (size_t i = 0; i < BW && i < length; i++) recon[i] = (uint8_t)(scan[i] + prev[i]);
  // Writes whole pixels without checking inside one, so length must be a multiple of BW.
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
      for (size_t i = 0; i < bytewidth && i < length; i++) recon[i] = scan[i];
      for (size_t i = bytewidth; i < length; i++) recon[i] = (uint8_t)(scan[i] + recon[i - bytewidth]);
      return 0;
    case 2:
      if (!prev) {
        if (recon != scan) std::memmove(recon, scan, length);
      } else {
        for (size_t i = 0; i < length; i++) recon[i] = (uint8_t)(scan[i] + prev[i]);
      }
      return 0;
    case 3:
      if (!prev) {
        for (size_t i = 0; i < bytewidth && i < length; i++) recon[i] = scan[i];
        for (size_t i = bytewidth; i < length; i++) recon[i] = (uint8_t)(scan[i] + (recon[i - bytewidth] >> 1));
      } else {
        for (size_t i = 0; i < bytewidth && i < length; i++) recon[i] = (uint8_t)(scan[i] + (prev[i] >> 1));
        // The sum is an int, so it doesn't wrap at 256: 200 and 100 average to 150.
        for (size_t i = bytewidth; i < length; i++)
          recon[i] = (uint8_t)(scan[i] + ((recon[i - bytewidth] + prev[i]) >> 1));
      }
      return 0;
    case 4:
      if (!prev) {  // Paeth with a zero line above is Sub
        for (size_t i = 0; i < bytewidth && i < length; i++) recon[i] = scan[i];
        for (size_t i = bytewidth; i < length; i++) recon[i] = (uint8_t)(scan[i] + recon[i - bytewidth]);
      } else if (bytewidth == 4) {
        unpaeth_fixed<4>(recon, scan, prev, length);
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

void png_filter_line(uint8_t* out, const uint8_t* scan, const uint8_t* prev, size_t bytewidth, unsigned type,
                     size_t length) {
  size_t head = bytewidth < length ? bytewidth : length;
  switch (type) {
    case 0:
      std::memcpy(out, scan, length);
      return;
    case 1:
      for (size_t i = 0; i < head; i++) out[i] = scan[i];
      // Predicts from the unfiltered input, not from out, because the decoder will have rebuilt
      // those bytes by then.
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
    // With out equal to in, this row starts y + 1 bytes before its filtered bytes, so writing
    // never overtakes reading.
    uint8_t* recon = out + y * line;
    unsigned error = png_unfilter_line(recon, scan + 1, prev, bytewidth, scan[0], line);
    if (error) return error;
    prev = recon;
  }
  return 0;
}

void png_copy_bit_rows(uint8_t* out, const uint8_t* in, size_t out_bits, size_t in_bits, uint32_t height,
                       size_t row_bits) {
  size_t ob = 0, ib = 0;
  for (uint32_t y = 0; y < height; y++) {
    for (size_t x = 0; x < row_bits; x++, ob++, ib++) {
      unsigned bit = (in[ib >> 3] >> (7 - (ib & 7))) & 1;
      uint8_t mask = (uint8_t)(1u << (7 - (ob & 7)));
      // Zero bits are cleared as well, so out needn't be zeroed first; padding bits between rows
      // keep their old value.
      if (bit) out[ob >> 3] |= mask;
      else out[ob >> 3] &= (uint8_t)~mask;
    }
    ob += out_bits - row_bits;
    ib += in_bits - row_bits;
  }
}
