// The sheen and brushed textures (the grain has its own field, face_grain).
#include <algorithm>
#include <cmath>

#include "render/face/face_draw.h"

namespace {

// Rounds down where C++ rounds towards zero: -1 / 8192 gives -1, so the stripe next to zero is no
// wider than the others.
int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
  return q;
}

// Reads a signed offset from the byte grid stretched over the item, blended between the four
// nearest values; 128 stands for no change. The grid must be at least 2 by 2, which sheen_offset
// checks.
int32_t grid_offset(const face_texture_t& t, const face_layout_item_t* item, int32_t column, double v, uint32_t m) {
  int32_t C = t.grid_cols, K = t.grid_rows;
  double px = column + 0.5 - item->x;
  // Position in 256ths of a grid cell: in the middle of an item with two grid columns it is 128,
  // half of each.
  double P = item->w > 0 ? px * (C - 1) * 256 / item->w : 0;
  double Rw = item->h > 0 ? (v - item->y) * (K - 1) * 256 / item->h : 0;
  int32_t cp = int32_t(std::clamp(P, 0.0, double((C - 1) * 256)));
  int32_t rp = int32_t(std::clamp(Rw, 0.0, double((K - 1) * 256)));
  int32_t ci = cp >> 8, G = cp & 0xFF, ri = rp >> 8, Z = rp & 0xFF, H = 256 - G;
  int32_t cn = std::min(ci + 1, C - 1), rn = std::min(ri + 1, K - 1);
  int64_t s00 = t.grid[ri * C + ci], s01 = t.grid[ri * C + cn], s10 = t.grid[rn * C + ci], s11 = t.grid[rn * C + cn];
  // The four weights add up to 65536. The hash bits added before the shift make the rounding
  // random, up more often the larger the fraction, and cannot lift 255 to 256.
  int64_t value = ((H * s00 + G * s01) * (256 - Z) + Z * (H * s10 + G * s11) + (m >> 16)) >> 16;
  return int32_t(value) - 128;
}

int32_t sheen_offset(const face_layout_item_t* item, int32_t column, int32_t row, double v) {
  const face_texture_t& t = item->texture;
  int32_t R = std::max(t.scale, 1);
  // Hits out of 256: at scale 1 the unsigned sheen lights 32, an eighth of the pixels, and a
  // larger scale thins them out.
  int32_t n = t.is_signed ? t.signed_density / R : 32 / R;
  uint32_t m = face_mix(uint32_t(row) * 0x85ebca77u ^ t.seed ^ uint32_t(column) * 0x9e3779b1u);
  uint32_t q = m ^ (m >> 16);
  bool hit = int32_t(q & 0xFF) < n;
  if (!t.is_signed) return hit ? t.strength : 0;
  int32_t offset = t.grid != nullptr && t.grid_cols >= 2 && t.grid_rows >= 2 ? grid_offset(t, item, column, v, m) : 0;
  if (hit) {
    // Other bits than those of the hit test give size and sign. At strength 9 the amount runs from
    // 1 to 9: 9 * 127 >> 7 is 8, plus 1.
    int32_t amount = ((t.strength * int32_t((q >> 8) & 0x7F)) >> 7) + 1;
    offset += (q & 0x8000u) ? amount : -amount;
  }
  return offset;
}

// Along a row p grows with the column when dy > 0, so the noise of the
// current stripe and segment holds until p reaches the segment's end.
int32_t brushed_offset(const face_layout_item_t* item, int32_t column, int32_t row, face_brush_cache_t* cache) {
  const face_texture_t& t = item->texture;
  const int64_t p = int64_t(t.dy) * (2 * column + 1) - int64_t(t.dx) * (2 * row + 1);
  // At angle 0 the stripe is the row's: only the position decides.
  if (t.dx == 0 && cache != nullptr && cache->valid && cache->row == row && p >= cache->p && p < cache->end)
    return cache->offset;
  int64_t R = std::max(t.scale, 1);
  int64_t k = floor_div(int64_t(t.dy) * (2 * row + 1) + int64_t(t.dx) * (2 * column + 1), R * 8192);
  if (cache != nullptr && cache->valid && cache->row == row && cache->k == k && p >= cache->p && p < cache->end)
    return cache->offset;
  int64_t end = 0;
  int32_t offset = brush_noise(t.strength, t.seed, k, p, &end);
  if (cache != nullptr && t.dy > 0) *cache = {true, row, k, p, end, offset};
  return offset;
}

}  // namespace

int32_t brush_noise(int32_t S, uint32_t seed, int64_t k, int64_t p, int64_t* segment_end) {
  uint32_t b = face_lowbias32(seed ^ uint32_t(k) * 0x9e3779b1u);
  // Each stripe is shifted by its own 0 to 174 units of 8192; the shift is taken off again in
  // *segment_end, which is in the caller's p.
  int64_t e = int64_t(b % 175) * 8192;
  p += e;
  int64_t f = floor_div(p, 1433600);
  // One boundary per 175 units, moved by 0 to 125, so a segment is 50 to 300 units long.
  auto boundary = [&](int64_t g) {
    return (175 * g + int64_t(face_lowbias32(b ^ uint32_t(g) * 0x9e3779b1u) % 126)) * 8192;
  };
  int64_t here = boundary(f);
  bool before = p < here;
  int64_t segment = before ? f - 1 : f;
  *segment_end = (before ? here : boundary(f + 1)) - e;
  uint32_t v = face_mix(b ^ uint32_t(segment) * 0x9e3779b1u ^ 0x85ebca77u);
  int32_t offset = int32_t(int64_t(S) * (int64_t(v >> 24) - 128) / 128);
  // Gives the offset the parity of its segment's number, so two neighbouring segments of a stripe
  // never have the same value. At the ends the step goes inwards, which keeps -S to S for an S of
  // at least 1.
  if (before ^ ((f & 1) != 0) ^ ((offset & 1) != 0)) {
    if (offset == -S || (offset < S - 1 && ((v ^ (v >> 16)) & 1u)))
      offset++;
    else
      offset--;
  }
  return offset;
}

int32_t face_texture_offset(const face_layout_item_t* item, int32_t column, int32_t row, double v,
                            face_brush_cache_t* cache) {
  switch (item->texture.kind) {
    case FACE_TEXTURE_SHEEN: return sheen_offset(item, column, row, v);
    case FACE_TEXTURE_BRUSHED: return brushed_offset(item, column, row, cache);
    default: return 0;
  }
}

// For dx 0 and dy above 0 only: the terms in dx are left out and 2 * dy divides. The columns
// before *run_end share the offset, and *run_end is at least column + 1, so a caller's loop moves
// on.
int32_t face_brushed_run(const face_layout_item_t* item, int32_t column, int32_t row, int32_t* run_end) {
  const face_texture_t& t = item->texture;
  const int64_t dy = t.dy;
  const int64_t p = dy * (2 * int64_t(column) + 1);
  const int64_t k = floor_div(dy * (2 * int64_t(row) + 1), int64_t(std::max(t.scale, 1)) * 8192);
  int64_t end = 0;
  const int32_t offset = brush_noise(t.strength, t.seed, k, p, &end);
  // The first column whose position dy (2c + 1) reaches the segment's end.
  const int64_t next = -floor_div(-(end - dy), 2 * dy);
  *run_end = int32_t(std::clamp<int64_t>(next, int64_t(column) + 1, INT32_MAX));
  return offset;
}

uint32_t face_texture_apply(uint32_t color, int32_t offset) {
  if (offset == 0) return color;
  auto channel = [&](int shift) {
    int32_t c = int32_t((color >> shift) & 0xFF) + offset;
    return uint32_t(std::clamp(c, 0, 255)) << shift;
  };
  return (color & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}
