/*
 * Reads, writes and judges the saved rectangle of the back-label window, and works out a default
 * place when there is none to use. The functions keep no state, and those that return false leave
 * the output rectangle untouched.
 */
#include "native/back_label_place.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// "10 20 300 400" is 14 bytes with its zero. Text after the fourth number is ignored.
bool back_label_saved_parse(const char* text, size_t bytes, place_rect_t* out) {
  if (!text || bytes < 2 || bytes > BACK_LABEL_SAVED_MAX || text[bytes - 1] != 0) return false;
  long v[4];
  const char* p = text;
  for (long& value : v) {
    char* end;
    errno = 0;
    value = strtol(p, &end, 10);
    // No digits, or a number outside 32 bits, rejects the whole text; ERANGE covers platforms
    // where long itself has 32 bits.
    if (end == p || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
    p = end;
  }
  *out = {(int32_t)v[0], (int32_t)v[1], (int32_t)v[2], (int32_t)v[3]};
  return true;
}

void back_label_saved_format(const place_rect_t* r, char* out, size_t cap) {
  snprintf(out, cap, "%ld %ld %ld %ld", (long)r->left, (long)r->top, (long)r->right, (long)r->bottom);
}

bool back_label_saved_usable(const place_rect_t* s, const place_rect_t* work) {
  if (s->right - s->left < BACK_LABEL_MIN_WIDTH || s->bottom - s->top < BACK_LABEL_MIN_HEIGHT) return false;
  // The overlap is negative when the rectangles lie apart. A window from 1800 to 2100 on a work
  // area ending at 1920 overlaps by 120, which is enough across.
  int64_t across = (int64_t)std::min(s->right, work->right) - std::max(s->left, work->left);
  int64_t down = (int64_t)std::min(s->bottom, work->bottom) - std::max(s->top, work->top);
  return across >= 96 && down >= 32;
}

bool back_label_default_place(int32_t w, int32_t h, const place_rect_t* main_window, const place_rect_t* work,
                              int32_t frame_w, int32_t frame_h, place_rect_t* out) {
  if (w < 1 || h < 1) return false;
  int32_t half_w = (work->right - work->left) / 2, half_h = (work->bottom - work->top) / 2;
  int32_t main_w = main_window->right - main_window->left, main_h = main_window->bottom - main_window->top;
  double cw, ch;
  if (w >= h) {
    cw = (main_w < 200 ? half_w : main_w) - frame_w;
    ch = std::round(cw * h / w);
  } else {
    ch = (main_h < 200 ? half_h : main_h) - frame_h;
    cw = std::round(ch * w / h);
  }
  // The framed window may take at most half the work area each way. A 200 x 400 picture limited to
  // a 944 x 480 client is scaled by 1.2 to 240 x 480.
  if (cw + frame_w > half_w || ch + frame_h > half_h) {
    double lw = half_w - frame_w, lh = half_h - frame_h;
    if (lw < 1 || lh < 1) return false;
    double s = std::min(lw / w, lh / h);
    cw = std::round(w * s), ch = std::round(h * s);
  }
  if (cw < 1 || ch < 1) return false;
  int32_t ww = (int32_t)cw + frame_w, wh = (int32_t)ch + frame_h;
  // The right side is tried first, then the left, then the main window's own left edge.
  int32_t x = main_window->right + 12;
  if (x + ww > work->right) {
    x = main_window->left - 12 - ww;
    if (x < work->left) x = main_window->left;
  }
  if (x < work->left) x = work->left;
  // The window is at most half as wide as the work area, so this cannot push it past the left
  // edge.
  if (x + ww > work->right) x = work->right - ww;
  int32_t y = main_window->top;
  if (y < work->top) y = work->top;
  if (y + wh > work->bottom) y = work->bottom - wh;
  *out = {x, y, x + ww, y + wh};
  return true;
}
