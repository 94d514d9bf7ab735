// The Modules Browser's geometry: the list above the information box, the
// splitter between them (a position in thousandths of the free height), and
// the places of the controls.
#pragma once
#include <cstdint>

enum {
  BROWSER_SPLIT_MIN = 50,
  BROWSER_SPLIT_MAX = 950,
  BROWSER_SPLIT_DEFAULT = 550,
  BROWSER_LIST_TOP = 44,
  BROWSER_SPLIT_BAND = 8,
  BROWSER_CONTROLS = 9
};

struct browser_rows_t {
  int list_top;
  int split;        // the splitter band runs from here 8 pixels down
  int info_bottom;
};

struct browser_place_t {
  int id;
  int x, y, width, height;
};

browser_rows_t module_browser_split_rows(int height, int position);
// The nine controls' places for a client area of width x height.
void module_browser_places(int width, int height, int position, browser_place_t places[BROWSER_CONTROLS]);
// The position for a drag to client y, clamped; `position` when the free height is none.
int module_browser_drag_position(int y, int height, int position);
// A stored position: the default unless it is a number from 50 to 950.
int module_browser_stored_position(bool present, uint32_t value);
