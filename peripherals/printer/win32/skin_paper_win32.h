// Painting a skin's paper rectangle at window scale: the newest dot rows,
// bottom-aligned, drawn with the printer font or scaled smoothly.
#pragma once
#include <windows.h>

#include <cstdint>

struct printer_view_t;
struct kml_skin_t;

struct skin_paper_style_t {
  bool blue;          // navy ink instead of dark grey
  bool printer_font;  // the printer font style and a usable font
  int scaling;        // 0 Lanczos, 1 halftone, 2 nearest neighbour
};

// (x, y, width, height) is where the calculator picture of frame_width x
// frame_height is drawn in the window.
void render_skin_paper(HDC dc, const printer_view_t* view, const kml_skin_t* skin, bool face_area,
                       int32_t frame_width, int32_t frame_height, int x, int y, int width, int height,
                       const skin_paper_style_t* style);
