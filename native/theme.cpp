/*
 * Decides from plain values whether dark mode is wanted, which switch form and title bar attribute
 * a Windows build gets, and which windows and controls take part. The system's settings come in
 * through the function pointers of the store, so nothing here calls Windows itself. The last
 * function is separate: it turns a picture into the rectangles of a window's outline. None of the
 * functions keeps state between calls.
 */
#include "native/theme.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

#include "core/util/strings.h"

const char theme_personalize_key[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Every doubt ends in light: a failed query, high contrast, a missing value or one of the wrong
// type or size.
bool theme_is_dark_preferred(const theme_store_ops_t* store) {
  // Starts as true, so a query that succeeds without writing the flag counts as high contrast.
  bool high_contrast = true;
  if (!store->high_contrast(store->user, &high_contrast) || high_contrast) return false;
  uint8_t data[8] = {};
  // Goes in as the room in data and comes back as the value's length. With 8 bytes of room a
  // longer value is seen with its real size and refused below.
  uint32_t type = 0, size = sizeof data;
  if (!store->read_value(store->user, theme_personalize_key, "AppsUseLightTheme", &type, data, &size)) return false;
  // Zero means that apps do not use the light theme. Joining the bytes tests for it without regard
  // to alignment or byte order.
  return type == THEME_REG_DWORD && size == 4 && (data[0] | data[1] | data[2] | data[3]) == 0;
}

// Build 17763 has a form of its own; 17764 to 18361 get none, and 18362 starts the next.
theme_switch_form_t theme_switch_form(uint32_t build, bool under_wine) {
  if (under_wine || build <= 17762) return THEME_SWITCH_NONE;
  if (build == 17763) return THEME_SWITCH_1809;
  if (build > 18361) return THEME_SWITCH_1903;
  return THEME_SWITCH_NONE;
}

int theme_title_bar_attribute(uint32_t build) {
  if (build <= 17762) return 0;
  return build < 18985 ? 19 : 20;
}

// True for at least one button and otherwise only static texts. An empty list has no button and
// gives false.
bool theme_dialog_is_message_box(const char* const* child_classes, int count) {
  bool button = false;
  for (int i = 0; i < count; i++) {
    if (str_equal_nocase(child_classes[i], "Button"))
      button = true;
    else if (!str_equal_nocase(child_classes[i], "Static"))
      return false;
  }
  return button;
}

// Any name starting with Vantrel counts, case included; #32770 is the class of Windows dialogs.
bool theme_window_handled(const char* name) {
  return name && (strncmp(name, "Vantrel", 7) == 0 || strcmp(name, "#32770") == 0);
}

// These four names also pass the prefix test of theme_window_handled(), so a caller must ask here
// to tell them apart.
bool theme_window_paints_itself(const char* name) {
  for (const char* own : {"VantrelNative", "VantrelPaper", "VantrelBackLabel", "VantrelDebugger"})
    if (name && strcmp(name, own) == 0) return true;
  return false;
}

bool theme_child_handled(const char* name) {
  for (const char* c : {"SysListView32", "ComboBox", "Button", "Edit", "ListBox", "ScrollBar"})
    if (name && str_equal_nocase(name, c)) return true;
  return false;
}

// Takes each row from its first to its last pixel that differs from the background, splits it into
// runs of flagged columns and merges equal rows. On false, out is empty.
bool window_region_rects(const uint32_t* pixels, int32_t w, int32_t h, uint32_t background, int32_t dx, int32_t dy,
                         int32_t client_w, int32_t client_h, std::vector<region_rect_t>* out) {
  out->clear();
  if (!pixels || w <= 0 || h <= 0 || w > WINDOW_REGION_MAX_SIDE || h > WINDOW_REGION_MAX_SIDE) return false;
  // The top byte is dropped here and from each pixel, so alpha plays no part.
  const uint32_t bg = background & 0xFFFFFFu;
  // Set once, never cleared between rows.
  std::unique_ptr<uint8_t[]> column(new (std::nothrow) uint8_t[w]());
  if (!column) return false;
  int64_t covered = 0;
  size_t last_row_first = 0, last_row_count = 0;
  for (int32_t y = 0; y < h; y++) {
    // The cast comes before the product, which is therefore not computed in 32 bits where size_t
    // is wider.
    const uint32_t* row = pixels + (size_t)y * w;
    int32_t first = -1, last = -1;
    for (int32_t x = 0; x < w; x++)
      if ((row[x] & 0xFFFFFFu) != bg) {
        if (first < 0) first = x;
        last = x;
      }
    if (first < 0) {
      // An empty row breaks the chain, so rectangles above and below the gap are not merged.
      last_row_count = 0;
      continue;
    }
    column[first] = column[last] = 1;
    // A hole stays in the region if its column was flagged in this or an earlier row: in a face
    // with column 5 set in row 0, a hole at (5, 2) is filled.
    for (int32_t x = first; x <= last; x++)
      if ((row[x] & 0xFFFFFFu) != bg) column[x] = 1;
    size_t row_first = out->size();
    for (int32_t x = first; x <= last;) {
      if (!column[x]) {
        x++;
        continue;
      }
      int32_t end = x;
      while (end <= last && column[end]) end++;
      covered += end - x;
      out->push_back({x + dx, y + dy, end + dx, y + dy + 1});
      x = end;
    }
    size_t count = out->size() - row_first;
    // The row is one run from first to last, with no unflagged column between.
    bool whole_span = count == 1 && (*out)[row_first].left == first + dx && (*out)[row_first].right == last + 1 + dx;
    if (whole_span && last_row_count == 1) {
      region_rect_t& above = (*out)[last_row_first];
      // Merging needs the same sides and a bottom that touches this row; then the rectangle above
      // grows by one and the new one goes.
      if (above.left == first + dx && above.right == last + 1 + dx && above.bottom == y + dy) {
        above.bottom++;
        out->pop_back();
        continue;  // the row keeps the extended rectangle as its one
      }
    }
    last_row_first = row_first, last_row_count = count;
  }
  // Filled holes count as covered. Exactly half passes: 20 of 40 gives 40 < 40, which is false.
  if ((int64_t)2 * covered < (int64_t)w * h) {
    out->clear();
    return false;
  }
  // Added after the coverage test, so the part below the picture cannot help to pass it.
  if (client_h > h) out->push_back({dx, dy + h, dx + client_w, dy + client_h});
  return true;
}
