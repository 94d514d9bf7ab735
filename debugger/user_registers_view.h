// What the Stack and Registers window shows, decided without a window: the
// shape of a report (which rows, flags and registers it has), the layout of
// the controls for that shape, and the plain-text copy of the report.
#pragma once
#include <string>
#include <vector>

#include "debugger/debug_target.h"

inline constexpr int USER_REGISTERS_STACK_ROWS = 8, USER_REGISTERS_FLAGS = 64, USER_REGISTERS_EDITABLE = 512;

// One line of the report text.
struct report_line_t {
  char section;
  std::string label;
  std::string value;
};
std::vector<report_line_t> report_lines_of(const std::string& text);

// The shape that decides whether the controls are made again.
struct report_signature_t {
  int stack_rows = 0;
  int flags = 0;
  int first_flag = 0;
  bool flag_grid = false;  // some flag label has two or more characters
  bool note = false;
  bool registers = false;
  bool operator==(const report_signature_t&) const = default;
};
report_signature_t report_signature(const std::vector<report_line_t>& lines);
// The register section: the text from the first "R\t" line on.
std::string report_register_section(const std::string& text);

struct view_rect_t {
  int x = 0, y = 0, w = 0, h = 0;
};

// Control positions in units of 96 DPI.
struct user_registers_layout_t {
  int column_width = 0;
  view_rect_t label[USER_REGISTERS_STACK_ROWS], field[USER_REGISTERS_STACK_ROWS];
  view_rect_t undo[USER_REGISTERS_STACK_ROWS], set[USER_REGISTERS_STACK_ROWS];
  view_rect_t note, flags_title, copy, edit_mode;
  view_rect_t column_head[10], row_head[7], flag[USER_REGISTERS_FLAGS];
  view_rect_t registers_title, list, register_edit, register_set;
  int min_width = 0, min_height = 0;
};
// Lays out a report shape; `alpha_row` is the stack row labelled "Alpha"
// (-1 none); client_width and client_height place the register list.
void user_registers_layout(const report_signature_t& shape, bool edit_mode, int alpha_row, int client_width,
                           int client_height, user_registers_layout_t* out);

// The clipboard text of the report, titled by the skin's title (else its
// model name).
std::string user_registers_text(const debug_target_t* target, const char* title);
