// The raster caches of the paper drawn in a face: some paper lines drawn
// (as dots, or with the printer font through the paper's face renderer),
// scaled to the face's paper width, and kept until the lines, the paper's
// change count, the renderer or the size change.
#pragma once
#include <cstdint>

#include "render/scale/scaled_image.h"

struct paper_t;

struct paper_raster_t {
  scaled_image_t scaled;
  const uint32_t* pixels;  // width x height, owned by `scaled`; none while empty
  uint64_t version;
  int32_t first, count;
  uint32_t change_count;
  bool hook;
  int32_t width, height;
};

enum { PAPER_FACE_RASTERS = 2, PAPER_FACE_FONT_FACTOR = 3 };

// The paper's two caches, made on first use; none when memory is short.
paper_raster_t* paper_rasters(paper_t* paper);
void paper_rasters_free(paper_t* paper);

// Brings the cache up to date for `count` lines from `first`, `width`
// pixels wide and `row_height` pixels per dot row.
void paper_raster_update(paper_t* paper, paper_raster_t* cache, int32_t first, int32_t count, int32_t width,
                         double row_height);
// Blends row y of the cache, whose bottom edge lies at picture row `bottom`,
// over dest[start..end) in the ink colour: the cache's darkness is the ink's
// coverage.
void paper_blend_row(uint32_t* dest, const paper_raster_t* cache, int32_t bottom, int32_t y, int32_t end,
                     int32_t start, uint32_t ink);
