// The code rows of the debugger's code panel (one disassembled instruction
// each), the program counter as the views show it, breakpoint glyphs,
// address labels, the data memory size the panels page through, the code
// address syntax and the test whether a recorded history entry still
// describes the code at its address.
#pragma once
#include <cstddef>
#include <cstdint>

#include "debugger/debug_target.h"

struct history_entry_t;

enum { CODE_ROW_WORDS = 40, CODE_ROW_TEXT = 240, CODE_PANEL_ROWS = 20 };

struct code_row_t {
  uint8_t bank;
  uint32_t address;
  uint32_t next;
  uint32_t target;
  bool is_call;
  bool has_target;
  bool instruction_start;
  char words[CODE_ROW_WORDS];
  char text[CODE_ROW_TEXT];
};

// Disassembles up to n rows from the address; the number made. A row at the
// program counter carries the processor's pending instruction state.
int code_rows(const debug_target_t* target, uint32_t address, code_row_t* rows, int n);
// The program counter's code address; true when it lies in the ROM space.
bool code_view_pc(const debug_target_t* target, uint32_t* address);
// '*' enabled, '-' disabled breakpoint for the bank (else an every-bank
// entry), ' ' none.
char breakpoint_glyph(const debug_target_t* target, int bank, uint32_t address);
// The label of a code address (a module symbol, an HP-41 entry point, an
// HP-75 name), or the empty text; at least 80 bytes.
void address_label(const debug_target_t* target, int bank, uint32_t address, char* label, size_t size);
// The registers (HP-75: addresses) the data memory panel pages through.
uint32_t data_memory_size(const debug_target_t* target);
// 1 to 4 hex digits, the whole text (HP-75: its address or name syntax).
bool code_address_parse(const debug_target_t* target, const char* text, uint32_t* address);
bool history_entry_current(const debug_target_t* target, const history_entry_t* entry);
struct sim_recorder_t;
// The number of entries in the calls ring (calls) or the last-instructions
// ring, and entry i of it (0 the newest).
uint32_t history_ring_count(const sim_recorder_t* rec, bool calls);
const history_entry_t* history_ring_entry(const sim_recorder_t* rec, bool calls, uint32_t i);
