/*
 * Lays out a code row from left to right, each part placed from the edge of the one before.
 */
#include "debugger/code_row_geometry.h"

code_row_geometry_t code_row_geometry(int left, int top, int right, int bottom, int average_char) {
  code_row_geometry_t g{};
  int height = bottom - top;
  // Heights 8, 16, 20 and 30 give icons of 6, 12, 16 and 12.
  g.icon = height < 10 ? 6 : height - 4 <= 16 ? height - 4 : 12;
  g.icon_left = left + 3;
  g.icon_top = top + (height - g.icon) / 2;
  g.circle_left = g.icon_left + g.icon + 5;
  g.text_left = g.circle_left + g.icon + 6;
  g.number = {g.text_left, g.text_left + 4 * average_char};
  g.middle.left = g.number.right + 10;
  int remaining = right - g.middle.left;
  int reserve = remaining / 2 < 14 * average_char ? remaining / 2 : 14 * average_char;
  g.middle.right = right - 12 - reserve;
  g.last = {g.middle.right + 8, right - 4};
  return g;
}
