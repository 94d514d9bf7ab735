/*
 * Answers debugger queries as text appended to the caller's accumulator, mostly one line per row
 * with tabs or spaces between the fields. The functions keep no state: they read the target's
 * simulator and the recorder at the moment of the call. The HP-75 has its own branches with 16-bit
 * addresses and byte values, while other models print bank#address with the bank counted from 1.
 * Some queries answer an unusable request with a sentence, others by appending nothing.
 */
#include "debugger/query_lines.h"

#include <cstdio>

#include "core/debug/breakpoint.h"
#include "core/debug/sim_recorder.h"
#include "core/sim/sim.h"
#include "debugger/code_rows.h"
#include "debugger/debugger_panels.h"
#include "debugger/execution_control.h"
#include "debugger/hp75_debug.h"
#include "debugger/report_lines.h"
#include "debugger/text_helpers.h"
#include "debugger/usercode.h"

namespace {

const char* const breakpoint_hit = "Breakpoint hit";

void address_with_label(sim_t* sim, uint32_t address, char* text, size_t size) {
  char where[16];
  hp75_address_text(sim, (uint16_t)address, where, sizeof where);
  const char* name = hp75_address_name(sim, (uint16_t)address);
  // The space is added only with a non-empty name, so an unnamed address has no trailing blank.
  snprintf(text, size, "%s%s%s", where, name && *name ? " " : "", name ? name : "");
}

const char* history_kind_text(int32_t kind) {
  // Any kind other than call and return is reported as a stack edit.
  return kind == INSTR_KIND_CALL ? "call" : kind == INSTR_KIND_RETURN ? "return" : "stack edit";
}

}  // namespace

void query_state_line(const debug_target_t* target, sim_recorder_t* rec, int mode, int64_t b, int flag,
                      text_accum_t* t) {
  sim_t* sim = target->sim;
  bool machine = mode == DEBUGGER_MODE_MACHINE;
  bool running = debugger_running(target, mode);
  // These three fields change meaning with the mode: bank, program counter and change count for
  // the machine, or program position, step and program size for a user program.
  uint32_t first = 0, second = 0;
  uint64_t third = 0;
  uint32_t pc = 0;
  int bank = 0;
  if (machine) {
    code_view_pc(target, &pc);
    bank = sim_effective_bank(sim, pc);
    // A negative bank becomes 0, which keeps the unsigned field and the "bank + 1" text below
    // meaningful.
    if (bank < 0) bank = 0;
    first = (uint32_t)bank;
    second = pc;
    third = rec->change_count;
  } else {
    uint64_t key = usercode_current_key(sim);
    first = program_key_position(key);
    second = program_key_step(key);
    const usercode_desc_t* row = (const usercode_desc_t*)rec->program_memory;
    third = row ? row->size : 0;
  }
  bool switch_on = machine ? sim_breakpoints_enabled(sim) : !rec->program_breakpoints_off;
  uint64_t cycles = sim_get_cycle_count(sim);
  // The counter can be below the value kept at the command, and the unsigned difference would then
  // wrap to a huge number: 100 against 150 gives 0.
  uint64_t since = cycles >= rec->cycle_at_command ? cycles - rec->cycle_at_command : 0;
  const char* reason = "";
  if (!running && machine) {
    // A recorded reason wins over the simulator's own breakpoint flag; while running, the reason
    // stays empty.
    reason = rec->stop_reason ? rec->stop_reason : sim_breakpoint_hit(sim) ? breakpoint_hit : "";
  } else if (!running && rec->stop_pending && !rec->program_breakpoints_off &&
             program_breakpoint_state(sim, usercode_current_key(sim)) == 1) {
    reason = breakpoint_hit;
  }
  // The reason is the tenth field and is written even when empty, so the mode's extra field below
  // is always the eleventh: the stopwatch, the labelled HP-75 address or bank#address.
  accum_appendf(t, "%u\t%u\t%llu\t%u\t%d\t%d\t%llu\t%llu\t%llu\t%s", first, second, (unsigned long long)third,
                (unsigned)debugger_command_mask(target, mode, b >= 0, flag), switch_on ? 1 : 0, running ? 1 : 0,
                (unsigned long long)sim_halt_count(sim), (unsigned long long)cycles, (unsigned long long)since, reason);
  if (!machine) {
    char watch[96];
    stopwatch_text(sim, watch, sizeof watch);
    accum_appendf(t, "\t%s", watch);
  } else if (hp75_debug_is_hp75(sim)) {
    char where[128];
    address_with_label(sim, pc, where, sizeof where);
    accum_appendf(t, "\t%s", where);
  } else {
    accum_appendf(t, "\t%u#%04X", (unsigned)bank + 1, (unsigned)pc);
  }
}

void query_code_rows(const debug_target_t* target, uint32_t address, text_accum_t* t) {
  sim_t* sim = target->sim;
  code_row_t rows[CODE_PANEL_ROWS];
  int n = code_rows(target, address, rows, CODE_PANEL_ROWS);
  bool hp75 = hp75_debug_is_hp75(sim);
  for (int i = 0; i < n; i++) {
    const code_row_t& r = rows[i];
    char where[16];
    if (hp75)
      hp75_address_text(sim, (uint16_t)r.address, where, sizeof where);
    else
      snprintf(where, sizeof where, "%u#%04X", (unsigned)r.bank + 1, (unsigned)r.address);
    char label[80];
    address_label(target, r.bank, r.address, label, sizeof label);
    // The last field is -1 for a row without a target, because 0 is a possible target address.
    accum_appendf(t, "%u\t%s\t%s %s\t%s\t%d\t%u\t%c\t%d\n", (unsigned)r.address, where, r.text, label, r.words,
                  r.instruction_start ? 1 : 0, (unsigned)r.bank, breakpoint_glyph(target, r.bank, r.address),
                  r.has_target ? (int)r.target : -1);
  }
}

void query_history(const debug_target_t* target, const sim_recorder_t* rec, bool calls, text_accum_t* t) {
  sim_t* sim = target->sim;
  uint32_t count = history_ring_count(rec, calls);
  if (count == 0) {
    accum_appendf(t, "No completed instructions recorded");
    return;
  }
  bool hp75 = hp75_debug_is_hp75(sim);
  for (uint32_t i = 0; i < count; i++) {
    const history_entry_t* e = history_ring_entry(rec, calls, i);
    unsigned long long cycle = (unsigned long long)e->cycle;
    // An entry with a reason marks an event, not an instruction, so its address and words are not
    // printed.
    if (e->reason) {
      accum_appendf(t, "\xE2\x80\x94 %s (cycle %llu)\n", e->reason, cycle);
      continue;
    }
    if (hp75) {
      char where[16];
      hp75_address_text(sim, (uint16_t)e->address, where, sizeof where);
      if (calls) {
        char next[16];
        hp75_address_text(sim, (uint16_t)e->next_address, next, sizeof next);
        const char* name = hp75_address_name(sim, (uint16_t)e->next_address);
        // On the HP-75 every kind other than a call is shown as a return, without the stack edits
        // that other models distinguish.
        accum_appendf(t, "%s  %s \xE2\x86\x92 %s %s  cycle %llu\n", where,
                      e->kind == INSTR_KIND_CALL ? "call" : "return", next, name ? name : "", cycle);
      } else {
        accum_appendf(t, "%s  %02X  cycle %llu\n", where, (unsigned)(e->words[0] & 0xFF), cycle);
      }
      continue;
    }
    if (calls) {
      accum_appendf(t, "%u#%04X  %s \xE2\x86\x92 %u#%04X  cycle %llu\n", (unsigned)e->bank + 1, (unsigned)e->address,
                    history_kind_text(e->kind), (unsigned)e->next_bank + 1, (unsigned)e->next_address, cycle);
    } else {
      accum_appendf(t, "%u#%04X  %03X", (unsigned)e->bank + 1, (unsigned)e->address, (unsigned)e->words[0]);
      // The second word is printed only if the instruction has one; the "+" figure that follows is
      // the word count.
      if (e->word_count > 1) accum_appendf(t, " %03X", (unsigned)e->words[1]);
      accum_appendf(t, "  cycle %llu (+%u)\n", cycle, (unsigned)e->word_count);
    }
  }
}

void query_history_address(const debug_target_t* target, const sim_recorder_t* rec, bool calls, int64_t index,
                           text_accum_t* t) {
  // The index matches the line numbers of query_history, counted from 0. It is checked in 64 bits
  // before narrowing, since 4294967296 would otherwise become entry 0. While the simulator runs,
  // nothing is appended.
  if (sim_running(target->sim) || index < 0 || index >= (int64_t)history_ring_count(rec, calls)) return;
  const history_entry_t* e = history_ring_entry(rec, calls, (uint32_t)index);
  // An entry that is no longer current yields an empty answer instead of an address.
  if (history_entry_current(target, e)) accum_appendf(t, "%u", (unsigned)e->address);
}

void query_memory_page(const debug_target_t* target, int64_t address, int format, text_accum_t* t) {
  sim_t* sim = target->sim;
  // Clamps to 32 bits, then rounds down to a multiple of 16: 0x123 starts at 0x120, and a negative
  // address at 0.
  uint32_t start = address < 0 ? 0 : (uint32_t)(address > UINT32_MAX ? UINT32_MAX : address) & ~15u;
  if (hp75_debug_is_hp75(sim)) {
    // A page is 16 rows of 16 bytes. Stopping at 0x10000 keeps the 16-bit cast from wrapping round
    // to the start of memory.
    for (uint32_t a = start; a < start + 256 && a < 0x10000; a += 16) {
      char text[128];
      if (hp75_memory_row(sim, (uint16_t)a, text, sizeof text)) accum_appendf(t, "%s\n", text);
    }
    return;
  }
  uint32_t size = data_memory_size(target);
  // Tested before the range, as with a size of 0 every start would be reported as outside memory.
  if (size == 0) {
    accum_appendf(t, "No addressable data RAM");
    return;
  }
  if (start >= size) {
    accum_appendf(t, "Address outside data memory");
    return;
  }
  for (uint32_t n = start; n < start + 16 && n < size; n++) {
    uint64_t v = 0;
    // This text remains if the register cannot be read, so a gap still gets its own line.
    char value[96] = "uninstalled";
    if (sim_read_ram(sim, (int)n, &v)) value_format_text(v, 14, format, value);
    bool alpha = false, display_copy = false, raw = false;
    const char* label = ram_register_label(sim, (int)n, &alpha, &display_copy, &raw);
    accum_appendf(t, "%03X  %s  %s\n", n, value, label ? label : "");
  }
}

void query_return_stack(const debug_target_t* target, text_accum_t* t) {
  sim_t* sim = target->sim;
  if (hp75_debug_is_hp75(sim)) {
    accum_appendf(t, "R6 stack, the top first (return addresses and pushed data):\n");
    hp75_return_stack_rows(
        sim,
        [](void* d, int, const char* address, const char* value) {
          accum_appendf((text_accum_t*)d, "%s  %s\n", address, value);
        },
        t);
    return;
  }
  // A simulator without an operations table is taken to have two levels. With four levels the
  // output is one "Next" line and three "Older" ones.
  int levels = sim->ops ? sim->ops->return_stack_levels : 2;
  for (int i = 0; i < levels; i++)
    accum_appendf(t, "%s  %04X\n", i == 0 ? "Next " : "Older", (unsigned)return_stack_entry(target, i));
}

void query_registers(const debug_target_t* target, int64_t tab, bool all, int format, text_accum_t* t) {
  // Rejects values that would change when narrowed to int; such a request appends nothing.
  if (tab < 0 || tab > INT32_MAX) return;
  registers_panel_items(
      target, (int)tab, all, format,
      [](void* d, const char* name, const char* value, int32_t item, const char*) {
        accum_appendf((text_accum_t*)d, "%d\t%s\t%s\n", (int)item, name, value);
      },
      t);
}
