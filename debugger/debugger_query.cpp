/*
 * Answers one debugger query as a text that the caller takes over. Kinds that need only the
 * simulator are served first and return at once. The others go on to the record, which machine
 * mode creates when there is none and program mode must find already made, with its program
 * memory. Their cases append to one accumulator that is released at the end, so a refused query
 * gives null while one with nothing to show appends nothing.
 */
#include "debugger/debugger_query.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/debug/sim_recorder.h"
#include "core/debug/debug_facts.h"
#include "core/sim/sim.h"
#include "debugger/code_rows.h"
#include "debugger/debugger_panels.h"
#include "debugger/execution_control.h"
#include "debugger/query_lines.h"
#include "debugger/text_accum.h"

namespace {

void profile_table(sim_recorder_t* rec, text_accum_t* t) {
  if (!rec->profile) {
    accum_appendf(t, "No recorded profile");
    return;
  }
  std::vector<const profile_slot_t*> used;
  for (uint32_t i = 0; i < PROFILE_SLOTS; i++)
    if (rec->profile[i].executions) used.push_back(&rec->profile[i]);
  // The costliest addresses come first; equal cycles fall back to module, bank and address, so a
  // slot of module 0 precedes one of module 2 when both took 900 cycles. Only pointers are sorted;
  // the record's slots keep their places.
  std::stable_sort(used.begin(), used.end(), [](const profile_slot_t* a, const profile_slot_t* b) {
    if (a->cycles != b->cycles) return a->cycles > b->cycles;
    if (a->module != b->module) return a->module < b->module;
    if (a->bank != b->bank) return a->bank < b->bank;
    return a->address < b->address;
  });
  const char* state = rec->profile_recording ? "Recording" : rec->profile_message ? rec->profile_message : "Stopped";
  accum_appendf(t, "%s  |  %llu addresses  |  %llu sleep ticks\r\nBank#PC    Instructions       Cycles  Module\r\n",
                state, (unsigned long long)used.size(), (unsigned long long)rec->sleep_ticks);
  for (const profile_slot_t* s : used) {
    accum_appendf(t, "%u#%04X  %14llu %12llu  ", (unsigned)s->bank + 1, (unsigned)s->address,
                  (unsigned long long)s->executions, (unsigned long long)s->cycles);
    // Module 0 is built-in code and has no port. Names are read only for modules below 5; a higher
    // number prints its port with an empty name.
    if (s->module == 0)
      accum_appendf(t, "Built-in\r\n");
    else
      accum_appendf(t, "Port %d  %s\r\n", (int)s->module, s->module < 5 ? rec->module_names[s->module] : "");
  }
}

void chip_lines(sim_t* sim, text_accum_t* t) {
  for (int i = 0, n = chip_tab_count(sim); i < n; i++) accum_appendf(t, "%s\n", chip_class_name(chip_of_tab(sim, i)));
}

}  // namespace

char* debugger_query_text(const debug_target_t* target, int mode, int kind, int64_t n, int64_t b, int flag) {
  sim_t* sim = debug_target_sim(target);
  if (!sim) return nullptr;
  text_accum_t t;
  // These kinds come before the record is touched, so asking for them neither creates a record nor
  // marks the program debugger attached.
  switch (kind) {
    case QUERY_CHIPS: chip_lines(sim, &t); return accum_release(&t);
    case QUERY_REGISTERS: query_registers(target, n, flag != 0, (int)b, &t); return accum_release(&t);
    case QUERY_FORMAT_COUNT: accum_appendf(&t, "%u", (unsigned)value_format_count(target)); return accum_release(&t);
    default: break;
  }
  bool machine = mode == DEBUGGER_MODE_MACHINE;
  sim_recorder_t* rec = machine ? sim_recorder_create(sim) : sim_recorder_get(sim);
  if (!rec || (!machine && !rec->program_memory)) return nullptr;
  // The mark outlives this query: debugger_session_close keeps a record that carries it instead of
  // destroying it.
  if (!machine) rec->progdbg_attached = 1;
  uint32_t pc = 0;
  switch (kind) {
    case QUERY_STATE: query_state_line(target, rec, mode, b, flag, &t); break;
    case QUERY_ROWS:
      if (!machine) {
        if (!query_program_rows(target, n, &t)) return nullptr;
      } else if (code_view_pc(target, &pc)) {
        query_code_rows(target, pc, &t);
      }
      break;
    case QUERY_PROGRAMS:
      if (machine) return nullptr;
      query_program_list(target, &t);
      break;
    case QUERY_PROGRAM_BREAKPOINTS:
      if (machine) return nullptr;
      query_program_breakpoints(rec, n, &t);
      break;
    case QUERY_CODE_ROWS:
      if (!machine) return nullptr;
      // The range is tested before the cast, since 0x100000000 would otherwise wrap to address 0.
      // An address outside it gives an empty text, not null.
      if (n >= 0 && n <= UINT32_MAX) query_code_rows(target, (uint32_t)n, &t);
      break;
    case QUERY_LAST_INSTRUCTIONS: query_history(target, rec, false, &t); break;
    case QUERY_CALLS: query_history(target, rec, true, &t); break;
    case QUERY_PROFILE: profile_table(rec, &t); break;
    case QUERY_MEMORY: query_memory_page(target, n, (int)b, &t); break;
    case QUERY_CAPABILITIES:
      accum_appendf(&t, "%u\t%u\t%d\t%u\t%u", (unsigned)device_break_mask(target), (unsigned)rec->device_watch_mask,
                    rec->profile_recording ? 1 : 0, (unsigned)data_memory_size(target),
                    (unsigned)debug_facts_of(sim)->watch_range_limit);
      break;
    case QUERY_HISTORY_ADDRESS: query_history_address(target, rec, n != 0, b, &t); break;
    case QUERY_RETURN_STACK: query_return_stack(target, &t); break;
    default: return nullptr;
  }
  return accum_release(&t);
}
