// The Classic processor: reset, the execute loop and its bursts, the key
// latch, the display scan and chip events (its table and memories are in
// classic_processor_ops.cpp).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/classic/classic_scan.h"
#include "core/classic/classic_state.h"
#include "core/debug/disasm_style.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

namespace {

// One digit of the display scan: the display word of digit *digit (and its
// decimal point) into the words at *word; after the last digit the rest are
// blanked and the words handed over. The scan position is the processor's
// scan_digit and scan_word, which a burst keeps in locals meanwhile.
inline void classic_scan_at(classic_state_t* cpu, const uint64_t* cg, uint64_t* words, int* digit, int* word) {
  int i = *digit;
  int w = *word;
  cpu->shown_valid = false;
  classic_scan_one(words, cg, i, cpu->a[i], cpu->b[i], cpu->display_enable, &w);
  *digit = i - 1;
  *word = w;
  if (i - 1 < cpu->scan_end) [[unlikely]] {
    cpu->scan_digit = i - 1;
    cpu->scan_word = w;
    classic_scan_end(cpu);
    *digit = cpu->scan_digit;
    *word = cpu->scan_word;
  }
}

inline void classic_scan_digit(classic_state_t* cpu, const uint64_t* cg) {
  classic_scan_at(cpu, cg, cpu->sim->display_words, &cpu->scan_digit, &cpu->scan_word);
}

void classic_clear_memory(classic_state_t* cpu) {
  memset(cpu->ram, 0, sizeof(digit_reg_t) * (size_t)cpu->ram_max);
}

// Latches the pending key list: it becomes the list the firmware sees.
void classic_latch_keys(classic_state_t* cpu) {
  memcpy(cpu->keys_latched, cpu->keys_pending, sizeof cpu->keys_latched);
  cpu->keys_latched_count = cpu->keys_pending_count;
  if (cpu->keys_latched_count) cpu->key_buf = classic_key_code(cpu->keys_latched, cpu->keys_latched_count);
  cpu->key_down = cpu->keys_latched_count != 0;
  cpu->latch_countdown = -1;
}

void classic_key_event(classic_state_t* cpu, int code, bool pressed) {
  if (code < 0 || code >= CLASSIC_NO_KEY) return;
  bool due = cpu->latch_countdown >= 0;
  const uint16_t* from = due ? cpu->keys_pending : cpu->keys_latched;
  int from_count = due ? cpu->keys_pending_count : cpu->keys_latched_count;
  uint16_t next[CLASSIC_KEY_LIST] = {};
  int count = 0;
  for (int i = 0; i < from_count && count < CLASSIC_KEY_LIST; i++)
    if (from[i] != code) next[count++] = from[i];
  if (pressed && count < CLASSIC_KEY_LIST) next[count++] = (uint16_t)code;
  memcpy(cpu->keys_pending, next, sizeof next);
  cpu->keys_pending_count = count;
  cpu->latch_countdown = 0;
}

void classic_switch_event(classic_state_t* cpu, int n, int value) {
  if (n < 0 || n >= CLASSIC_EXT_FLAGS) return;
  uint8_t v = value != 0;
  if (n != CLASSIC_EXT_POWER) {
    cpu->ext_flag[n] = v;
    return;
  }
  if (cpu->ext_flag[n] == v) return;
  cpu->ext_flag[n] = v;
  if (v) {
    classic_display_blank(cpu);
  } else {
    classic_reset(cpu);
    classic_clear_memory(cpu);
  }
}

// After a state load: scan all digits at once so that the display is shown
// without waiting for the next instructions.
void classic_rescan(classic_state_t* cpu) {
  if (cpu->ext_flag[CLASSIC_EXT_POWER]) {
    classic_display_blank(cpu);
    return;
  }
  int digit = cpu->scan_digit, word = cpu->scan_word;
  cpu->scan_digit = cpu->scan_start;
  cpu->scan_word = 0;
  for (int i = cpu->scan_end; i <= cpu->scan_start; i++) classic_scan_digit(cpu, classic_char_gen(cpu->sim));
  cpu->scan_digit = digit;
  cpu->scan_word = word;
}

// The rare per-instruction duties: the instruction hook and the trace bits
// of the debug flags.
void classic_instruction_start(sim_t* sim, unsigned address, int opcode) {
  if (sim->instruction_hook) sim->instruction_hook->begin(sim, sim->instruction_hook_data, true, 0, address, (uint16_t)opcode);
  if (sim->debug_flags & 4) {
    if (opcode == 0320) sim->debug_flags |= 1;
    if (opcode == 0024) sim->debug_flags &= ~1;
  }
  if (sim->debug_flags & 1) classic_print_state(sim);
}

// What the processor reads before each instruction: the key latch, the key
// and external flags forced into status bits, the HP-65 program memory.
inline void classic_read_inputs(classic_state_t* cpu) {
  if (cpu->latch_countdown >= 0 && --cpu->latch_countdown <= 0) classic_latch_keys(cpu);
  if (cpu->key_down) cpu->s[0] = 1;
  if (cpu->ext_flag[0]) cpu->s[3] = 1;
  if (cpu->ext_flag[1]) cpu->s[11] = 1;
  if (cpu->hp65) hp65_before_instruction(cpu);
}

// One instruction at address (the current code address) of a powered
// processor, without the per-instruction duties of the debugger.
inline void classic_step(sim_t* sim, classic_state_t* cpu, unsigned address) {
  cpu->inst_address = (uint16_t)address;
  int opcode = cpu->rom_words[address] & (CLASSIC_OPCODES - 1);

  cpu->prev_carry = cpu->carry;
  cpu->carry = 0;
  // A delayed select of the previous instruction takes effect after this one.
  uint8_t del_rom_flag = cpu->del_rom_flag, del_rom = cpu->del_rom;
  uint8_t del_group_flag = cpu->del_group_flag, del_group = cpu->del_group;
  cpu->del_rom_flag = cpu->del_group_flag = 0;

  classic_read_inputs(cpu);

  cpu->pc++;
  cpu->op_table[opcode](cpu, opcode);
  sim->cycle_count++;

  if (del_group_flag) cpu->group = del_group;
  if (del_rom_flag) cpu->rom = del_rom;
}

}  // namespace

bool classic_execute(sim_t* sim) {
  classic_state_t* cpu = classic_state_of(sim);
  if (!cpu || cpu->ext_flag[CLASSIC_EXT_POWER]) return false;
  unsigned address = classic_address(cpu);
  cpu->inst_address = (uint16_t)address;
  if (sim->instruction_hook || (sim->debug_flags & 5))
    classic_instruction_start(sim, address, cpu->rom_words[address] & (CLASSIC_OPCODES - 1));
  classic_step(sim, cpu, address);
  if (sim->instruction_hook)
    sim->instruction_hook->end(sim, sim->instruction_hook_data, classic_address(cpu));
  classic_scan_digit(cpu, classic_char_gen(sim));
  return true;
}

// A burst: the instructions as classic_execute runs them while no hook or
// trace bit asks for the per-instruction duties. The fast burst keeps the
// registers in locals; the HP-65 memory and a pending key latch take the
// step function instead (a latch is due before the next instruction only).
namespace {

int64_t classic_step_burst(sim_t* sim, classic_state_t* cpu, int64_t n, const uint8_t* stop_map) {
  const uint64_t* cg = classic_char_gen(sim);
  uint64_t* words = sim->display_words;
  int digit = cpu->scan_digit, word = cpu->scan_word;
  int64_t i = 0;
  for (; i < n; i++) {
    unsigned address = classic_address(cpu);
    if (stop_map_marked(stop_map, address)) break;
    classic_step(sim, cpu, address);
    classic_scan_at(cpu, cg, words, &digit, &word);
  }
  cpu->scan_digit = digit;
  cpu->scan_word = word;
  return i;
}

}  // namespace

int64_t classic_run_burst(sim_t* sim, int64_t n, const uint8_t* stop_map) {
  classic_state_t* cpu = classic_state_of(sim);
  if (!cpu || cpu->ext_flag[CLASSIC_EXT_POWER] || sim->instruction_hook || (sim->debug_flags & 5)) return 0;
  bool scan_in_range = cpu->scan_end >= 0 && cpu->scan_start < DIGIT_REG_DIGITS &&
                       cpu->scan_digit >= cpu->scan_end && cpu->scan_digit <= cpu->scan_start && cpu->scan_word >= 0;
  if (cpu->hp65 || !scan_in_range) return classic_step_burst(sim, cpu, n, stop_map);
  int64_t done = 0;
  while (done < n && cpu->latch_countdown >= 0) {
    if (classic_step_burst(sim, cpu, 1, stop_map) == 0) return done;
    done++;
  }
  return done + classic_fast_burst(sim, cpu, n - done, stop_map);
}

int classic_event(sim_t*, chip_t* chip, int event, int arg1, int arg2, void*) {
  classic_state_t* cpu = (classic_state_t*)chip->data;
  switch (event) {
    case EVENT_RESET: classic_reset(cpu); break;
    case EVENT_CLEAR_MEMORY: classic_clear_memory(cpu); break;
    case EVENT_RESTORE_COMPLETED: classic_rescan(cpu); break;
    case EVENT_KEY: classic_key_event(cpu, arg1, arg2 != 0); break;
    case EVENT_SET_FLAG: classic_switch_event(cpu, arg1, arg2); break;
    default: break;
  }
  return 0;
}

classic_state_t* classic_state_of(sim_t* sim) {
  chip_t* chip = sim->first_chip;
  if (chip && chip->descriptor->kind == CHIP_KIND_CLASSIC_CPU) return (classic_state_t*)chip->data;
  chip = chip_lookup_kind(sim, CHIP_KIND_CLASSIC_CPU);
  return chip ? (classic_state_t*)chip->data : nullptr;
}

void classic_note_call(classic_state_t* cpu) {
  sim_mark_instruction(cpu->sim, INSTR_KIND_CALL);
}

void classic_note_return(classic_state_t* cpu) {
  sim_mark_instruction(cpu->sim, INSTR_KIND_RETURN);
}

void classic_reset(classic_state_t* cpu) {
  cpu->sim->cycle_count = 0;
  cpu->pc = 0;
  cpu->rom = 0;
  cpu->group = 0;
  cpu->del_rom_flag = cpu->del_rom = 0;
  cpu->del_group_flag = cpu->del_group = 0;
  for (uint8_t* r : {cpu->a, cpu->b, cpu->c, cpu->d, cpu->e, cpu->f, cpu->m}) memset(r, 0, sizeof(digit_reg_t));
  memset(cpu->s, 0, sizeof cpu->s);
  cpu->p = 0;
  cpu->display_enable = 0;
  cpu->scan_word = 0;
  cpu->scan_digit = cpu->scan_start;
  cpu->key_down = 0;
  cpu->key_buf = CLASSIC_NO_KEY;
  cpu->keys_latched_count = 0;
  cpu->keys_pending_count = 0;
  cpu->latch_countdown = -1;
  if (cpu->hp65) hp65_reset(cpu);
}

int classic_key_code(const uint16_t* keys, int count) {
  int r0 = -1;
  for (int i = 0; i < count; i++)
    if ((keys[i] & 7) > r0) r0 = keys[i] & 7;
  if (r0 < 0) return CLASSIC_NO_KEY;
  // Rows and columns joined through the held keys, as the key matrix
  // connects them: bit r of rows, bit c of columns.
  unsigned rows = 1u << r0;
  uint64_t columns = 0;
  for (bool changed = true; changed;) {
    changed = false;
    for (int i = 0; i < count; i++) {
      unsigned row = keys[i] & 7, column = keys[i] >> 3;
      uint64_t cbit = 1ull << (column & 63);
      if (rows & (1u << row)) {
        if (!(columns & cbit)) columns |= cbit, changed = true;
      } else if (columns & cbit) {
        rows |= 1u << row;
        changed = true;
      }
    }
  }
  unsigned or_columns = 0;
  for (int c = 0; c < 64; c++)
    if (columns & (1ull << c)) or_columns |= (unsigned)c;
  return r0 + 8 * (int)or_columns;
}

void classic_display_blank(classic_state_t* cpu) {
  sim_t* sim = cpu->sim;
  cpu->shown_valid = false;
  for (int i = 0; i < CLASSIC_DISPLAY_WORDS; i++) sim->display_words[i] = 0;
  sim->display_word_count = CLASSIC_DISPLAY_WORDS;
  sim_send_display(sim);
}

void classic_scan_end(classic_state_t* cpu) {
  sim_t* sim = cpu->sim;
  cpu->shown_valid = false;
  for (int k = cpu->scan_word; k < CLASSIC_DISPLAY_WORDS; k++) sim->display_words[k] = 0;
  sim->display_word_count = CLASSIC_DISPLAY_WORDS;
  sim_send_display(sim);
  cpu->scan_word = 0;
  cpu->scan_digit = cpu->scan_start;
}
