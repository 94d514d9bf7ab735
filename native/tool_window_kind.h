// The kinds of tool window: each kind's menu text, default title and whether
// its frame can be sized. Every tool window is made from its kind, so that
// all of them share one look.
#pragma once

enum tool_window_kind_t : int {
  TOOL_INTERNAL_REGISTERS = 0,
  TOOL_INSTRUCTION_TRACE = 1,
  TOOL_BREAKPOINTS = 2,
  TOOL_DISASSEMBLY_LISTING = 3,
  TOOL_EDIT_REGISTER = 4,
  TOOL_VIRTUAL_HPIL = 5,
  TOOL_INFRARED_UDP = 6,
  TOOL_HP41_MODULES = 7,
  TOOL_ROM_PAGE_VIEW = 8,
  TOOL_MODULE_INFORMATION = 9,
  TOOL_MEMORY_EDITOR = 10,
  TOOL_PRINTER_UDP = 11,
  TOOL_PILBOX_SERIAL = 12,
  TOOL_PRINTER_SERIAL = 13,
  TOOL_CARD_LIBRARY = 14,
  TOOL_PRINTER_PAPER = 15,
  TOOL_PROGRAM_LIBRARY = 16,
  TOOL_PROGRAM_MEMORY = 17,
  TOOL_STACK_AND_REGISTERS = 18,
  TOOL_NUT_RAM_EDITOR = 19,
  TOOL_HP75_MODULES = 20,
  TOOL_HP75_HPIL_DEVICES = 21,
  TOOL_KIND_COUNT = 22
};

struct tool_window_kind_row_t {
  const char* menu_text;
  const char* title;
  bool resizable;
};

// The kind's row; none for a number outside 0 to 21.
const tool_window_kind_row_t* tool_window_kind(int kind);
// The title a window of the kind gets: `title` when given, else the kind's
// default title; none for an unknown kind.
const char* tool_window_title(int kind, const char* title);
