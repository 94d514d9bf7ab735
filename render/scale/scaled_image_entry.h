// The cache entry of scaled_image_get and the renderer that fills it.
#pragma once
#include <cstdint>

#include "render/scale/resample_filter.h"
#include "render/scale/scaled_image.h"

typedef float sample4_t __attribute__((vector_size(16)));  // blue, green, red, alpha

struct scaled_image_entry_t {
  const uint32_t* source;
  uint64_t version;
  int32_t source_width, source_height;
  int32_t target_width, target_height;
  scaled_image_options_t options;
  resample_filter_t horizontal;  // source width -> target width
  resample_filter_t vertical;    // source height -> target height
  uint32_t* output;              // target width x target height
  uint32_t* copy;                // the source as last rendered
  sample4_t* intermediate;       // source height x target width
  sample4_t* row;                // source width
  sample4_t* hweight;            // six-tap horizontal weights, each repeated in four lanes (null otherwise)
  int32_t inner_begin, inner_end;  // with hweight: the target columns whose taps read consecutive samples
  uint8_t* row_changed;          // source height: the row differs from the copy
  int64_t special;               // special pixels in the copy
};

// Builds hweight from the horizontal filter when it has six taps; false
// for short memory.
bool scaled_image_weights_build(scaled_image_entry_t* entry);

// Resamples source columns x0..x1 and rows y0..y1 (inclusive) into the
// output; with `force` every row of the range is passed again, else only the
// rows marked in row_changed, and only the target rows that read them.
void scaled_image_render(scaled_image_entry_t* entry, const uint32_t* source, int32_t x0, int32_t y0, int32_t x1,
                         int32_t y1, bool force);

// Whether a pixel is special: not opaque, or keyed.
inline bool scaled_pixel_special(uint32_t pixel, const scaled_image_options_t* options) {
  return (pixel >> 24) != 0xFF || (options->use_key && (pixel & 0xFFFFFF) == options->key_rgb);
}
