// Geometry of the Internal Debugger window: where its controls go for a
// client size and the two split ratios, the splitters' grab areas and what
// a drag makes of the ratios, and the window's first client size.
#pragma once
#include <cstdint>

struct layout_rect_t {
  int x, y, w, h;
};

enum debugger_layout_item_t : int {
  DL_BUTTON_FIRST = 0,  // 500 to 506: items 0 to 6
  DL_PREV = 7,
  DL_NEXT,
  DL_ADDRESS_MODE,
  DL_GO_EDIT,
  DL_GO,
  DL_EDITOR_CAPTION,
  DL_VALUE_EDIT,
  DL_WRITE,
  DL_FORMAT_CAPTION,
  DL_FORMAT_LIST,
  DL_STATUS,
  DL_ENABLE_BREAKPOINTS,
  DL_CODE_FRAME,
  DL_REGISTERS_FRAME,
  DL_MEMORY_FRAME,
  DL_STACK_FRAME,
  DL_CODE_LIST,
  DL_REGISTERS_LIST,
  DL_MEMORY_LIST,
  DL_STACK_LIST,
  DL_TABS,
  DL_ITEMS
};

enum { DEBUGGER_MIN_TRACK_W = 730, DEBUGGER_MIN_TRACK_H = 365, DEBUGGER_CLIENT_W = 910 };

struct debugger_layout_t {
  int split_x;  // the vertical splitter
  int split_c;  // the upper panels' frame height
  bool tabs;    // the chip tab row is shown
  layout_rect_t items[DL_ITEMS];
};

enum debugger_splitter_t : int { SPLITTER_NONE = 0, SPLITTER_VERTICAL = 1, SPLITTER_HORIZONTAL = 2 };

// Lays the window out for a client of R x B pixels.
void debugger_layout(int r, int b, double vertical_ratio, double horizontal_ratio, bool tabs,
                     debugger_layout_t* out);
// The splitter under a client point; the horizontal one wins where both are.
debugger_splitter_t debugger_splitter_at(const debugger_layout_t* layout, int r, int b, int x, int y);
// The ratio a drag to the mouse position gives.
double debugger_drag_vertical(int r, int mouse_x);
double debugger_drag_horizontal(int b, int mouse_y);
// The client height and horizontal ratio at creation for list items h high
// and horizontal scroll bars s high: the upper panels show 20 lines.
int debugger_initial_client_height(int h, int s);
double debugger_initial_horizontal_ratio(int h, int s);
// Lines of h pixels that fit in a list of the given height.
int debugger_visible_lines(int list_height, int h, int s);
