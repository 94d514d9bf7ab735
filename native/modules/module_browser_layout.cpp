/*
 * Turns a window size and a splitter position into pixel places, and a drag back into a position.
 * All of it rests on module_browser_split_rows, so drawing and dragging share one free height.
 */
#include "native/modules/module_browser_layout.h"

#include <algorithm>

browser_rows_t module_browser_split_rows(int height, int position) {
  browser_rows_t rows;
  rows.list_top = BROWSER_LIST_TOP;
  rows.info_bottom = height - 50;
  const int free_height = rows.info_bottom - BROWSER_LIST_TOP - BROWSER_SPLIT_BAND;
  // The outer max wins when the limits cross: at height 200 the upper limit is 38, yet the list
  // gets 60 and the split is 104.
  rows.split = BROWSER_LIST_TOP + std::max(60, std::min(rows.info_bottom - BROWSER_LIST_TOP - 68, free_height * position / 1000));
  return rows;
}

void module_browser_places(int width, int height, int position, browser_place_t places[BROWSER_CONTROLS]) {
  const browser_rows_t r = module_browser_split_rows(height, position);
  const int s = r.split, b = r.info_bottom;
  const browser_place_t table[BROWSER_CONTROLS] = {
      {405, 12, 15, 44, 22},
      {400, 60, 11, 190, 200},
      {406, 266, 15, 54, 22},
      {401, 322, 11, width - 334, 26},
      {402, 12, BROWSER_LIST_TOP, width - 24, s - BROWSER_LIST_TOP},
      {403, 12, s + BROWSER_SPLIT_BAND, width - 24, b - s - BROWSER_SPLIT_BAND},
      {404, 12, height - 40, 250, 30},
      {1, width - 208, height - 40, 94, 30},
      {2, width - 106, height - 40, 94, 30},
  };
  std::copy(table, table + BROWSER_CONTROLS, places);
}

int module_browser_drag_position(int y, int height, int position) {
  const int divisor = module_browser_split_rows(height, position).info_bottom - BROWSER_LIST_TOP - BROWSER_SPLIT_BAND;
  if (divisor <= 0) return position;
  // The 4 is half the 8-pixel band. At height 620, y 307 gives 259 * 1000 / 518 = 500.
  return std::clamp((y - BROWSER_LIST_TOP - 4) * 1000 / divisor, (int)BROWSER_SPLIT_MIN, (int)BROWSER_SPLIT_MAX);
}

int module_browser_stored_position(bool present, uint32_t value) {
  return present && value >= BROWSER_SPLIT_MIN && value <= BROWSER_SPLIT_MAX ? (int)value : BROWSER_SPLIT_DEFAULT;
}
