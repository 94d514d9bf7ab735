// Where the owner-drawn code row puts its parts: the program counter's
// arrow and the breakpoint circle (an icon size from the row height), the
// text after them and, for a row of tab-separated columns (a program step:
// number, text, second text), the three column rectangles.
#pragma once

struct row_span_t {
  int left, right;
};

struct code_row_geometry_t {
  int icon;         // the arrow's width and height and the circle's diameter
  int icon_left;    // the arrow's left edge
  int icon_top;     // both icons' top edge
  int circle_left;  // the breakpoint circle's left edge
  int text_left;    // where the text starts
  row_span_t number;  // the part before the first tab, right-aligned
  row_span_t middle;  // the part up to a second tab, cut with an ellipsis
  row_span_t last;    // the part after a second tab, right-aligned
};

// The row from left to right and top to bottom; average_char the width of
// an average character of the row's font.
code_row_geometry_t code_row_geometry(int left, int top, int right, int bottom, int average_char);
