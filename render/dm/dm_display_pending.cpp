// Placeholder until the computed dot-matrix display is built: the dot
// picture stays blank and is never painted.
#include "render/dm/dm_display.h"

bool dm_update(calc_t* calc) { return false; }

bool dm_paint(const dm_cache_t* dm, uint32_t* frame, int32_t frame_width, int32_t frame_height, int32_t x,
              int32_t y, int32_t w, int32_t h, uint32_t background, uint32_t foreground) {
  return false;
}

void dm_cache_free(dm_cache_t* dm) {}
