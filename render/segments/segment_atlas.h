// Coverage masks of one display digit cell, one 8-bit plane per segment
// colour, and the drawing of a digit from them.
#pragma once
#include <cstddef>
#include <cstdint>

enum { SEGMENT_COUNT = 17, SEGMENT_CELL_MAX = 512, SEGMENT_PICTURE_MAX = 4096 };

struct segment_atlas_t {
  int32_t cell_width;   // 1..512
  int32_t cell_height;  // 1..512
  uint64_t plane_count;  // 0..17
  uint32_t plane_segments[SEGMENT_COUNT];  // bit 0 = a .. bit 16 = q
  uint8_t* coverage;  // plane-major, then rows: plane p at (x, y) is [p * w * h + y * w + x]
};

struct segment_rect_t {
  int32_t x, y, w, h;
};

// The key colours (0x00RRGGBB) in which segment pictures paint segments a..q.
extern const uint32_t segment_key_colors[SEGMENT_COUNT];

// From a colour-coded picture: the region (x, y, w, h) of the picture is
// box-filtered onto the cell; input planes of the same colour merge.
segment_atlas_t* segment_atlas_build(const uint32_t* picture, int32_t picture_width, int32_t picture_height,
                                     int32_t region_x, int32_t region_y, int32_t region_width, int32_t region_height,
                                     int32_t cell_width, int32_t cell_height, const uint32_t* plane_colors,
                                     const uint32_t* plane_segments, size_t plane_count);
// From a vertical strip of alpha frames, one frame per plane.
segment_atlas_t* segment_atlas_create(const uint32_t* strip, int32_t strip_width, int32_t strip_height,
                                      int32_t frame_width, int32_t frame_height, int32_t cell_width,
                                      int32_t cell_height, const uint32_t* plane_segments, size_t plane_count);
// From one rectangle per plane in a space of space_width x space_height.
segment_atlas_t* segment_atlas_from_rects(const segment_rect_t* rects, const uint32_t* plane_segments,
                                          size_t plane_count, int32_t space_width, int32_t space_height,
                                          int32_t cell_width, int32_t cell_height);
void segment_atlas_free(segment_atlas_t* atlas);

// Blends the colour into the frame at (x, y) by the summed coverage of the
// planes that show any segment of the mask.
void segment_atlas_draw(const segment_atlas_t* atlas, uint32_t segment_mask, uint32_t* frame, int32_t frame_width,
                        int32_t frame_height, int32_t x, int32_t y, uint32_t color);
// cell width x cell height bytes of min(255, summed coverage) of the planes
// that show any segment of the mask.
void segment_atlas_mask(const segment_atlas_t* atlas, uint32_t segment_mask, uint8_t* out);
