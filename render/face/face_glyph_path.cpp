// face_glyph_to_path: a glyph's outline as face path commands, scaled so
// that the font's cap height becomes the given size.
#include <new>
#include <vector>

#include "render/face/face_raster.h"
#include "render/text/utf8.h"

// Converts the outline of a text's first character into move, line and curve commands, with the
// left edge of its ink box at x and its baseline at y. The font is opened afresh on each call and
// the outline is released before returning. A font that won't open, a missing glyph or an empty
// box gives 0 commands and width 0.
int32_t face_glyph_to_path(const face_t* face, int32_t weight, const char* text, double size, double x, double y,
                           face_path_cmd_t* out, int32_t capacity, double* width) {
  if (width != nullptr) *width = 0;
  if (face == nullptr || text == nullptr || text[0] == 0 || weight < 0 || weight > 3 || out == nullptr) return 0;
  std::vector<font_info_t> font(1);
  if (!font_validate_and_init(font.data(), face_font_slot(face, weight))) return 0;
  const font_info_t& f = font[0];
  const char* p = text;
  const int glyph = stbtt_FindGlyphIndex(&f.tt, int(utf8_next(&p)));
  int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
  if (glyph == 0 || !stbtt_GetGlyphBox(&f.tt, glyph, &bx0, &by0, &bx1, &by1) || bx1 <= bx0 || by1 <= by0) return 0;
  // A cap height of 1400 font units and a size of 70 give a scale of 0.05.
  const double scale = size / f.cap_height;
  auto px = [&](double vx) { return x + (vx - bx0) * scale; };
  // Font units grow upward and picture rows downward, hence the minus.
  auto py = [&](double vy) { return y - vy * scale; };
  stbtt_vertex* vertices = nullptr;
  const int n = stbtt_GetGlyphShape(&f.tt, glyph, &vertices);
  int32_t written = 0;
  // A longer outline is cut at capacity, so a result equal to capacity may be incomplete.
  for (int i = 0; i < n && written < capacity; i++) {
    const stbtt_vertex& v = vertices[i];
    face_path_cmd_t& c = out[written++];
    c = {};
    c.kind = v.type == STBTT_vmove    ? FACE_PATH_MOVE
             : v.type == STBTT_vline  ? FACE_PATH_LINE
             : v.type == STBTT_vcurve ? FACE_PATH_QUAD
                                      : FACE_PATH_CUBIC;
    c.x = px(v.x), c.y = py(v.y);
    if (c.kind >= FACE_PATH_QUAD) c.c1x = px(v.cx), c.c1y = py(v.cy);
    if (c.kind == FACE_PATH_CUBIC) c.c2x = px(v.cx1), c.c2y = py(v.cy1);
  }
  stbtt_FreeShape(&f.tt, vertices);
  if (width != nullptr) *width = (bx1 - bx0) * scale;
  return written;
}
