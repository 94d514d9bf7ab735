// What the Internal Debugger's panels show, as lines with item data: the
// code panel, the CPU registers of a chip tab, a data memory page and the
// return stack; the value editor's targets and the checks of Write and Go;
// the status line and the window title.
#pragma once
#include <cstddef>
#include <cstdint>

#include "debugger/code_rows.h"
#include "debugger/debug_target.h"

struct chip_t;

// One line of a panel; item -1 for a line that stands for nothing.
typedef void (*panel_line_fn)(void* data, const char* text, int32_t item);

// "%c%c %u#%04X  %-7s  %s  %s" (HP-75: its own columns); at least 320 bytes.
void code_panel_line(const debug_target_t* target, const code_row_t* row, bool at_pc, char* text, size_t size);
// The code panel from an address: up to 20 rows and, when fewer were made,
// the unmapped line. The rows made.
int code_panel_fill(const debug_target_t* target, uint32_t address, code_row_t* rows, panel_line_fn line, void* data);

// "CPU", "Clock Driver", ... by chip kind, else the chip's display name.
const char* chip_class_name(const chip_t* chip);
// The chip of tab i in chain order, none beyond the last.
chip_t* chip_of_tab(sim_t* sim, int tab);
int chip_tab_count(sim_t* sim);
// The value formats offered: 3 Cricket, 5 HP-41, else 4.
int value_format_count(const debug_target_t* target);
// One register of the registers panel: its shown name, value, item data and
// the panel's line for it.
typedef void (*register_item_fn)(void* data, const char* name, const char* value, int32_t item, const char* text);
int registers_panel_items(const debug_target_t* target, int tab, bool show_all, int format, register_item_fn item,
                          void* data);
// The registers panel of a chip tab; the number of lines.
int registers_panel_fill(const debug_target_t* target, int tab, bool show_all, int format, panel_line_fn line,
                         void* data);
// The data memory panel's caption and its page from `start`.
void memory_panel_caption(const debug_target_t* target, uint32_t start, char* text, size_t size);
int memory_panel_fill(const debug_target_t* target, uint32_t start, int format, panel_line_fn line, void* data);
int return_stack_fill(const debug_target_t* target, panel_line_fn line, void* data);

// What the value editor works on.
enum editor_kind_t : int { EDITOR_NONE = 0, EDITOR_REGISTER = 1, EDITOR_RAM = 2, EDITOR_HP75_BYTES = 3 };
struct editor_target_t {
  editor_kind_t kind;
  int tab;      // register: the chip tab
  int reg;      // register index in the chip
  int element;  // register element
  uint32_t address;  // RAM register or HP-75 address
  int width;    // bits
};
// The editor for a selected line of the registers panel (item data) or of
// the memory panel; false (no target) while running or for a locked line.
bool editor_for_register(const debug_target_t* target, int tab, bool show_all, int32_t item, editor_target_t* out);
bool editor_for_memory(const debug_target_t* target, int32_t item, editor_target_t* out);
// The editor's caption and value text.
void editor_caption(const debug_target_t* target, const editor_target_t* editor, char* text, size_t size);
void editor_value(const debug_target_t* target, const editor_target_t* editor, char* text, size_t size);
// A hexadecimal value ("0x" allowed) that fits in `width` bits.
bool editor_parse_value(const char* text, int width, uint64_t* value);
// Writes the editor's value; the status text in `status`.
bool editor_write(const debug_target_t* target, const editor_target_t* editor, const char* text, char* status,
                  size_t size);

enum go_mode_t : int { GO_ADDRESS = 0, GO_PAGE = 1, GO_CODE = 2, GO_WATCH = 3 };
struct go_result_t {
  bool ok;
  bool show_memory;     // the memory panel moves to memory_start and selects `select`
  uint32_t memory_start;
  uint32_t select;
  bool follow_code;     // the code panel follows `code_address`
  uint32_t code_address;
  char status[256];
};
void debugger_go(const debug_target_t* target, int mode, const char* text, go_result_t* result);

// "HP-%s Internal Debugger" with the model in upper case.
void debugger_title(const debug_target_t* target, char* text, size_t size);
// The HP-75's executed instruction count, 0 for other calculators.
uint64_t hp75_instruction_count(const debug_target_t* target);
// The status line for the status message and the baselines (the HP-75
// counts instructions, the others cycles).
void debugger_status_line(const debug_target_t* target, const char* message, uint64_t cycle_baseline,
                          uint64_t instruction_baseline, char* text, size_t size);
