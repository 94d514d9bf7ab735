// The Instruction Trace window's decisions: its controls and their places,
// the options its boxes give, the range check of Start trace..., the start
// request and the status line's refresh.
#pragma once
#include <cstddef>
#include <cstdint>

enum trace_window_id_t : int32_t {
  TRACE_ID_START = 3,
  TRACE_ID_STOP = 4,
  TRACE_ID_STATUS = 5,
  TRACE_ID_BOX_FIRST = 10,  // 10 to 17: the check boxes
  TRACE_ID_BOX_APPEND = 15,
  TRACE_ID_BOX_LAST = 17,
  TRACE_ID_LOW = 20,
  TRACE_ID_HIGH = 21,
  TRACE_ID_BANK = 22
};

enum trace_control_kind_t : int32_t {
  TRACE_CONTROL_CHECK,
  TRACE_CONTROL_STATIC,
  TRACE_CONTROL_EDIT,
  TRACE_CONTROL_LIST,
  TRACE_CONTROL_BUTTON
};

struct trace_control_t {
  int32_t id;  // -1 for a label
  trace_control_kind_t kind;
  const char* text;
  int32_t x, y, width, height;
  bool checked;
};

enum {
  TRACE_WINDOW_X = 180,
  TRACE_WINDOW_Y = 180,
  TRACE_WINDOW_WIDTH = 480,
  TRACE_WINDOW_HEIGHT = 310,
  TRACE_WINDOW_TIMER_MS = 500,
  TRACE_WINDOW_BOXES = 8,
  TRACE_BANK_ITEMS = 5
};

extern const char* const trace_bank_items[TRACE_BANK_ITEMS];  // "All", "1" ... "4"
extern const char* const trace_range_message;  // the refusal of a bad range
extern const char* const trace_range_caption;
extern const char* const trace_start_failed_message;
extern const char* const trace_start_failed_caption;

// The controls in creation order; their count in *count.
const trace_control_t* trace_window_controls(int* count);

// The trace options of the eight boxes (10 to 17 in order); box 15 chooses
// appending and gives no option.
uint32_t trace_window_options(const bool boxes[TRACE_WINDOW_BOXES]);
// Both fields non-empty, at most four hex digits each, the end not below the
// start.
bool trace_window_range(const char* low_text, const char* high_text, uint32_t* low, uint32_t* high);
// The bank filter of a list position ("All" at 0 is -1).
int32_t trace_window_bank(int32_t list_position);
// Whether the status line needs the new text (the window is visible and the
// text differs from the shown one).
bool trace_window_status_changes(bool visible, const char* shown, const char* status);
