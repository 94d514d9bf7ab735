// The Internal Debugger's window state and its decisions, apart from the
// window: following the calculator it shows (and noticing a change of
// calculator or firmware), performing its commands with their status texts,
// and what closing the window leaves of the debugger record.
#pragma once
#include <cstddef>
#include <cstdint>

#include "debugger/code_rows.h"
#include "debugger/debug_target.h"
#include "debugger/debugger_panels.h"
#include "core/debug/sim_recorder.h"

enum debugger_window_command_t : int {
  DBG_CMD_RUN = 500,
  DBG_CMD_BREAK = 501,
  DBG_CMD_INTO = 502,
  DBG_CMD_OVER = 503,
  DBG_CMD_OUT = 504,
  DBG_CMD_TO_CURSOR = 505,
  DBG_CMD_BREAKPOINT = 506,
  DBG_CMD_SHOW_PC = 507,
  DBG_CMD_FOLLOW = 508,
  DBG_CMD_SHOW_ALL = 529,
  DBG_CMD_LAST_INSTRUCTIONS = 530,
  DBG_CMD_PROFILE = 531,
  DBG_CMD_VIEW_PROFILE = 532,
  DBG_CMD_SET_PC = 533,
  DBG_CMD_CALLS = 534,
  DBG_CMD_WATCH_FIRST = 535,
  DBG_CMD_WATCH_LAST = 538,
  DBG_CMD_ENABLE_BREAKPOINTS = 539
};

enum debugger_history_t : int { HISTORY_OFF = 0, HISTORY_LAST = 1, HISTORY_CALLS = 2 };

struct debugger_session_t {
  sim_t* sim;
  sim_recorder_t* rec;
  uint64_t stop_seen;
  uint64_t change_seen;
  uint64_t layout_hash_seen;
  int history;
  bool follow;
  uint32_t follow_address;
  code_row_t rows[CODE_PANEL_ROWS];
  int row_count;
  history_entry_t history_copy[RECORDER_RING_SIZE];
  int history_count;
  int chip_tab;
  bool show_all;
  int format;
  uint32_t memory_start;
  editor_target_t editor;
  char status[256];
  uint64_t cycle_baseline;
  uint64_t instruction_baseline;
  double vertical_ratio;
  double horizontal_ratio;
};

// A fresh state: split ratios 0.57 and 0.5, nothing cached.
void debugger_session_init(debugger_session_t* s);
// Follows the target's simulator: true when it was not the cached one, in
// which case the view was reset and the record (made when missing) noted
// "Calculator or firmware changed" if another record was cached before.
bool debugger_session_follow(debugger_session_t* s, const debug_target_t* target);
// Whether the view shows the target's simulator (commands act only then).
bool debugger_session_current(const debugger_session_t* s, const debug_target_t* target);
void debugger_session_set_status(debugger_session_t* s, const char* text);
// The code rows from the follow address or the program counter, through
// the line sink.
int debugger_session_code(debugger_session_t* s, const debug_target_t* target, panel_line_fn line, void* data);
// The code panel's caption: the code caption, or that of the history view.
const char* debugger_session_code_caption(const debugger_session_t* s, const debug_target_t* target);
// The history view's lines, newest first (notes have item -1); the entries
// behind them are kept in the history copy.
int debugger_session_history(debugger_session_t* s, const debug_target_t* target, panel_line_fn line, void* data);
// Performs a window command on the selected code row (-1 none); true when it
// changed something the views show.
bool debugger_session_command(debugger_session_t* s, const debug_target_t* target, int id, int selected_row);
// The window goes: run-to and step out cancelled; the record freed unless
// it still serves a device watch or the program debugger (then only the
// profile stops). The state is cleared.
void debugger_session_close(debugger_session_t* s, const debug_target_t* target);
