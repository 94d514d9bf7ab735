#include "debugger/debugger_session.h"

#include <cstdio>
#include <cstring>

#include "core/debug/breakpoint.h"
#include "core/debug/sim_recorder.h"
#include "core/sim/sim.h"
#include "debugger/breakpoint_text.h"
#include "debugger/execution_control.h"
#include "debugger/register_refs.h"

namespace {

const char* const calculator_changed = "Calculator or firmware changed";

// The record still serves something besides this window.
bool record_serves(const sim_recorder_t* rec) {
  return rec->device_watch_mask != 0 || rec->program_breakpoint_count != 0 || rec->progdbg_attached ||
         rec->step_pending || rec->program_breakpoints_off || sim_recorder_stepping(rec);
}

void pause_calculator(const debug_target_t* target) {
  if (target->host && target->host->release_all_keys) target->host->release_all_keys(target->owner);
  sim_stop(target->sim);
}

}  // namespace

void debugger_session_init(debugger_session_t* s) {
  *s = {};
  s->vertical_ratio = 0.57;
  s->horizontal_ratio = 0.5;
}

bool debugger_session_current(const debugger_session_t* s, const debug_target_t* target) {
  return target && target->sim && s->sim == target->sim;
}

void debugger_session_set_status(debugger_session_t* s, const char* text) {
  snprintf(s->status, sizeof s->status, "%s", text ? text : "");
}

bool debugger_session_follow(debugger_session_t* s, const debug_target_t* target) {
  sim_t* sim = debug_target_sim(target);
  if (!sim || s->sim == sim) return false;
  bool had_record = s->rec != nullptr;
  s->sim = sim;
  s->rec = sim_recorder_create(sim);
  if (had_record && s->rec) sim_recorder_note(sim, calculator_changed);
  s->history = HISTORY_OFF;
  s->row_count = 0;
  s->layout_hash_seen = 0;
  s->follow = false;
  s->memory_start = 0;
  s->chip_tab = 0;
  s->editor = {};
  s->cycle_baseline = sim_get_cycle_count(sim);
  s->stop_seen = sim_halt_count(sim);
  s->change_seen = s->rec ? s->rec->change_count : 0;
  s->status[0] = 0;
  if (s->format >= value_format_count(target)) s->format = 0;
  return true;
}

int debugger_session_code(debugger_session_t* s, const debug_target_t* target, panel_line_fn line, void* data) {
  uint32_t start = s->follow_address;
  if (!s->follow && !code_view_pc(target, &start)) return s->row_count = 0;
  s->row_count = code_panel_fill(target, start, s->rows, line, data);
  return s->row_count;
}

bool debugger_session_command(debugger_session_t* s, const debug_target_t* target, int id, int selected_row) {
  if (!debugger_session_current(s, target)) return false;
  sim_t* sim = target->sim;
  const code_row_t* row = selected_row >= 0 && selected_row < s->row_count ? &s->rows[selected_row] : nullptr;
  bool needs_row = id == DBG_CMD_TO_CURSOR || id == DBG_CMD_BREAKPOINT || id == DBG_CMD_FOLLOW;
  if (needs_row && !row) return false;
  if (id >= DBG_CMD_RUN && id <= DBG_CMD_BREAKPOINT && id != DBG_CMD_BREAK) {
    uint32_t mask = debugger_command_mask(target, DEBUGGER_MODE_MACHINE, row && row->instruction_start,
                                          s->row_count > 0);
    if (!(mask >> (id - DBG_CMD_RUN) & 1)) return false;
  }
  if (!row && s->row_count > 0) row = &s->rows[0];
  switch (id) {
    case DBG_CMD_BREAK:
      pause_calculator(target);
      s->follow = false;
      debugger_session_set_status(s, "Manual break");
      return true;
    case DBG_CMD_BREAKPOINT: {
      if (!row->instruction_start) {
        debugger_session_set_status(s, "Select the first word of an instruction");
        return true;
      }
      switch (breakpoint_toggle(target, row->bank, row->address)) {
        case BREAKPOINT_ADDED: debugger_session_set_status(s, "Breakpoint set"); break;
        case BREAKPOINT_DISABLED: debugger_session_set_status(s, "Breakpoint disabled"); break;
        case BREAKPOINT_LIST_FULL: debugger_session_set_status(s, "Breakpoint list full"); break;
        default: debugger_session_set_status(s, "Breakpoint cleared"); break;
      }
      return true;
    }
    case DBG_CMD_FOLLOW:
      if (!row->has_target) {
        debugger_session_set_status(s, "No resolved target at this instruction");
        return true;
      }
      s->follow = true;
      s->follow_address = row->target;
      s->status[0] = 0;
      return true;
    case DBG_CMD_SHOW_PC:
      s->follow = false;
      s->status[0] = 0;
      return true;
    case DBG_CMD_SET_PC:
      if (row && row->instruction_start && sim_set_pc_at(sim, row->bank, row->address)) {
        s->follow = false;
        debugger_session_set_status(s, "Program counter set");
      } else {
        debugger_session_set_status(s, "Select a mapped instruction and stop at an instruction boundary");
      }
      return true;
    case DBG_CMD_RUN:
    case DBG_CMD_INTO:
    case DBG_CMD_OVER:
    case DBG_CMD_OUT:
    case DBG_CMD_TO_CURSOR: {
      s->cycle_baseline = sim_get_cycle_count(sim);
      s->follow = false;
      bool ok = debugger_control(target, DEBUGGER_MODE_MACHINE, id - DBG_CMD_RUN, row ? row->bank : 0,
                                 row ? (int32_t)row->address : -1);
      debugger_session_set_status(s, ok ? "" : "Unable to execute at this instruction");
      return true;
    }
    case DBG_CMD_SHOW_ALL: s->show_all = !s->show_all; return true;
    case DBG_CMD_PROFILE: {
      sim_recorder_t* rec = sim_recorder_create(sim);
      if (rec && rec->profile_recording) {
        rec->profile_recording = 0;
        debugger_session_set_status(s, "Profile stopped");
      } else {
        debugger_session_set_status(s, profile_start(sim) ? "Profiling" : "Unable to allocate profile");
      }
      return true;
    }
    case DBG_CMD_ENABLE_BREAKPOINTS: sim_breakpoints_enable(sim, !sim_breakpoints_enabled(sim)); return true;
    default:
      if (id >= DBG_CMD_WATCH_FIRST && id <= DBG_CMD_WATCH_LAST) {
        uint32_t bit = 1u << (id - DBG_CMD_WATCH_FIRST);
        sim_recorder_t* rec = sim_recorder_create(sim);
        bool on = rec && !(rec->device_watch_mask & bit);
        debugger_control(target, DEBUGGER_MODE_MACHINE, DEBUGGER_DEVICE_WATCH, (int32_t)bit, on);
        return true;
      }
      return false;
  }
}

void debugger_session_close(debugger_session_t* s, const debug_target_t* target) {
  sim_t* sim = debug_target_sim(target);
  if (sim && sim == s->sim) {
    sim_cancel_run_to(sim);
    sim_recorder_t* rec = sim_recorder_get(sim);
    if (rec && record_serves(rec))
      rec->profile_recording = 0;
    else if (rec)
      sim_recorder_destroy(sim);
  }
  debugger_session_init(s);
}
