/*
 * Keeps what one debugger window shows and carries out its machine mode commands.
 * debugger_session_follow binds the session to a calculator and has to run before
 * debugger_session_command, which refuses a calculator that is not bound. The code and history
 * functions fill a panel and store the rows or entries behind its lines; a command then looks up
 * the selected line number in those arrays. After a change of view the panel must be filled again,
 * or the selection would mean another line.
 */
#include "debugger/debugger_session.h"

#include <cstdio>
#include <cstring>

#include "core/debug/breakpoint.h"
#include "core/debug/sim_recorder.h"
#include "core/sim/sim.h"
#include "debugger/breakpoint_text.h"
#include "debugger/execution_control.h"
#include "debugger/hp75_debug.h"
#include "debugger/register_refs.h"

namespace {

const char* const calculator_changed = "Calculator or firmware changed";

// The record still serves something besides this window.
bool record_serves(const sim_recorder_t* rec) {
  // One of these is enough to make debugger_session_close keep the record. A new user of the
  // record needs its own test here, or closing the window destroys the record under it.
  return rec->device_watch_mask != 0 || rec->program_breakpoint_count != 0 || rec->progdbg_attached ||
         rec->step_pending || rec->program_breakpoints_off || sim_recorder_stepping(rec);
}

void ignore_line(void*, const char*, int32_t) {}

// Rebuilds the code rows behind a view that is about to show code again.
void lines_sink_none(debugger_session_t* s, const debug_target_t* target) {
  debugger_session_code(s, target, ignore_line, nullptr);
}

void pause_calculator(const debug_target_t* target) {
  if (target->host && target->host->release_all_keys) target->host->release_all_keys(target->owner);
  sim_stop(target->sim);
}

const char* kind_text(int32_t kind) {
  return kind == INSTR_KIND_CALL ? "call" : kind == INSTR_KIND_RETURN ? "return" : "stack edit";
}

void history_line(const debug_target_t* target, int view, const history_entry_t* e, char* text, size_t size) {
  sim_t* sim = target->sim;
  unsigned long long cycle = (unsigned long long)e->cycle;
  if (e->reason) {
    snprintf(text, size, "--- %s (cycle %llu) ---", e->reason, cycle);
    return;
  }
  if (hp75_debug_is_hp75(sim)) {
    char where[16];
    hp75_address_text(sim, (uint16_t)e->address, where, sizeof where);
    if (view == HISTORY_LAST) {
      snprintf(text, size, "%-7s  %02X  cycle %llu", where, (unsigned)(e->words[0] & 0xFF), cycle);
    } else {
      char next[16];
      hp75_address_text(sim, (uint16_t)e->next_address, next, sizeof next);
      snprintf(text, size, "%-7s  %-6s -> %s %s  cycle %llu", where, e->kind == INSTR_KIND_CALL ? "call" : "return",
               next, hp75_address_name(sim, (uint16_t)e->next_address), cycle);
    }
    return;
  }
  if (view == HISTORY_LAST) {
    char words[24];
    // At most two words are shown: 0x0B1 and 0x02C give "0B1 02C", and a third adds " ...". The
    // full count stays visible in the (+n) that ends the line.
    if (e->word_count <= 1)
      snprintf(words, sizeof words, "%03X", (unsigned)e->words[0]);
    else
      snprintf(words, sizeof words, "%03X %03X%s", (unsigned)e->words[0], (unsigned)e->words[1],
               e->word_count > 2 ? " ..." : "");
    snprintf(text, size, "%u#%04X  %-12s  cycle %llu  (+%u)", (unsigned)e->bank + 1, (unsigned)e->address, words,
             cycle, (unsigned)e->word_count);
  } else {
    snprintf(text, size, "%u#%04X  %-10s -> %u#%04X  cycle %llu", (unsigned)e->bank + 1, (unsigned)e->address,
             kind_text(e->kind), (unsigned)e->next_bank + 1, (unsigned)e->next_address, cycle);
  }
}

}  // namespace

const char* debugger_session_code_caption(const debugger_session_t* s, const debug_target_t* target) {
  if (s->history == HISTORY_LAST) return "Last instructions  (Enter to show in Code)";
  if (s->history == HISTORY_CALLS) return "Calls and returns  (Enter to show in Code)";
  if (target && target->sim && hp75_debug_is_hp75(target->sim))
    return "Code  (address, or slot:address in 6000-7FFF; hex)";
  return "Code  (bank#address, hex)";
}

int debugger_session_history(debugger_session_t* s, const debug_target_t* target, panel_line_fn line, void* data) {
  s->history_count = 0;
  sim_recorder_t* rec = target && target->sim ? sim_recorder_get(target->sim) : nullptr;
  if (!rec) {
    line(data, "Instruction history unavailable", -1);
    return 0;
  }
  bool calls = s->history == HISTORY_CALLS;
  uint32_t count = history_ring_count(rec, calls);
  if (count == 0) {
    line(data, "No completed instructions recorded", -1);
    return 0;
  }
  for (uint32_t i = 0; i < count; i++) {
    const history_entry_t* e = history_ring_entry(rec, calls, i);
    // The entry is copied so that Follow acts on what the line showed even after the ring moves
    // on; history_copy must have room for a full ring. Notes take a place too but are sent with
    // item -1, so an instruction, a note and an instruction get items 0, -1 and 2.
    s->history_copy[s->history_count] = *e;
    char text[320];
    history_line(target, s->history, e, text, sizeof text);
    line(data, text, e->reason ? -1 : s->history_count);
    s->history_count++;
  }
  return s->history_count;
}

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

// Acts, and returns true, only when the simulator differs from the bound one. The ratios and
// show_all survive the change, while code rows, chip tab and followed address are reset.
bool debugger_session_follow(debugger_session_t* s, const debug_target_t* target) {
  sim_t* sim = debug_target_sim(target);
  if (!sim || s->sim == sim) return false;
  // Read before s->rec is replaced: the note goes into the new record only if the session already
  // had one, so a first binding leaves none.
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
  s->instruction_baseline = hp75_instruction_count(target);
  // Starting from the present counts keeps halts and changes from before the binding from looking
  // new.
  s->stop_seen = sim_halt_count(sim);
  s->change_seen = s->rec ? s->rec->change_count : 0;
  s->status[0] = 0;
  // The format survives if the new calculator offers it: index 4 from an HP-41 with 5 formats
  // becomes 0 where there are 4, but index 3 stays.
  if (s->format >= value_format_count(target)) s->format = 0;
  return true;
}

int debugger_session_code(debugger_session_t* s, const debug_target_t* target, panel_line_fn line, void* data) {
  uint32_t start = s->follow_address;
  if (!s->follow && !code_view_pc(target, &start)) return s->row_count = 0;
  s->row_count = code_panel_fill(target, start, s->rows, line, data);
  return s->row_count;
}

// Returns false when the command was not accepted, and true also when it could not be done but the
// status says why. Except for the two that open a history view, commands pass the history rules
// and the row and mask tests before the switch acts on them.
bool debugger_session_command(debugger_session_t* s, const debug_target_t* target, int id, int selected_row) {
  if (!debugger_session_current(s, target)) return false;
  sim_t* sim = target->sim;
  if (id == DBG_CMD_LAST_INSTRUCTIONS || id == DBG_CMD_CALLS) {
    pause_calculator(target);
    s->history = id == DBG_CMD_CALLS ? HISTORY_CALLS : HISTORY_LAST;
    return true;
  }
  if (s->history != HISTORY_OFF) {
    // In a history view the selection is a history line.
    if (id == DBG_CMD_TO_CURSOR || id == DBG_CMD_BREAKPOINT || id == DBG_CMD_SET_PC) return false;
    if (id == DBG_CMD_FOLLOW) {
      if (selected_row < 0 || selected_row >= s->history_count) return false;
      const history_entry_t* e = &s->history_copy[selected_row];
      // follow_address holds no bank, so the entry is followed only if its recorded code is still
      // mapped.
      if (!history_entry_current(target, e)) {
        debugger_session_set_status(s, "Recorded code is outside the current ROM mapping");
        return true;
      }
      s->history = HISTORY_OFF;
      s->follow = true;
      s->follow_address = e->address;
      s->status[0] = 0;
      return true;
    }
    s->history = HISTORY_OFF;
    // The selection now has to count as a code row, and the stored rows may date from before the
    // history view. They are rebuilt first, and a line number past their end becomes row 0.
    lines_sink_none(s, target);
    if (selected_row >= s->row_count) selected_row = 0;
  }
  const code_row_t* row = selected_row >= 0 && selected_row < s->row_count ? &s->rows[selected_row] : nullptr;
  bool needs_row = id == DBG_CMD_TO_CURSOR || id == DBG_CMD_BREAKPOINT || id == DBG_CMD_FOLLOW;
  if (needs_row && !row) return false;
  if (id >= DBG_CMD_RUN && id <= DBG_CMD_BREAKPOINT && id != DBG_CMD_BREAK) {
    // Bit 0 of the mask answers for DBG_CMD_RUN, bit 1 for the next id and so on. A refusal here
    // comes before the baselines are touched.
    uint32_t mask = debugger_command_mask(target, DEBUGGER_MODE_MACHINE, row && row->instruction_start,
                                          s->row_count > 0);
    if (!(mask >> (id - DBG_CMD_RUN) & 1)) return false;
  }
  // The first row stands in only after the tests above, so commands that need a selected row never
  // get it; Run passes its bank and address, and Set PC tries it.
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
      // Baselines are taken before execution starts, so counts measured from them cover this
      // command alone.
      s->cycle_baseline = sim_get_cycle_count(sim);
      s->instruction_baseline = hp75_instruction_count(target);
      s->follow = false;
      // The action is the id's distance from DBG_CMD_RUN, so the order of these ids must match
      // debugger_control's actions. Address -1 tells it that there is no row.
      bool ok = debugger_control(target, DEBUGGER_MODE_MACHINE, id - DBG_CMD_RUN, row ? row->bank : 0,
                                 row ? (int32_t)row->address : -1);
      debugger_session_set_status(s, ok ? "" : "Unable to execute at this instruction");
      return true;
    }
    case DBG_CMD_SHOW_ALL: s->show_all = !s->show_all; return true;
    case DBG_CMD_PROFILE: {
      sim_recorder_t* rec = sim_recorder_create(sim);
      // Stopping only clears the flag; the slots stay, so the profile can still be listed.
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

// The simulator is touched only if it is still the bound one. A record with other users stays but
// stops profiling. The reset comes last because the comparison needs s->sim, and it also drops the
// pointer to a destroyed record.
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
