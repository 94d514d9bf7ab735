/*
 * Shows a chosen set of segments from an atlas, either as an 8-bit mask or as a colour blended
 * into a frame. Both paths first turn the segment mask into a set of plane bits, then add the
 * coverage of those planes at each pixel and cap it at 255.
 */
#include "render/segments/segment_atlas.h"

#include <cstdlib>
#include <cstring>

#include "render/pixel_blend.h"
#include "render/render_alloc.h"

const uint32_t segment_key_colors[SEGMENT_COUNT] = {
    0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFF8000, 0xFF0080, 0x800000,
    0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0x8080FF, 0xFF8080, 0x80FF80,
};

void segment_atlas_free(segment_atlas_t* atlas) {
  if (!atlas) return;
  free(atlas->coverage);
  free(atlas);
}

static uint32_t selected_planes(const segment_atlas_t* atlas, uint32_t segment_mask) {
  uint32_t planes = 0;
  for (uint64_t p = 0; p < atlas->plane_count; p++)
    if (atlas->plane_segments[p] & segment_mask) planes |= 1u << p;
  return planes;
}

void segment_atlas_mask(const segment_atlas_t* atlas, uint32_t segment_mask, uint8_t* out) {
  if (!atlas || !out) return;
  const size_t cell = size_t(atlas->cell_width) * size_t(atlas->cell_height);
  const uint32_t planes = selected_planes(atlas, segment_mask);
  for (size_t i = 0; i < cell; i++) {
    uint32_t sum = 0;
    // Clearing the lowest set bit each time visits just the chosen planes: bits 101 read planes 0
    // and 2.
    for (uint32_t bits = planes; bits; bits &= bits - 1) sum += atlas->coverage[size_t(__builtin_ctz(bits)) * cell + i];
    out[i] = uint8_t(sum > 255 ? 255 : sum);
  }
}

void segment_atlas_draw(const segment_atlas_t* atlas, uint32_t segment_mask, uint32_t* frame, int32_t frame_width,
                        int32_t frame_height, int32_t x, int32_t y, uint32_t color) {
  if (!atlas || !frame || frame_width < 1 || frame_height < 1) return;
  const int32_t w = atlas->cell_width, h = atlas->cell_height;
  // A cell wholly outside the frame ends here, so the clipping below always leaves at least one
  // pixel.
  if (x >= frame_width || y >= frame_height || x <= -w || y <= -h) return;
  const uint32_t planes = selected_planes(atlas, segment_mask);
  if (!planes) return;
  const size_t cell = size_t(w) * size_t(h);
  // With x = -3 and a cell 8 wide, cell columns 3..7 land on frame columns 0..4.
  const int32_t i0 = x < 0 ? -x : 0, j0 = y < 0 ? -y : 0;
  const int32_t i1 = int64_t(x) + w > frame_width ? frame_width - x : w;
  const int32_t j1 = int64_t(y) + h > frame_height ? frame_height - y : h;
  for (int32_t j = j0; j < j1; j++) {
    uint32_t* row = frame + int64_t(y + j) * frame_width + x;
    const size_t base = size_t(j) * size_t(w);
    for (int32_t i = i0; i < i1; i++) {
      uint32_t sum = 0;
      for (uint32_t bits = planes; bits; bits &= bits - 1)
        sum += atlas->coverage[size_t(__builtin_ctz(bits)) * cell + base + size_t(i)];
      // Pixels without coverage are left untouched.
      if (sum) row[i] = blend_colors(row[i], color, sum > 255 ? 255 : sum);
    }
  }
}
