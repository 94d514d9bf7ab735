// Scanline filters, padding bits and the Adam7 pass layout shared by the PNG
// decoder and encoder.
#pragma once
#include <cstddef>
#include <cstdint>

// Pass origins and steps of Adam7.
extern const unsigned png_adam7_x0[7], png_adam7_y0[7], png_adam7_dx[7], png_adam7_dy[7];

struct png_adam7_t {
  uint32_t width[7], height[7];
  size_t filtered_start[8];  // offsets of the passes as filtered lines (with filter bytes)
  size_t padded_start[8];    // offsets of the passes as lines padded to whole bytes
  size_t packed_start[8];    // offsets of the passes as rows without padding
};

// Pass sizes and offsets for a picture of that size and bits per pixel. The
// caller has made sure that the sizes fit.
void png_adam7_layout(png_adam7_t* p, uint32_t width, uint32_t height, unsigned bpp);

// Bytes of one line of w pixels, padded to a whole byte.
inline size_t png_line_bytes(uint32_t width, unsigned bpp) { return ((size_t)width * bpp + 7) / 8; }

uint8_t png_paeth(uint8_t a, uint8_t b, uint8_t c);

// Reverses filter `type` on one line. `prev` is the unfiltered line above (null
// for the first line). `recon` may lie before `scan` in the same buffer.
// Returns 36 for a filter type above 4.
unsigned png_unfilter_line(uint8_t* recon, const uint8_t* scan, const uint8_t* prev, size_t bytewidth, unsigned type,
                           size_t length);
// Applies filter `type` (0-4) to one line.
void png_filter_line(uint8_t* out, const uint8_t* scan, const uint8_t* prev, size_t bytewidth, unsigned type,
                     size_t length);

// Unfilters h lines of (1 + line bytes) into h lines of line bytes; `out` may be `in`.
unsigned png_unfilter(uint8_t* out, const uint8_t* in, uint32_t width, uint32_t height, unsigned bpp);

// Copies h lines of `in_bits` bits (each starting on a byte) into rows of
// `out_bits` bits, packed or padded; `out` may equal `in` when removing padding.
void png_copy_bit_rows(uint8_t* out, const uint8_t* in, size_t out_bits, size_t in_bits, uint32_t height,
                       size_t row_bits);
