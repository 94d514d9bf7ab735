// The face paper's raster caches.
#include "peripherals/printer/paper_raster.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "peripherals/printer/paper.h"
#include "render/pixel_blend.h"

// Keeps scaled pictures of runs of paper lines so that a face can blend them row by row without
// drawing them again. The cache array is made on demand and hangs on the paper until it is freed.
// An update must come before blending: it either finds its inputs unchanged, or draws the lines
// and has them scaled, or leaves the cache empty, in which case blending does nothing.
paper_raster_t* paper_rasters(paper_t* paper) {
  if (!paper->face_rasters) paper->face_rasters = (paper_raster_t*)calloc(PAPER_FACE_RASTERS, sizeof(paper_raster_t));
  return paper->face_rasters;
}

void paper_rasters_free(paper_t* paper) {
  if (!paper->face_rasters) return;
  for (int i = 0; i < PAPER_FACE_RASTERS; i++) scaled_image_free(&paper->face_rasters[i].scaled);
  free(paper->face_rasters);
  paper->face_rasters = nullptr;
}

void paper_raster_update(paper_t* paper, paper_raster_t* cache, int32_t first, int32_t count, int32_t width,
                         double row_height) {
  if (count <= 0 || !paper->rows || width <= 0 || first < 0 || first + count > paper_lines(paper)) {
    cache->pixels = nullptr;
    return;
  }
  const bool hook = paper->face_render_hook != nullptr;
  const int32_t rows = 10 * count;
  // Each line has 10 dot rows: 2 lines at 1.5 pixels a row give 20 rows and a height of 30.
  const int32_t height = std::max<int32_t>(1, int32_t(std::lround(rows * row_height)));
  // These values are the cache's key. A change of the paper's content is noticed only through the
  // change count, so code that alters rows must raise it.
  if (cache->pixels && cache->first == first && cache->count == count && cache->change_count == paper->change_count &&
      cache->hook == hook && cache->width == width && cache->height == height)
    return;
  cache->pixels = nullptr;
  int32_t factor = PAPER_FACE_FONT_FACTOR;
  std::vector<uint32_t> picture(size_t(PAPER_COLUMNS * factor) * size_t(rows * factor));
  // If the renderer is missing or reports failure, the dots are drawn at factor 1, and the scaling
  // below gets the smaller picture.
  if (!hook || !paper->face_render_hook(paper->face_render_data, first, count, factor, picture.data())) {
    factor = 1;
    picture.assign(size_t(PAPER_COLUMNS) * size_t(rows), 0);
    for (int32_t i = 0; i < rows; i++) {
      const uint8_t* line = paper_row(paper, first + i / 10);
      // Rows 0 and 1 of a line are the gap above the characters; rows 2 to 9 show bits 0 to 7.
      const int bit = i % 10 - 2;
      for (int32_t j = 0; j < PAPER_COLUMNS; j++)
        picture[size_t(i) * PAPER_COLUMNS + size_t(j)] = bit >= 0 && (line[j] >> bit & 1) ? 0xFF000000u : 0xFFFFFFFFu;
    }
  }
  cache->version = picture_version_new();
  cache->pixels = scaled_image_get(&cache->scaled, picture.data(), PAPER_COLUMNS * factor, rows * factor,
                                   cache->version, width, height, nullptr);
  cache->first = first;
  cache->count = count;
  cache->change_count = paper->change_count;
  cache->hook = hook;
  cache->width = width;
  cache->height = height;
}

void paper_blend_row(uint32_t* dest, const paper_raster_t* cache, int32_t bottom, int32_t y, int32_t end,
                     int32_t start, uint32_t ink) {
  // Counts from the bottom edge: with height 30 and bottom 100, picture row 70 is cache row 0 and
  // row 99 is cache row 29.
  const int32_t r = y + cache->height - bottom;
  if (!cache->pixels || r < 0 || r >= cache->height) return;
  const uint32_t* row = cache->pixels + size_t(r) * size_t(cache->width);
  if (end > cache->width) end = cache->width;
  for (int32_t i = start < 0 ? 0 : start; i < end; i++) {
    // The lowest channel is enough because the picture is grey: black gives full coverage, white
    // gives 0.
    const uint32_t a = 255 - (row[i] & 0xFF);
    if (a == 0) continue;
    // The ink is multiplied by the coverage as the blend expects; adding 127 rounds the division
    // by 255.
    const uint32_t color = a << 24 | ((ink >> 16 & 0xFF) * a + 127) / 255 << 16 | ((ink >> 8 & 0xFF) * a + 127) / 255 << 8 |
                           ((ink & 0xFF) * a + 127) / 255;
    blend_premultiplied(&dest[i], color);
  }
}
