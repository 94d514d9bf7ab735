/*
 * Produces what a code view shows: the program counter, disassembled rows with their targets,
 * breakpoint marks, address labels, the data memory size and the recorder's history. Rows are made
 * in one forward pass, in which each row supplies the address and decoder state of the next. An
 * HP-75 takes its own path for rows, labels and typed addresses. Everything is read from the
 * simulator or its recorder at the time of the call, and a target without a simulator gives an
 * empty or false result.
 */
#include "debugger/code_rows.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/debug/breakpoint.h"
#include "core/debug/debug_facts.h"
#include "core/debug/disasm_style.h"
#include "core/debug/sim_recorder.h"
#include "core/sim/processor_ops.h"
#include "core/sim/sim.h"
#include "core/util/strings.h"
#include "debugger/hp41_functions.h"
#include "debugger/hp75_debug.h"
#include "debugger/report_lines.h"
#include "peripherals/modules/rom_names.h"

namespace {

bool cpu_read(sim_t* sim, const char* name, uint64_t* value) {
  return named_register_element(sim, sim->first_chip, name, 0, value);
}

uint64_t cpu_or_zero(sim_t* sim, const char* name) {
  uint64_t v = 0;
  return cpu_read(sim, name, &v) ? v : 0;
}

// The disassembler's state at the program counter: the instruction state,
// the branch hint (1: carry clear) and pending bank and group selections.
void pc_state(sim_t* sim, disasm_args_t* args) {
  uint64_t state = cpu_or_zero(sim, "inst_state");
  // A state above 6 is treated as the start of an instruction.
  args->continuation = state > 6 ? 0 : (int)state;
  uint64_t carry = 1;
  // The hint needs a carry that was read and is 0; a processor without a carry register gets no
  // hint.
  args->branch_hint = cpu_read(sim, "carry", &carry) && carry == 0 ? 1 : 0;
  if (cpu_or_zero(sim, "del_rom_flag")) {
    int mask = debug_facts_of(sim)->rom_select_mask;
    args->select_mask |= mask;
    // The pending ROM number moves to bit 8 and up, so 3 becomes 0x300 before the mask cuts it to
    // the bits this model selects with.
    args->select_bits |= (int)(cpu_or_zero(sim, "del_rom") << 8) & mask;
  }
  if (cpu_or_zero(sim, "del_group_flag")) {
    args->select_mask |= 0x800;
    args->select_bits |= (int)(cpu_or_zero(sim, "del_group") << 11) & 0x800;
  }
}

void hp75_rows(sim_t* sim, uint32_t address, code_row_t* rows, int n, int* made) {
  hp75_code_row_t r[CODE_PANEL_ROWS];
  // The local array bounds the request, so a caller asking for more than CODE_PANEL_ROWS gets at
  // most that many.
  int count = hp75_code_rows(sim, (uint16_t)address, r, n < CODE_PANEL_ROWS ? n : CODE_PANEL_ROWS);
  for (int i = 0; i < count; i++) {
    code_row_t* row = &rows[i];
    *row = {};
    row->address = r[i].address;
    row->next = r[i].continuation;
    row->target = r[i].target;
    row->is_call = r[i].call;
    row->has_target = r[i].target_known;
    row->instruction_start = true;
    str_copy_bounded(row->words, r[i].bytes, sizeof row->words);
    str_copy_bounded(row->text, r[i].text, sizeof row->text);
  }
  *made = count;
}

}  // namespace

bool code_view_pc(const debug_target_t* target, uint32_t* address) {
  sim_t* sim = debug_target_sim(target);
  if (!sim || !address) return false;
  uint64_t pc = 0, group = 0, rom = 0;
  uint32_t value = 0;
  // Models that split the address combine three registers: group 1, ROM 2 and pc 0x34 give 0x1234.
  // Others use pc alone, and the simulator's own answer is the last resort.
  if (debug_facts_of(sim)->code_address_from_group_rom && cpu_read(sim, "pc", &pc) && cpu_read(sim, "group", &group) &&
      cpu_read(sim, "rom", &rom))
    value = (uint32_t)(group * 4096 + rom * 256 + pc);
  else if (cpu_read(sim, "pc", &pc))
    value = (uint32_t)pc;
  else if (!sim_current_pc(sim, &value))
    return false;
  *address = value;
  // The address is stored even when it lies beyond the ROM space; only the result tells the caller
  // so.
  return (int64_t)value < (int64_t)sim_get_max_rom(sim);
}

int code_rows(const debug_target_t* target, uint32_t address, code_row_t* rows, int n) {
  sim_t* sim = debug_target_sim(target);
  if (!sim || !rows || n <= 0) return 0;
  if (hp75_debug_is_hp75(sim)) {
    int made = 0;
    hp75_rows(sim, address, rows, n, &made);
    return made;
  }
  uint32_t pc = 0;
  bool at_pc = code_view_pc(target, &pc) && pc == address;
  disasm_args_t state = {};
  // The live processor state fits only the instruction at the program counter. A listing that
  // starts anywhere else begins with a cleared state, as if at the start of an instruction.
  if (at_pc) pc_state(sim, &state);
  int made = 0;
  for (; made < n; made++) {
    code_row_t* row = &rows[made];
    *row = {};
    int bank = sim_effective_bank(sim, address);
    rom_word_t w0 = 0;
    // The listing ends at the first address with no readable word, so fewer than n rows may come
    // back.
    if (bank < 0 || !sim_read_rom(sim, (uint8_t)bank, address, &w0)) break;
    row->bank = (uint8_t)bank;
    row->address = address;
    row->instruction_start = state.continuation == 0;
    snprintf(row->words, sizeof row->words, "%03X", w0);
    // Works on a copy because the disassembler moves args.address on to the next instruction and
    // fills in the target; only the fields that carry over go back into state.
    disasm_args_t args = state;
    args.options = (uint32_t)mnemonic_style_get();
    args.bank = bank;
    args.address = (int)address;
    char text[CODE_ROW_TEXT] = "";
    if (!sim->ops || !sim->ops->disassemble || !sim_disassemble(sim, &args, text, sizeof text)) {
      snprintf(row->text, sizeof row->text, "(raw word)");
      // Without a disassembly the row takes one word, and the address wraps from 0xFFFF to 0. The
      // state is cleared because nothing is known about what follows.
      row->next = (address + 1) & 0xFFFF;
      state = {};
      address = row->next;
      continue;
    }
    row->next = (uint32_t)args.address;
    row->is_call = args.transfer_kind == TRANSFER_CALL;
    row->has_target = transfer_has_target(args.transfer_kind);
    row->target = (uint32_t)args.target_address;
    int target_bank = args.target_bank;
    bool resolved = false;
    // A target that the code alone does not give can be worked out from the live registers, but
    // only for the row the processor is about to execute, hence the first row at the program
    // counter.
    if (!row->has_target && at_pc && made == 0 && sim_decode_at_pc(sim, &row->target)) {
      row->has_target = resolved = true;
      target_bank = sim_effective_bank(sim, row->target);
    }
    if (row->has_target) {
      char label[80];
      address_label(target, target_bank, row->target, label, sizeof label);
      char where[128];
      snprintf(where, sizeof where, "%u#%04X%s%s%s", (unsigned)(target_bank + 1), (unsigned)row->target,
               label[0] ? " [" : "", label, label[0] ? "]" : "");
      // The disassembler may leave a "%s" where the target belongs. The text is cut there and
      // joined by hand, never used as a format itself, so "X %s" with bank 0 and 0x1234 becomes "X
      // 1#1234", plus any label in brackets.
      const char* hole = strstr(text, "%s");
      if (hole) {
        snprintf(row->text, sizeof row->text, "%.*s%s%s", (int)(hole - text), text, where, hole + 2);
      } else if (resolved) {
        str_copy_bounded(row->text, text, sizeof row->text);
        str_append_bounded(row->text, " -> ", sizeof row->text);
        str_append_bounded(row->text, where, sizeof row->text);
      } else {
        str_copy_bounded(row->text, text, sizeof row->text);
      }
    } else {
      str_copy_bounded(row->text, text, sizeof row->text);
    }
    rom_word_t w1 = 0;
    // A second word is shown only when the instruction moved on by exactly two addresses.
    if (row->next == address + 2 && sim_read_rom(sim, (uint8_t)bank, address + 1, &w1)) {
      size_t len = strlen(row->words);
      snprintf(row->words + len, sizeof row->words - len, " %03X", w1);
    }
    // The disassembler carries the state that the next row starts in.
    state.continuation = args.continuation;
    state.branch_hint = args.branch_hint;
    state.select_mask = args.select_mask;
    state.select_bits = args.select_bits;
    address = row->next;
  }
  return made;
}

char breakpoint_glyph(const debug_target_t* target, int bank, uint32_t address) {
  sim_t* sim = debug_target_sim(target);
  if (!sim) return ' ';
  char every = ' ';
  for (int i = 0, n = sim_breakpoint_count(sim); i < n; i++) {
    uint32_t a = 0;
    int32_t b = 0;
    bool enabled = false;
    if (!sim_breakpoint_get(sim, i, &a, &b, &enabled) || a != address) continue;
    // An entry for this very bank decides at once, even when disabled; one for every bank is
    // remembered and used only if no exact entry turns up.
    if (b == bank) return enabled ? '*' : '-';
    if (b == -1) every = enabled ? '*' : '-';
  }
  return every;
}

void address_label(const debug_target_t* target, int bank, uint32_t address, char* label, size_t size) {
  if (!label || size == 0) return;
  label[0] = 0;
  sim_t* sim = debug_target_sim(target);
  if (!sim) return;
  if (hp75_debug_is_hp75(sim)) {
    snprintf(label, size, "%s", hp75_address_name(sim, (uint16_t)address));
    return;
  }
  char symbol[80] = "";
  // A symbol of the ROM found at this place wins over the built-in HP-41 name.
  if (rom_symbol_at(sim, bank, address, symbol, sizeof symbol) && symbol[0]) {
    snprintf(label, size, "%s", symbol);
    return;
  }
  const char* name = nullptr;
  // The built-in names apply only to bank 0 up to 0x2FFF; elsewhere the label stays empty.
  if (sim->platform == PLATFORM_COCONUT && bank == 0 && address <= 0x2FFF && hp41_function_name(address, &name))
    snprintf(label, size, "%s", name);
}

uint32_t data_memory_size(const debug_target_t* target) {
  sim_t* sim = debug_target_sim(target);
  if (!sim) return 0;
  const debug_facts_t* facts = debug_facts_of(sim);
  if (facts->data_memory == DATA_MEMORY_FIXED) return facts->data_memory_fixed_size;
  if (facts->data_memory == DATA_MEMORY_CALCDEF) {
    const calcdef_t* def = sim_get_calcdef(sim);
    return def ? calcdef_data_size(def) : 0;
  }
  int max = sim_get_max_ram(sim);
  if (max <= 0) return 0;
  if (facts->data_memory == DATA_MEMORY_PRESENT) {
    // Steps down from the top until a register can be read. With a limit of 1024 and nothing
    // readable above 511 the size is 512; gaps lower down still count.
    while (max > 0) {
      uint64_t v = 0;
      if (sim_read_ram(sim, max - 1, &v)) break;
      max--;
    }
  }
  return (uint32_t)max;
}

bool code_address_parse(const debug_target_t* target, const char* text, uint32_t* address) {
  sim_t* sim = debug_target_sim(target);
  if (!text || !address) return false;
  if (sim && hp75_debug_is_hp75(sim)) {
    uint16_t a = 0;
    if (!hp75_parse_address(sim, text, &a)) return false;
    *address = a;
    return true;
  }
  size_t n = strlen(text);
  // Four hexadecimal digits at most keep the value within 0xFFFF, so "11b9" gives 0x11B9 and an
  // empty text fails.
  if (n < 1 || n > 4) return false;
  uint32_t value = 0;
  for (size_t i = 0; i < n; i++) {
    if (!isxdigit((unsigned char)text[i])) return false;
    value = value * 16 + (uint32_t)(isdigit((unsigned char)text[i]) ? text[i] - '0' : (tolower(text[i]) - 'a' + 10));
  }
  *address = value;
  return true;
}

// Tells whether a recorded instruction still matches the ROM. The change count, the effective bank
// and the first word must all agree, and an entry with a reason set never qualifies.
bool history_entry_current(const debug_target_t* target, const history_entry_t* entry) {
  sim_t* sim = debug_target_sim(target);
  sim_recorder_t* rec = sim ? sim_recorder_get(sim) : nullptr;
  if (!rec || !entry || entry->reason || entry->change_count != rec->change_count) return false;
  if (sim_effective_bank(sim, entry->address) != entry->bank) return false;
  rom_word_t w = 0;
  return sim_read_rom(sim, entry->bank, entry->address, &w) && w == entry->words[0];
}

uint32_t history_ring_count(const sim_recorder_t* rec, bool calls) {
  if (!rec) return 0;
  uint32_t count = calls ? rec->calls_count : rec->last_count;
  // The counter may run past the ring's size, but no more entries than the ring holds can be
  // fetched.
  return count < (uint32_t)RECORDER_RING_SIZE ? count : (uint32_t)RECORDER_RING_SIZE;
}

const history_entry_t* history_ring_entry(const sim_recorder_t* rec, bool calls, uint32_t i) {
  if (i >= history_ring_count(rec, calls)) return nullptr;
  uint32_t pos = calls ? rec->calls_pos : rec->last_pos;
  const history_entry_t* ring = calls ? &rec->calls[0] : &rec->last[0];
  // Entry 0 is the newest, just before the write position. Adding twice the ring size keeps the
  // subtraction from going below zero: position 0 with i 0 gives the last slot.
  return &ring[(pos + 2 * RECORDER_RING_SIZE - 1 - i) % RECORDER_RING_SIZE];
}
