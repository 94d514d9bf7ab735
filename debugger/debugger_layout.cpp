/*
 * Computes the debugger window's geometry with plain arithmetic and no window calls. A drag turns
 * a mouse position into a ratio, debugger_layout turns the ratios back into clamped pixel
 * positions, and the stored split lets debugger_splitter_at find the gaps. The margins 43, 51,
 * 108, 150 and 202 recur in several functions and must change together.
 */
#include "debugger/debugger_layout.h"

#include <algorithm>

namespace {

layout_rect_t rect(int x, int y, int w, int h) { return layout_rect_t{x, y, w, h}; }

// A list inside its frame: 8 in, 18 down, 16 narrower, `shorter` shorter.
layout_rect_t list_in(const layout_rect_t& frame, int shorter) {
  return rect(frame.x + 8, frame.y + 18, frame.w - 16, frame.h - shorter);
}

}  // namespace

void debugger_layout(int r, int b, double vertical_ratio, double horizontal_ratio, bool tabs,
                     debugger_layout_t* out) {
  // The outer limit wins in a narrow window, so the left side keeps 352 pixels. With r = 910 and a
  // ratio of 0.57 the result is 518.
  int x = std::max(352, std::min(r - 150, (int)(r * vertical_ratio)));
  int c = std::max(64, std::min(b - 202, (int)((b - 108) * horizontal_ratio)));
  out->split_x = x;
  out->split_c = c;
  out->tabs = tabs;
  layout_rect_t* it = out->items;
  for (int i = 0; i < 7; i++) it[DL_BUTTON_FIRST + i] = rect(10 + 99 * i, 8, 95, 29);
  it[DL_CODE_FRAME] = rect(8, 43, x - 12, c);
  it[DL_REGISTERS_FRAME] = rect(x + 4, 43, r - x - 12, c);
  it[DL_MEMORY_FRAME] = rect(8, c + 51, x - 12, b - 108 - c);
  it[DL_STACK_FRAME] = rect(x + 4, c + 51, r - x - 12, b - 108 - c);
  it[DL_CODE_LIST] = list_in(it[DL_CODE_FRAME], 25);
  it[DL_REGISTERS_LIST] = list_in(it[DL_REGISTERS_FRAME], 25);
  it[DL_MEMORY_LIST] = list_in(it[DL_MEMORY_FRAME], 52);
  it[DL_STACK_LIST] = list_in(it[DL_STACK_FRAME], 25);
  const layout_rect_t& reg = it[DL_REGISTERS_FRAME];
  it[DL_TABS] = rect(reg.x + 8, reg.y + 17, reg.w - 16, 25);
  // The tab row takes its 25 pixels from the top of the list, whose bottom edge stays put.
  if (tabs) {
    it[DL_REGISTERS_LIST].y += 25;
    it[DL_REGISTERS_LIST].h -= 25;
  }
  int row = b - 87;
  it[DL_PREV] = rect(16, row, 34, 23);
  it[DL_NEXT] = rect(53, row, 34, 23);
  it[DL_ADDRESS_MODE] = rect(94, row, 125, 23);
  it[DL_GO_EDIT] = rect(224, row, 66, 23);
  it[DL_GO] = rect(295, row, 40, 23);
  it[DL_EDITOR_CAPTION] = rect(10, b - 51, 240, 22);
  it[DL_VALUE_EDIT] = rect(255, b - 55, 165, 24);
  it[DL_WRITE] = rect(428, b - 55, 74, 24);
  it[DL_FORMAT_CAPTION] = rect(r - 214, b - 51, 50, 22);
  it[DL_FORMAT_LIST] = rect(r - 162, b - 55, 150, 23);
  it[DL_STATUS] = rect(10, b - 23, r - 178, 21);
  it[DL_ENABLE_BREAKPOINTS] = rect(r - 159, b - 25, 150, 23);
}

debugger_splitter_t debugger_splitter_at(const debugger_layout_t* layout, int r, int b, int x, int y) {
  int c = layout->split_c;
  // The eight-pixel gap between the upper and lower frames.
  if (y >= c + 43 && y < c + 51 && x >= 8 && x < r - 8) return SPLITTER_HORIZONTAL;
  int sx = layout->split_x;
  if (x >= sx - 3 && x <= sx + 3 && y >= 43 && y < b - 56) return SPLITTER_VERTICAL;
  return SPLITTER_NONE;
}

double debugger_drag_vertical(int r, int mouse_x) {
  if (r <= 0) return 0.57;
  return (double)std::max(352, std::min(mouse_x, r - 150)) / r;
}

double debugger_drag_horizontal(int b, int mouse_y) {
  int split;
  if (mouse_y < b - 155)
    split = mouse_y > 110 ? mouse_y - 47 : 64;
  else
    split = b <= 265 ? 64 : b - 202;
  return b - 108 > 0 ? (double)split / (b - 108) : 0;
}

int debugger_initial_client_height(int h, int s) { return 36 * h + 2 * s + 191; }

// The divisor is the initial height less 108, so the layout gets 20h + s + 28 after truncation;
// the half absorbs rounding. With h = 16 and s = 17 the frame is 365 high, its list 340, and (340
// - 2 - 17) / 16 = 20 lines.
double debugger_initial_horizontal_ratio(int h, int s) { return (20.0 * h + s + 28.5) / (36.0 * h + 2 * s + 83); }

int debugger_visible_lines(int list_height, int h, int s) {
  // The list's one-pixel border and its horizontal scroll bar.
  return h > 0 ? (list_height - 2 - s) / h : 0;
}
