#include "native/program_memory_model.h"

#include <cstdio>
#include <cstring>

namespace {

// A row of buttons from x across width: separators (17-pixel gaps) after
// the buttons named in `group_end`, 6-pixel gaps elsewhere; each button's
// width is its weight's share of what the gaps leave.
void button_row(int x, int y, int width, const int* weights, const bool* group_end, int n, pm_rect_t* out) {
  int gaps = 0, total = 0;
  for (int i = 0; i < n; i++) {
    total += weights[i];
    if (i + 1 < n) gaps += group_end[i] ? 17 : 6;
  }
  int room = width - gaps > 0 ? width - gaps : 0;
  int at = x;
  for (int i = 0; i < n; i++) {
    int w = total ? room * weights[i] / total : 0;
    out[i] = {at, y, w, 24};
    at += w + (group_end[i] ? 17 : 6);
  }
}

}  // namespace

void program_memory_layout(int width, int height, bool picker, pm_layout_t* out) {
  *out = pm_layout_t{};
  int top = 6;
  if (picker) {
    int w = width - 152 > 50 ? width - 152 : 50;
    out->picker = {64, 6, w, 24};
    top = 36;
  }
  top += 30;  // the top button row
  out->status = {6, height - 19, width - 12, 16};
  out->chooser = {6, height - 76, width - 12, 250};
  static const int weights[PMW_BOTTOM_BUTTONS] = {72, 91, 91, 91, 58, 58, 75};
  static const bool group_end[PMW_BOTTOM_BUTTONS] = {true, false, false, true, false, true, false};
  button_row(6, height - 46, width - 12, weights, group_end, PMW_BOTTOM_BUTTONS, out->bottom);
  int list_height = height - top - 82 > 40 ? height - top - 82 : 40;
  out->list = {6, top, width - 12, list_height};
}

void program_export_name(const char* entry, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = 0;
  if (!entry || strcmp(entry, ".END.") == 0) return;
  const char* end = strstr(entry, " (");
  size_t n = end ? (size_t)(end - entry) : strlen(entry);
  if (n >= size) n = size - 1;
  for (size_t i = 0; i < n; i++) {
    unsigned char c = (unsigned char)entry[i];
    out[i] = c < 32 || c == 127 || strchr("\\/:*?\"<>|", c) ? '_' : (char)c;
  }
  out[n] = 0;
}
