// The paper in the calculator's picture: the animated face paper area and a
// skin's paper rectangle, and the hit tests on them.
#include "peripherals/printer/paper_face.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_raster.h"
#include "render/face/face_raster.h"
#include "render/frame/render_state.h"
#include "render/pixel_blend.h"
#include "skins/kml_skin.h"
#include "skins/paper_rect.h"

namespace {

double line_height(const face_paper_layers_t* area) { return 10 * area->row_height; }

int32_t settled_lines(const paper_t* paper) {
  // Lines still advancing are left out: 5 lines with 2 advancing give 3. The limit at zero keeps
  // the raster ranges and the paper's top edge sensible.
  return std::max(0, paper_lines(paper) - std::max(0, paper->advancing));
}

void blend_layer_row(uint32_t* dest, const uint32_t* src, int32_t dest_x, int32_t width, int32_t picture_width) {
  for (int32_t i = 0; i < width; i++) {
    const int32_t x = dest_x + i;
    // Clipping is done per pixel because the head layer slides sideways and may pass the picture's
    // edge.
    if (x >= 0 && x < picture_width) blend_premultiplied(&dest[x], src[i]);
  }
}

// Rebuilds the strip row by row from back to front: the layer under the paper, the blank paper,
// the settled lines, the line being printed, the head and the layer over it. Starting from the
// under layer wipes the previous frame's paper and head.
bool render_face_area(paper_t* paper, const kml_skin_t* skin, render_state_t* render, const face_paper_layers_t* area) {
  const int32_t W = render->images.base.width, Hp = render->images.base.height;
  const face_px_rect_t& strip = area->strip;
  // The strip is copied without clipping below, so one that leaves the picture is refused here.
  if (!area->under || !area->over || !area->head_layer || strip.x < 0 || strip.y < 0 || strip.x + strip.w > W ||
      strip.y + strip.h > Hp)
    return false;
  double l, m;
  paper_motion_phases(paper->advance_time, &l, &m);
  const double A = line_height(area);
  const int32_t o = int32_t(std::lround(area->paper_width * m));
  const int32_t settled = settled_lines(paper);
  const kml_rect_t& rect = skin->paper;
  const int32_t v = paper_top_y(paper, skin, area, l);
  // B is the lower edge of the line being printed, and C its upper edge, where the settled lines
  // end. With exit_y 300, line height 20 and l 0.5 they are 290 and 270. At l = 1 they have risen
  // one full line, which is where the next step has its settled lines at l = 0, so the motion does
  // not jump.
  const int32_t B = int32_t(std::lround(area->exit_y - l * A));
  const int32_t C = int32_t(std::lround(area->exit_y - (l + 1) * A));
  // Short memory leaves the caches empty: the paper is skipped for this frame.
  paper_raster_t* caches = paper_lines(paper) > 0 ? paper_rasters(paper) : paper->face_rasters;
  if (caches) {
    // Just the newest lines that can reach the strip are rendered, with one extra for a line cut
    // by its edge: a strip 95 high with lines of 20 needs 5 + 1 = 6.
    const int32_t D = std::min(int32_t(std::ceil(strip.h / A)) + 1, settled);
    paper_raster_update(paper, &caches[0], settled - D, D, area->paper_width, area->row_height);
    paper_raster_update(paper, &caches[1], settled, paper->advancing > 0 ? 1 : 0, area->paper_width, area->row_height);
  }
  const uint32_t ink = paper->face_blue ? PAPER_FACE_BLUE_INK : PAPER_FACE_INK;
  const int32_t paper_end = std::min(area->paper_width, W - area->paper_x);
  for (int32_t y = strip.y; y < strip.y + strip.h; y++) {
    uint32_t* row = render->frame + size_t(y) * size_t(W);
    memcpy(row + strip.x, area->under + size_t(y - strip.y) * size_t(strip.w), size_t(strip.w) * 4);
    // The blank paper is laid from its top edge down to the end of the skin's rectangle, and the
    // dots are blended onto it.
    if (rect.given && y >= v && y < rect.y + rect.h)
      for (int32_t x = std::max(rect.x, 0); x < rect.x + rect.w && x < W; x++) row[x] = PAPER_FACE_PAPER;
    if (caches && area->paper_x >= 0) {
      paper_blend_row(row + area->paper_x, &caches[0], C, y, paper_end, 0, ink);
      // While the head prints, the line is given the head's offset o. During the advance the head
      // travels back and o grows again, so 0 is passed, as for the settled lines.
      if (y >= C) paper_blend_row(row + area->paper_x, &caches[1], B, y, paper_end, l > 0 ? 0 : o, ink);
    }
    const face_px_rect_t& head = area->head;
    if (y >= head.y && y < head.y + head.h)
      blend_layer_row(row, area->head_layer + size_t(y - head.y) * size_t(head.w), head.x + o, head.w, W);
    blend_layer_row(row, area->over + size_t(y - strip.y) * size_t(strip.w), strip.x, strip.w, W);
  }
  return true;
}

bool render_skin_rect(const paper_t* paper, const kml_skin_t* skin, render_state_t* render) {
  const int32_t W = render->images.base.width, Hp = render->images.base.height;
  // An unusable rectangle or no rows counts as drawn whole; false is kept for rows that could not
  // be produced.
  if (!paper_rect_valid(skin, W, Hp, false)) return true;
  const kml_rect_t& rect = skin->paper;
  const int32_t n = paper_visible_rows(paper, skin);
  std::vector<uint32_t> rows(size_t(std::max(n, 0)) * PAPER_COLUMNS);
  if (n > 0 && !paper_rows_argb(paper, skin, rows.data(), n)) return false;
  if (n <= 0) return true;
  for (int32_t i = paper_top_offset(skin, n); i < rect.h; i++) {
    // Rows are scaled from the bottom up, so the newest paper stays at the lower edge. With a
    // width of 336 and n 20, the two lowest picture rows show row 19 and the next two row 18.
    const int32_t source_row = n - 1 - int32_t((int64_t(PAPER_COLUMNS) * (rect.h - 1 - i)) / rect.w);
    if (source_row < 0) continue;
    uint32_t* out = render->frame + size_t(rect.y + i) * size_t(W) + size_t(rect.x);
    for (int32_t j = 0; j < rect.w; j++)
      out[j] = rows[size_t(source_row) * PAPER_COLUMNS + size_t((int64_t(PAPER_COLUMNS) * j) / rect.w)];
  }
  return true;
}

}  // namespace

void paper_motion_phases(double s, double* l, double* m) {
  // At 0.22 s the head is halfway with l = 0 and m = 0.5. At 0.495 s the sweep is over and l is
  // 0.5; m then equals l, which takes the head back to the right as the paper advances.
  const double h = std::min(s / PAPER_HEAD_SECONDS, 1.0);
  *l = std::max(0.0, (s - PAPER_HEAD_SECONDS) / (PAPER_LINE_SECONDS - PAPER_HEAD_SECONDS));
  *m = *l > 0 ? *l : 1 - h;
}

bool paper_render_in_face(paper_t* paper, const kml_skin_t* skin, render_state_t* render,
                          const face_paper_layers_t* area) {
  if (!paper || !skin || !render || !render->frame) return true;
  bool whole = area && area->present ? render_face_area(paper, skin, render, area) : render_skin_rect(paper, skin, render);
  // The flag is cleared even after a failure; the false result is what tells the caller to compose
  // the frame again.
  paper->redraw = 0;
  return whole;
}

int32_t paper_top_y(const paper_t* paper, const kml_skin_t* skin, const face_paper_layers_t* area, double l) {
  const kml_rect_t& rect = skin->paper;
  // The height counts settled lines plus the fraction advanced: 3 lines, l 0.5 and line height 20
  // put the edge 70 pixels above the rectangle's bottom.
  return rect.y + rect.h - int32_t(std::lround((settled_lines(paper) + l) * line_height(area)));
}

bool paper_face_hit(const paper_t* paper, const kml_skin_t* skin, const face_paper_layers_t* area, int32_t x,
                    int32_t y) {
  if (!paper || !skin || paper_lines(paper) <= 0 || !skin->paper.given) return false;
  const kml_rect_t& rect = skin->paper;
  if (x < rect.x || x >= rect.x + rect.w) return false;
  if (area && area->present) {
    double l, m;
    paper_motion_phases(paper->advance_time, &l, &m);
    // The lower limit is the exit edge and not the rectangle's bottom, and the upper one moves
    // with the animation, so the hit follows the paper as drawn.
    return y >= rect.y && y >= paper_top_y(paper, skin, area, l) && y < area->exit_y;
  }
  return y >= rect.y + paper_top_offset(skin, paper_visible_rows(paper, skin)) && y < rect.y + rect.h;
}

int32_t paper_area_rows(const kml_skin_t* skin) {
  if (!skin || !skin->paper.given || skin->paper.w <= 0 || skin->paper.h <= 0) return 0;
  // Rounds up so that a partly visible row counts: 336 x 101 pixels give 50.5, hence 51 rows. The
  // 64-bit product avoids overflow.
  return int32_t((int64_t(PAPER_COLUMNS) * skin->paper.h + skin->paper.w - 1) / skin->paper.w);
}

int32_t paper_visible_rows(const paper_t* paper, const kml_skin_t* skin) {
  if (!paper || !skin || !skin->paper.given) return 0;
  // Such a skin shows no paper until a line is printed; otherwise an empty paper still shows its
  // 10 blank rows.
  if (skin->paper_after_print && paper->row_count <= 0) return 0;
  const int32_t lines = std::min(std::max(paper->row_count, 0), int32_t(PAPER_ROWS));
  return std::min(paper_area_rows(skin), (lines + 1) * 10);
}

int32_t paper_top_offset(const kml_skin_t* skin, int32_t rows) {
  const kml_rect_t& rect = skin->paper;
  // Returning the full height means that no picture row holds paper, so the drawing loop does not
  // run.
  if (rect.given != 1 || rows <= 0 || rect.w <= 0) return rect.h;
  const int64_t shown = (int64_t(rows) * rect.w + PAPER_COLUMNS - 1) / PAPER_COLUMNS;
  return int32_t(std::max<int64_t>(0, rect.h - shown));
}

uint32_t paper_dot_pixel(const paper_t* paper, int32_t row, int32_t column) {
  if (!paper || !paper->rows || column < 0 || column >= PAPER_COLUMNS) return PAPER_FACE_PAPER;
  const int32_t r = row - 10;
  const int32_t lines = paper_lines(paper);
  if (r < 0 || r >= 10 * lines || r % 10 <= 1) return PAPER_FACE_PAPER;
  return paper_row(paper, r / 10)[column] >> (r % 10 - 2) & 1 ? PAPER_FACE_INK : PAPER_FACE_PAPER;
}

bool paper_rows_argb(const paper_t* paper, const kml_skin_t* skin, uint32_t* pixels, int32_t count) {
  if (!pixels || count <= 0 || count > paper_area_rows(skin)) return false;
  const int32_t n = paper ? std::min(std::max(paper->row_count, 0), int32_t(PAPER_ROWS)) : 0;
  // The last count rows of the paper image are taken: 3 lines make 40 rows, so a count of 30
  // starts at row 10. A count above the image's height starts at negative rows, which come out
  // blank.
  for (int32_t j = 0; j < count; j++)
    for (int32_t c = 0; c < PAPER_COLUMNS; c++)
      pixels[size_t(j) * PAPER_COLUMNS + size_t(c)] = paper_dot_pixel(paper, (n + 1) * 10 + j - count, c);
  return true;
}

bool paper_window_plan(const paper_t* paper, const kml_skin_t* skin, bool face_area, int32_t frame_width,
                       int32_t frame_height, int32_t x, int32_t y, int32_t width, int32_t height,
                       paper_window_plan_t* plan) {
  if (!paper || !skin || !plan || face_area || !skin->paper.given || frame_width <= 0 || frame_height <= 0 ||
      width <= 0 || height <= 0)
    return false;
  const int32_t c = paper_area_rows(skin);
  if (c <= 0 || c > PAPER_SKIN_ROWS_MAX) return false;
  const int32_t n = paper_visible_rows(paper, skin);
  if (n <= 0 || n > c) return false;
  const kml_rect_t& r = skin->paper;
  // Edges are mapped one by one and sizes follow from them: at 1.5 times, x 10 with width 5 runs
  // from 15 to 23.
  auto map = [](int64_t v, int32_t to, int32_t from) { return int32_t(std::llround(double(v) * to / from)); };
  plan->rows_fit = c;
  plan->rows_shown = n;
  plan->left = x + map(r.x, width, frame_width);
  plan->top = y + map(r.y, height, frame_height);
  plan->right = x + map(int64_t(r.x) + r.w, width, frame_width);
  plan->bottom = y + map(int64_t(r.y) + r.h, height, frame_height);
  // A small window can round the rectangle down to nothing, which must not reach the painter.
  if (plan->right <= plan->left || plan->bottom <= plan->top) return false;
  // The height follows the paper's width, which keeps dots square: 20 rows at 336 pixels wide are
  // 40 high, cut to the rectangle when it is lower.
  const int32_t shown = int32_t(std::llround(double(n) * (plan->right - plan->left) / double(PAPER_COLUMNS)));
  plan->shown_height = std::min(shown, plan->bottom - plan->top);
  return plan->shown_height > 0;
}
