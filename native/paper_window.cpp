// The paper window's scrolling, clicks, dots and popup.
#include "native/paper_window.h"

#include <algorithm>
#include <cmath>

#include "instance/calc.h"
#include "instance/paper_area.h"
#include "native/settings.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_render.h"

namespace {

enum { WHEEL_NOTCH = 120, WHEEL_PIXELS = 40 };

// Turns dot rows or columns into pixels at width / PAPER_COLUMNS pixels a dot. The product is made
// in 64 bits so that a long paper does not overflow it.
int32_t scaled(int64_t dot_rows, int32_t width) { return int32_t((dot_rows * width + 84) / PAPER_COLUMNS); }

// The limit comes from the width and height stored in the scroll state, so these must be up to
// date before the call.
void clamp_position(paper_scroll_t* s, int32_t rows) {
  s->position = std::clamp(s->position, 0, paper_scroll_max(rows, s->width, s->height));
}

// The ids are those of the PAPER_CMD_ commands. Separators have id 0 as well, so only the null
// text tells the end of the list.
const paper_popup_item_t popup[] = {
    {115, "Copy as Text"}, {116, "Save as Text..."}, {0, "-"}, {113, "Export Image..."}, {114, "Tear Off Paper"},
    {0, nullptr},
};

}  // namespace

int32_t paper_window_height(int32_t rows, int32_t width) {
  // Each line takes 10 dot rows and the paper has 10 more: 3 lines make 40 dot rows. A negative
  // row count is taken as 0.
  return width > 0 ? scaled(10 * int64_t(std::max(rows, 0)) + 10, width) : 0;
}

int32_t paper_scroll_max(int32_t rows, int32_t width, int32_t height) {
  return std::max(0, paper_window_height(rows, width) - height);
}

void paper_scroll_update(paper_scroll_t* s, const void* calc, int32_t rows, uint32_t change_count, int32_t width,
                         int32_t height) {
  if (!calc) rows = 0;
  // Stays true for another calculator, so its paper is first shown at the bottom. For the same one
  // it is judged by the old rows and size, which is why the state is overwritten only at the end.
  bool at_bottom = true;
  if (calc && calc == s->shown)
    at_bottom = s->position >= paper_scroll_max(s->rows, s->width, s->height);
  else
    s->position = 0;
  const int32_t largest = std::max(0, (calc ? paper_window_height(rows, width) : 0) - height);
  if (at_bottom)
    s->position = largest;
  else if (width != s->width && s->width > 0)
    s->position = int32_t(std::lround(double(s->position) * width / s->width));
  s->position = std::clamp(s->position, 0, largest);
  s->shown = calc;
  s->rows = rows;
  s->change_count = change_count;
  s->width = width;
  s->height = height;
}

bool paper_scroll_stale(const paper_scroll_t* s, const void* calc, uint32_t change_count) {
  // Without a calculator the change count does not matter.
  return calc != s->shown || (calc && change_count != s->change_count);
}

void paper_scroll_apply(paper_scroll_t* s, int32_t rows, paper_scroll_action_t action, int32_t track) {
  const int32_t line = scaled(10, s->width);
  switch (action) {
    case PAPER_SCROLL_LINE_UP: s->position -= line; break;
    case PAPER_SCROLL_LINE_DOWN: s->position += line; break;
    case PAPER_SCROLL_PAGE_UP: s->position -= s->height; break;
    case PAPER_SCROLL_PAGE_DOWN: s->position += s->height; break;
    case PAPER_SCROLL_TOP: s->position = 0; break;
    // The full height lies beyond the largest position; the clamp below brings it back to that.
    case PAPER_SCROLL_BOTTOM: s->position = paper_window_height(rows, s->width); break;
    case PAPER_SCROLL_TRACK: s->position = track; break;
  }
  clamp_position(s, rows);
}

void paper_scroll_wheel(paper_scroll_t* s, int32_t rows, int32_t delta) {
  s->wheel += delta * WHEEL_PIXELS;
  // A notch of 120 gives 4800 / -120, so the position falls by 40. What does not make a whole
  // pixel is carried over: three deltas of 1 add up to 120 and move one pixel. Division and
  // remainder both go toward zero, so the two directions behave alike.
  s->position += s->wheel / -WHEEL_NOTCH;
  s->wheel %= WHEEL_NOTCH;
  clamp_position(s, rows);
}

bool paper_window_on_print(const paper_scroll_t* s, int32_t rows, int32_t x, int32_t y) {
  // A window taller than the paper has an empty part below it, which the last condition excludes.
  return rows > 0 && x >= 0 && y >= 0 && x < s->width && y < s->height &&
         int64_t(y) + s->position < paper_window_height(rows, s->width);
}

void paper_window_lines(const paper_scroll_t* s, int32_t rows, int32_t* first, int32_t* end) {
  const int32_t W = s->width;
  int32_t i = 0;
  while (i < rows && scaled(10 * int64_t(i) + 20, W) <= s->position) i++;
  *first = i;
  while (i < rows && scaled(10 * int64_t(i) + 12, W) - s->position < s->height) i++;
  *end = i;
}

paper_dot_rect_t paper_window_dot(const paper_scroll_t* s, int32_t line, int32_t column, int32_t row) {
  const int32_t W = s->width;
  const int64_t top = 10 * int64_t(line) + row + 12;
  // Right and bottom are computed as the left and top of the next dot, so neighbouring dots meet
  // without a gap or overlap at any width.
  return {scaled(column, W), scaled(top, W) - s->position, scaled(column + 1, W), scaled(top + 1, W) - s->position};
}

const paper_popup_item_t* paper_popup_items() { return popup; }

bool paper_window_uses_font(const printer_view_t* view, uint32_t flags) {
  return paper_uses_font(view, flags & SETTINGS_PAPER_DOT_MATRIX, flags & SETTINGS_PAPER_PRINTER_FONT);
}

uint32_t paper_window_ink(uint32_t flags) { return flags & SETTINGS_BLUE_PRINT ? 0x000080u : 0x000000u; }

void paper_face_style_apply(calc_t* calc, uint32_t flags) {
  if (!calc) return;
  printer_view_t view = calc_printer_view(calc);
  calc_paper_style(calc, flags & SETTINGS_BLUE_PRINT, paper_window_uses_font(&view, flags));
}

bool paper_strip_client_rect(const calc_t* calc, const int fit[4], int32_t picture_width, int32_t picture_height,
                             int rect[4]) {
  // On these early returns rect is left unwritten.
  if (!calc || !calc->faces.paper.present || picture_width <= 0 || picture_height <= 0) return false;
  const face_px_rect_t& s = calc->faces.paper.strip;
  // The strip is in picture pixels and is scaled to the fitted size. At a scale of 0.5, a strip
  // from 11 to 31 covers 5.5 to 15.5 and gives 4 and 17.
  const double sx = double(fit[2] - fit[0]) / picture_width, sy = double(fit[3] - fit[1]) / picture_height;
  // Whole pixels around the strip, one more on each side for smooth scaling.
  rect[0] = fit[0] + int(std::floor(s.x * sx)) - 1;
  rect[1] = fit[1] + int(std::floor(s.y * sy)) - 1;
  rect[2] = fit[0] + int(std::ceil((s.x + s.w) * sx)) + 1;
  rect[3] = fit[1] + int(std::ceil((s.y + s.h) * sy)) + 1;
  return rect[2] > rect[0] && rect[3] > rect[1];
}
