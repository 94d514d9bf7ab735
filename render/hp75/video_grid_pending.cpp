// Placeholder until the Large Screen painter is built: the grid stays the
// display background the composition filled, and the frame is incomplete.
#include "render/hp75/video_grid.h"

bool video_grid_paint(const video_grid_t* request, const video_terminal_t* terminal, const video_status_t* status,
                      bool cursor_on) {
  return false;
}

bool video_glyph_render(int32_t font, uint32_t code, int32_t width, int32_t height, uint8_t* mask) { return false; }
