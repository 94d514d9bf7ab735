// The cmap check: the subtable the font engine will use must map only to
// existing glyphs and keep every lookup inside the table.
#include "render/text/font_validate.h"

namespace {

bool cmap_format0_ok(font_span_t t, uint32_t at, uint32_t glyphs) {
  if (!t.has(at, 6 + 256)) return false;
  for (uint32_t i = 0; i < 256; ++i) {
    if (t.u8(at + 6 + i) >= glyphs) return false;
  }
  return true;
}

bool cmap_format4_ok(font_span_t t, uint32_t at, uint32_t glyphs) {
  if (!t.has(at, 14)) return false;
  const uint32_t length = t.u16(at + 2);
  const uint32_t seg_x2 = t.u16(at + 6);
  if (seg_x2 == 0 || (seg_x2 & 1) != 0) return false;
  const uint32_t segs = seg_x2 / 2;
  // 16 is the 14-byte header and a 2-byte pad; 8 is one entry in each of four 2-byte arrays.
  if (length < 16 + 8 * segs || !t.has(at, length)) return false;
  uint32_t selector = 0;
  while ((2u << selector) <= segs) ++selector;
  const uint32_t search = 2u << selector;  // 2 x the largest power of two <= segs
  // stb_truetype steers its binary search by these stored fields, so they must agree with the
  // segment count. For 5 segments: search 8, selector 2, shift 10 - 8 = 2.
  if (t.u16(at + 8) != search || t.u16(at + 10) != selector || t.u16(at + 12) != seg_x2 - search) return false;
  const uint32_t ends = at + 14, starts = ends + seg_x2 + 2, deltas = starts + seg_x2, ranges = deltas + seg_x2;
  // A final end of 0xFFFF gives every 16-bit code a segment to stop at.
  if (t.u16(ends + seg_x2 - 2) != 0xFFFF) return false;
  uint32_t previous_end = 0;
  for (uint32_t s = 0; s < segs; ++s) {
    const uint32_t end = t.u16(ends + 2 * s), start = t.u16(starts + 2 * s);
    const uint32_t delta = t.u16(deltas + 2 * s), range = t.u16(ranges + 2 * s);
    if (s > 0 && end <= previous_end) return false;
    if (start > end) return false;
    previous_end = end;
    // c is 32 bits wide, so the loop still ends when end is 0xFFFF.
    for (uint32_t c = start; c <= end; ++c) {
      // The sum wraps at 65536: code 0x41 with delta 0xFFE3 is glyph 0x24.
      uint32_t glyph = (c + delta) & 0xFFFF;
      if (range != 0) {
        if ((range & 1) != 0) return false;
        // range counts bytes from its own place in the ranges array, so 2 * s is part of the
        // address.
        const uint64_t slot = uint64_t(ranges) + 2 * s + range + 2 * uint64_t(c - start);
        if (!font_range_ok(slot, 2, uint64_t(at) + length)) return false;
        const uint32_t raw = t.u16(uint32_t(slot));
        if (raw >= glyphs) return false;
        glyph = raw == 0 ? 0 : (raw + delta) & 0xFFFF;
      }
      if (glyph >= glyphs) return false;
    }
  }
  return true;
}

bool cmap_format6_ok(font_span_t t, uint32_t at, uint32_t glyphs) {
  if (!t.has(at, 10)) return false;
  const uint32_t count = t.u16(at + 8);
  if (!t.has(uint64_t(at) + 10, 2 * uint64_t(count))) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (t.u16(at + 10 + 2 * i) >= glyphs) return false;
  }
  return true;
}

// With each_glyph a group maps its codes to consecutive glyphs; without it the whole group shares
// first.
bool cmap_format12_ok(font_span_t t, uint32_t at, uint32_t glyphs, bool each_glyph) {
  if (!t.has(at, 16)) return false;
  const uint32_t length = t.u32(at + 4);
  const uint32_t groups = t.u32(at + 12);
  // Dividing the length avoids the overflow that 12 * groups could have in 32 bits.
  if (length < 16 || !t.has(at, length) || groups > (length - 16) / 12) return false;
  uint32_t previous_end = 0;
  for (uint32_t g = 0; g < groups; ++g) {
    const uint32_t p = at + 16 + 12 * g;
    const uint32_t start = t.u32(p), end = t.u32(p + 4), first = t.u32(p + 8);
    if (start > end || end > 0x10FFFF) return false;
    if (g > 0 && start <= previous_end) return false;
    previous_end = end;
    if (first >= glyphs) return false;
    // A group of 5 codes from glyph 10 ends at glyph 14, so glyphs must be at least 15.
    if (each_glyph && uint64_t(first) + (end - start) >= glyphs) return false;
  }
  return true;
}

}  // namespace

bool font_cmap_validate(font_span_t t, uint32_t glyphs) {
  const uint32_t count = t.u16(2);
  const uint64_t first_subtable = 4 + 8 * uint64_t(count);
  uint32_t unicode = 0, symbol = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t record = 4 + 8 * i;
    const uint32_t platform = t.u16(record), encoding = t.u16(record + 2), offset = t.u32(record + 4);
    // Offsets start past the records, so 0 is free to mean that no subtable was found.
    if (offset < first_subtable || !t.has(offset, 2)) return false;
    // The last match wins, as in font_cmap_subtable of font_engine.cpp; a different choice here
    // would check a subtable the engine does not use.
    if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) unicode = offset;
    if (platform == 3 && encoding == 0) symbol = offset;
  }
  const uint32_t at = unicode != 0 ? unicode : symbol;
  if (at == 0) return false;
  switch (t.u16(at)) {
    case 0: return cmap_format0_ok(t, at, glyphs);
    case 4: return cmap_format4_ok(t, at, glyphs);
    case 6: return cmap_format6_ok(t, at, glyphs);
    case 12: return cmap_format12_ok(t, at, glyphs, true);
    case 13: return cmap_format12_ok(t, at, glyphs, false);
    default: return false;
  }
}
