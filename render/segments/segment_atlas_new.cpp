// The three ways of making a segment atlas.
#include <cstdlib>
#include <cstring>

#include "render/render_alloc.h"
#include "render/segments/segment_atlas.h"
#include "render/segments/segment_box_filter.h"

static bool in_range(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// The caller owns the result and releases it with segment_atlas_free. If the coverage cannot be
// allocated, the struct is freed too, so no half-made atlas gets out.
static segment_atlas_t* atlas_new(int32_t cw, int32_t ch, size_t planes) {
  segment_atlas_t* atlas = static_cast<segment_atlas_t*>(calloc(1, sizeof(segment_atlas_t)));
  if (!atlas) return nullptr;
  atlas->cell_width = cw;
  atlas->cell_height = ch;
  atlas->plane_count = planes;
  atlas->coverage = static_cast<uint8_t*>(render_alloc_zeroed(planes * size_t(cw) * size_t(ch), 1));
  if (!atlas->coverage) {
    free(atlas);
    return nullptr;
  }
  return atlas;
}

segment_atlas_t* segment_atlas_build(const uint32_t* picture, int32_t picture_width, int32_t picture_height,
                                     int32_t region_x, int32_t region_y, int32_t region_width, int32_t region_height,
                                     int32_t cell_width, int32_t cell_height, const uint32_t* plane_colors,
                                     const uint32_t* plane_segments, size_t plane_count) {
  // The plane arrays may be null only when there are no planes.
  if (!picture || (plane_count && (!plane_colors || !plane_segments))) return nullptr;
  if (!in_range(picture_width, 1, SEGMENT_PICTURE_MAX) || !in_range(picture_height, 1, SEGMENT_PICTURE_MAX) ||
      plane_count > SEGMENT_COUNT || !in_range(region_width, 1, SEGMENT_PICTURE_MAX) ||
      !in_range(region_height, 1, SEGMENT_PICTURE_MAX) || !in_range(cell_width, 1, SEGMENT_CELL_MAX) ||
      !in_range(cell_height, 1, SEGMENT_CELL_MAX))
    return nullptr;
  uint32_t colors[SEGMENT_COUNT], masks[SEGMENT_COUNT];
  size_t planes = 0;
  for (size_t p = 0; p < plane_count; p++) {
    // A plane without segments could never be selected by a mask, so it takes no room in the
    // atlas.
    if (!plane_segments[p]) continue;
    const uint32_t rgb = plane_colors[p] & 0xFFFFFF;
    // Finds the plane that already has this colour, or opens a new one. Colours red, green, red
    // with masks 1, 2, 4 give two planes with masks 5 and 2.
    size_t k = 0;
    while (k < planes && colors[k] != rgb) k++;
    if (k == planes) {
      colors[planes] = rgb;
      masks[planes++] = 0;
    }
    masks[k] |= plane_segments[p];
  }
  segment_atlas_t* atlas = atlas_new(cell_width, cell_height, planes);
  // Either the allocation failed or there is no plane to fill.
  if (!atlas || planes == 0) return atlas;
  memcpy(atlas->plane_segments, masks, planes * sizeof(uint32_t));

  const size_t n = size_t(region_width) * size_t(region_height);
  uint8_t* alpha = static_cast<uint8_t*>(render_alloc(n, 1));
  int8_t* plane = static_cast<int8_t*>(render_alloc(n, 1));
  bool ok = alpha && plane;
  if (ok) {
    for (int32_t y = 0; y < region_height; y++)
      for (int32_t x = 0; x < region_width; x++) {
        const size_t at = size_t(y) * size_t(region_width) + size_t(x);
        // Only the size of the region is checked, not its position, so the sums are made in 64
        // bits, where a region_x near the int32 limit cannot overflow.
        const int64_t px = int64_t(region_x) + x, py = int64_t(region_y) + y;
        // Alpha 0 and plane -1 mark a pixel that belongs to no plane; they stay for pixels outside
        // the picture, fully transparent ones and unlisted colours.
        alpha[at] = 0;
        plane[at] = -1;
        if (px < 0 || py < 0 || px >= picture_width || py >= picture_height) continue;
        const uint32_t word = picture[py * picture_width + px];
        if ((word >> 24) == 0) continue;
        for (size_t k = 0; k < planes; k++)
          if ((word & 0xFFFFFF) == colors[k]) {
            // Merging left each colour once, so the first match is the only one; k is at most 16
            // and fits an int8_t.
            plane[at] = int8_t(k);
            alpha[at] = uint8_t(word >> 24);
            break;
          }
      }
    ok = segment_box_filter(alpha, plane, region_width, region_height, cell_width, cell_height, int32_t(planes),
                            atlas->coverage);
  }
  free(alpha);
  free(plane);
  // When a buffer or the filter fails, the whole atlas is dropped rather than returned partly
  // filled.
  if (!ok) {
    segment_atlas_free(atlas);
    return nullptr;
  }
  return atlas;
}

segment_atlas_t* segment_atlas_create(const uint32_t* strip, int32_t strip_width, int32_t strip_height,
                                      int32_t frame_width, int32_t frame_height, int32_t cell_width,
                                      int32_t cell_height, const uint32_t* plane_segments, size_t plane_count) {
  // Unlike segment_atlas_build, this needs at least one plane and keeps the planes as given,
  // without merging or dropping any.
  if (!strip || !plane_segments || plane_count < 1 || plane_count > SEGMENT_COUNT) return nullptr;
  if (!in_range(frame_width, 1, SEGMENT_CELL_MAX) || !in_range(frame_height, 1, SEGMENT_CELL_MAX) ||
      strip_width != frame_width || int64_t(strip_height) != int64_t(frame_height) * int64_t(plane_count) ||
      !in_range(cell_width, 1, SEGMENT_CELL_MAX) || !in_range(cell_height, 1, SEGMENT_CELL_MAX))
    return nullptr;
  segment_atlas_t* atlas = atlas_new(cell_width, cell_height, plane_count);
  if (!atlas) return nullptr;
  memcpy(atlas->plane_segments, plane_segments, plane_count * sizeof(uint32_t));
  const size_t frame = size_t(frame_width) * size_t(frame_height);
  const size_t cell = size_t(cell_width) * size_t(cell_height);
  uint8_t* alpha = static_cast<uint8_t*>(render_alloc(frame, 1));
  bool ok = alpha != nullptr;
  for (size_t p = 0; ok && p < plane_count; p++) {
    // The strip is exactly one frame wide, so the frames follow each other without gaps and frame
    // p starts at p * frame.
    const uint32_t* src = strip + p * frame;
    // When frame and cell have the same size, the alpha goes straight into the atlas; otherwise it
    // goes to the buffer and is filtered from there.
    uint8_t* dst = frame_width == cell_width && frame_height == cell_height ? atlas->coverage + p * cell : alpha;
    for (size_t i = 0; i < frame; i++) dst[i] = uint8_t(src[i] >> 24);
    if (dst == alpha)
      ok = segment_box_filter(alpha, nullptr, frame_width, frame_height, cell_width, cell_height, 1,
                              atlas->coverage + p * cell);
  }
  free(alpha);
  if (!ok) {
    segment_atlas_free(atlas);
    return nullptr;
  }
  return atlas;
}

// Length shared by two half-open intervals: 10..20 and 12..32 share 8. Intervals that only touch,
// or a rectangle with negative width, give 0.
static int64_t overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
  const int64_t lo = a0 > b0 ? a0 : b0, hi = a1 < b1 ? a1 : b1;
  return hi > lo ? hi - lo : 0;
}

// Computes the exact share of each cell pixel that its rectangle covers, in integers, so no filter
// or extra buffer is needed. Parts of a rectangle outside the space count for nothing.
segment_atlas_t* segment_atlas_from_rects(const segment_rect_t* rects, const uint32_t* plane_segments,
                                          size_t plane_count, int32_t space_width, int32_t space_height,
                                          int32_t cell_width, int32_t cell_height) {
  if (!rects || !plane_segments || plane_count < 1 || plane_count > SEGMENT_COUNT) return nullptr;
  if (!in_range(space_width, 1, SEGMENT_PICTURE_MAX) || !in_range(space_height, 1, SEGMENT_PICTURE_MAX) ||
      !in_range(cell_width, 1, SEGMENT_CELL_MAX) || !in_range(cell_height, 1, SEGMENT_CELL_MAX))
    return nullptr;
  segment_atlas_t* atlas = atlas_new(cell_width, cell_height, plane_count);
  if (!atlas) return nullptr;
  memcpy(atlas->plane_segments, plane_segments, plane_count * sizeof(uint32_t));
  const int64_t sw = space_width, sh = space_height, cw = cell_width, ch = cell_height;
  const int64_t area = sw * sh;
  for (size_t p = 0; p < plane_count; p++) {
    const segment_rect_t& r = rects[p];
    // In units of 1/cw horizontally and 1/ch vertically.
    const int64_t rx0 = int64_t(r.x) * cw, rx1 = (int64_t(r.x) + r.w) * cw;
    const int64_t ry0 = int64_t(r.y) * ch, ry1 = (int64_t(r.y) + r.h) * ch;
    uint8_t* out = atlas->coverage + p * size_t(cw * ch);
    for (int64_t j = 0; j < ch; j++) {
      // In these units a cell pixel is sw wide and sh high, so its borders are whole numbers and
      // its area equals the divisor below.
      const int64_t oy = overlap(j * sh, (j + 1) * sh, ry0, ry1);
      for (int64_t i = 0; i < cw; i++) {
        const int64_t ox = overlap(i * sw, (i + 1) * sw, rx0, rx1);
        // Adding half the divisor rounds to nearest. In a 10 x 10 space with a cell 4 wide, a
        // rectangle with x = 3 and w = 5 covers 8 of the 10 units of column 1; at full height that
        // is (50 + 255 * 80) / 100 = 204.
        const int64_t c = (area / 2 + 255 * ox * oy) / area;
        out[j * cw + i] = uint8_t(c > 255 ? 255 : c);
      }
    }
  }
  return atlas;
}
