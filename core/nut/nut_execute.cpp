// The Nut execution step: one instruction word per step.
#include <cstdio>
#include <cstring>

#include "core/chips/chip.h"
#include "core/nut/coconut_lcd.h"
#include "core/nut/nut_beep.h"
#include "core/nut/nut_burst_window.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/nut_display.h"
#include "core/nut/nut_ops.h"
#include "core/nut/nut_trace_call.h"
#include "core/nut/phineas_clock.h"
#include "core/nut/voyager_lcd.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

enum { NUT_SECOND_IDLE_QUIET = 2400 };

static inline void nut_note_idle(sim_t* sim, nut_cpu_t* cpu) {
  int page = cpu->pc >> 12;
  if ((int32_t)cpu->pc == sim->idle_address && cpu->active_bank[page] == sim->idle_bank)
    sim->idle_seen_at = (int64_t)sim->cycle_count;
  if ((int32_t)cpu->pc == sim->idle_address2 && cpu->active_bank[page] == 0)
    sim->quiet_until = sim->cycle_count + NUT_SECOND_IDLE_QUIET;
}

static void nut_long_second(sim_t* sim, nut_cpu_t* cpu, int word) {
  cpu->pc++;
  cpu->inst_state = NUT_INST_NORMAL;
  if ((word & 1) != cpu->prev_carry) return;
  uint16_t target = (uint16_t)(((word >> 2) & 0xff) << 8 | ((cpu->first_word >> 2) & 0xff));
  if (word & 2) {
    cpu->pc = target;
    return;
  }
  sim_mark_instruction(sim, INSTR_KIND_CALL);
  nut_stack_push(cpu, cpu->pc);
  cpu->pc = target;
  if (nut_fetch(cpu, target) == 0) cpu->xq_nop_return = 1;
}

// The operand of a ROM fetch or load-immediate into C digits 2..0.
static inline void nut_operand_word(nut_cpu_t* cpu, int word) {
  cpu->c[2] = (uint8_t)((word >> 8) & 3);
  cpu->c[1] = (uint8_t)((word >> 4) & 15);
  cpu->c[0] = (uint8_t)(word & 15);
  cpu->inst_state = NUT_INST_NORMAL;
}

static void nut_peripheral_word(sim_t* sim, nut_cpu_t* cpu, int word) {
  cpu->pc++;
  nut_pf_instr_fn handler = cpu->pf_instr[cpu->selpf & (NUT_PF_NUMBERS - 1)];
  bool result = handler ? handler(sim, word) : false;
  if ((word & 0x3f) == 3) cpu->carry = result;
  if (word & 1) cpu->inst_state = NUT_INST_NORMAL;
}

// What the chips after the processor need of each step: the cycle event of
// the chips that take it, or (when the display chip is the only one) its
// refresh countdown, done here, or nothing (no chip takes step events). An
// HP-41 has no keyboard debounce steps.
enum step_bus_t { BUS_EVENTS, BUS_QUIET, BUS_COCONUT, BUS_VOYAGER };

// The clock counts its steps directly, and the printer, the card reader and
// the HEPAX do nothing on a step; every other chip with an event handler
// takes the cycle event.
static bool nut_steps_through_event(const nut_cpu_t* cpu, const chip_t* chip) {
  return chip != cpu->clock_chip && chip != cpu->printer_chip && chip != cpu->card_reader_chip &&
         chip != cpu->hepax_chip && chip->descriptor && chip->descriptor->event;
}

static void nut_gather_step_chips(sim_t* sim, nut_cpu_t* cpu) {
  cpu->step_list_changes = sim->chip_list_changes;
  cpu->step_chip_count = 0;
  cpu->step_list_valid = true;
  cpu->select_listeners = false;
  for (chip_t* chip = sim->first_chip->next; chip; chip = chip->next) {
    if (chip != cpu->lcd_chip && chip->descriptor && chip->descriptor->event) cpu->select_listeners = true;
    if (!nut_steps_through_event(cpu, chip)) continue;
    if (cpu->step_chip_count == NUT_STEP_CHIPS) {
      cpu->step_list_valid = false;
      return;
    }
    cpu->step_chips[cpu->step_chip_count++] = chip;
  }
}

// Event 6 to every chip. The processor is the first chip (its state was found
// there); its own share is done here without a call through its descriptor,
// and so is the clock's, which only counts steps.
static inline void nut_step_event(sim_t* sim, nut_cpu_t* cpu) {
  if (!cpu->is_hp41 && cpu->kb_state == NUT_KB_DEBOUNCE) nut_kb_debounce_step(sim, cpu);
  if (cpu->step_list_changes != sim->chip_list_changes) nut_gather_step_chips(sim, cpu);
  if (cpu->counting_clock) phineas_count_step(cpu->counting_clock);
  if (cpu->step_list_valid) {
    for (int i = 0; i < cpu->step_chip_count; i++) {
      chip_t* chip = cpu->step_chips[i];
      chip->descriptor->event(sim, chip, EVENT_CYCLE, 0, 0, nullptr);
    }
    return;
  }
  for (chip_t* chip = sim->first_chip->next; chip; chip = chip->next)
    if (nut_steps_through_event(cpu, chip)) chip->descriptor->event(sim, chip, EVENT_CYCLE, 0, 0, nullptr);
}

// One step of an awake processor after the chips' share; watched: the
// instruction hook and the trace bit may be set. False when a pause step
// ended asleep.
template <bool Watched>
static inline bool nut_step_awake(sim_t* sim, nut_cpu_t* cpu) {
  if (cpu->inst_state == NUT_INST_NORMAL) nut_note_idle(sim, cpu);

  if (cpu->ce_pause_cycles) {
    cpu->ce_pause_cycles--;
    sim->cycle_count++;
    return cpu->awake;
  }

  if (cpu->fo_last_change && sim->cycle_count - cpu->fo_last_change > NUT_TONE_EXPIRY) nut_tone_expire(cpu);

  cpu->inst_addr = cpu->inst_state == NUT_INST_CXISA ? cpu->cxisa_addr : cpu->pc;
  int word = nut_fetch(cpu, cpu->inst_addr);

  if (Watched) {
    if (sim->instruction_hook)
      sim->instruction_hook->begin(sim, sim->instruction_hook_data, cpu->inst_state == NUT_INST_NORMAL,
                                   cpu->active_bank[cpu->inst_addr >> 12], cpu->inst_addr, (uint16_t)word);
    if (sim->debug_flags & 1) nut_print_state(sim);
  }

  cpu->prev_carry = cpu->carry;
  cpu->carry = 0;

  switch (cpu->inst_state) {
    case NUT_INST_NORMAL:
      cpu->pc++;
      if (cpu->xq_nop_return) {
        cpu->xq_nop_return = 0;
        if (word == 0) {
          nut_return(sim, cpu);
          break;
        }
      }
      cpu->op_table[word & (NUT_OPCODES - 1)](sim, cpu, word);
      break;
    case NUT_INST_LONG_SECOND: nut_long_second(sim, cpu, word); break;
    case NUT_INST_LDI:
      cpu->pc++;
      [[fallthrough]];
    case NUT_INST_CXISA: nut_operand_word(cpu, word); break;
    case NUT_INST_PERIPHERAL: nut_peripheral_word(sim, cpu, word); break;
    default:
      diag_trace("nut: bad inst_state %d!\n", cpu->inst_state);
      cpu->inst_state = NUT_INST_NORMAL;
      break;
  }

  sim->cycle_count++;
  if (Watched && sim->instruction_hook && cpu->inst_state == NUT_INST_NORMAL)
    sim->instruction_hook->end(sim, sim->instruction_hook_data, cpu->pc);
  return true;
}

bool nut_execute_cycle(sim_t* sim) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu) return false;
  nut_step_event(sim, cpu);
  if (!cpu->awake) {
    if (sim->instruction_hook) sim->instruction_hook->asleep(sim, sim->instruction_hook_data);
    return false;
  }
  return nut_step_awake<true>(sim, cpu);
}

// A word no window holds (at an idle address, or in a page with a
// breakpoint): read directly, and an idle address noted when the step is an
// instruction word.
static rom_word_t nut_word_outside(sim_t* sim, nut_cpu_t* cpu, uint16_t pc, bool instruction) {
  if (instruction) nut_note_idle(sim, cpu);
  return nut_fetch(cpu, pc);
}

// Steps while the processor is awake; a sleeping step goes through slot 4.
// Instruction words, the second words of long transfers and load-immediate
// operands take the short way; the first word at the target of a call whose
// target word is 0 goes through the step body, which returns there. The kind
// of the next step is looked at again only after an operation that reaches
// beyond the registers (and, with chips that take step events, after every
// step), and the page's words are found again after an operation or step
// that may reach the bus.
// Traced: the instruction trace listens (and nothing else does): it is
// called before every instruction word as the step path calls it, and the
// step body runs watched.
template <step_bus_t Bus, bool Clock, bool Idle, bool Traced>
static int64_t nut_burst(sim_t* sim, nut_cpu_t* cpu, int64_t n, const uint8_t* stop_map, chip_t* lcd) {
  // The display chip's countdown is kept here and written back before
  // anything that may look at it or change it: an operation that reaches the
  // bus, a step through the step body, a refresh and the end of the burst.
  int32_t* lcd_count = Bus == BUS_COCONUT   ? &((coconut_lcd_t*)lcd->data)->count
                       : Bus == BUS_VOYAGER ? &((voyager_lcd_t*)lcd->data)->count
                                            : nullptr;
  constexpr bool Counted = Bus == BUS_COCONUT || Bus == BUS_VOYAGER;
  int32_t count = Counted ? *lcd_count : 0;
  phineas_t* const clock = Clock ? cpu->counting_clock : nullptr;
  nut_window_t w{0, 0, nullptr};
  nut_stop_pages_t stops;
  // Steps still to run; the steps run are n - left.
  int64_t left = n;
  if (!cpu->awake) return 0;
  uint8_t mode = nut_burst_mode(cpu);
  while (left > 0) {
    uint16_t pc = cpu->pc;
    uint16_t off = (uint16_t)(pc - w.lo);
    // Outside the window: with breakpoints the breakpoint test, then (for a
    // step that fetches from it) the window around pc, up to the nearest
    // marked addresses. A word that no window holds goes, untraced, through
    // the step body, so that the fetches below need no test of their own.
    if (off >= w.len) [[unlikely]] {
      const uint8_t* marks = nut_page_marks(stop_map, &stops, pc);
      if (stop_map_marked(marks, pc)) break;
      if (mode != NUT_BURST_SLOW) {
        w = nut_window_at<Idle>(sim, cpu, pc, marks);
        off = (uint16_t)(pc - w.lo);
        if (!Traced && off >= w.len) mode = NUT_BURST_SLOW;
      }
    }
    left--;
    if (Bus == BUS_COCONUT) {
      if (Clock) phineas_count_step(clock);
      if (count > 0) {
        count--;
      } else {
        *lcd_count = count;
        coconut_lcd_refresh(sim, lcd);
        count = *lcd_count;
      }
    } else if (Bus == BUS_VOYAGER) {
      if (cpu->kb_state == NUT_KB_DEBOUNCE) nut_kb_debounce_step(sim, cpu);
      if (Clock) phineas_count_step(clock);
      if (count > 0) {
        count--;
      } else {
        *lcd_count = count;
        voyager_lcd_refresh(sim, lcd);
        count = *lcd_count;
      }
    } else if (Bus == BUS_QUIET) {
      if (!cpu->is_hp41 && cpu->kb_state == NUT_KB_DEBOUNCE) nut_kb_debounce_step(sim, cpu);
      if (Clock) phineas_count_step(clock);
    } else {
      nut_step_event(sim, cpu);
      if (!cpu->awake) return n - left;
      if (cpu->step_chip_count || !cpu->step_list_valid) {
        w.len = 0;
        mode = Traced ? nut_burst_mode(cpu) : (uint8_t)NUT_BURST_SLOW;
        pc = cpu->pc;
        off = (uint16_t)(pc - w.lo);
      }
    }
    if (mode == NUT_INST_NORMAL) {
      cpu->inst_addr = pc;
      if (Traced && sim->trace_hook) nut_trace_call(sim, cpu, pc);
      const int word = !Traced || off < w.len ? w.at[off] : nut_word_outside(sim, cpu, pc, true);
      const uint8_t prev_carry = cpu->carry;
      cpu->prev_carry = prev_carry;
      cpu->carry = 0;
      const uint8_t reach = cpu->op_reach[word];
      if (reach == NUT_REACH_REGISTERS) {
        cpu->pc = (uint16_t)(pc + 1);
        cpu->op_table[word](sim, cpu, word);
        sim->cycle_count++;
        continue;
      }
      if (reach == NUT_REACH_SHORT_JUMP) {
        cpu->pc = nut_short_jump((uint16_t)(pc + 1), word, prev_carry);
        sim->cycle_count++;
        continue;
      }
      cpu->pc = (uint16_t)(pc + 1);
      if (reach == NUT_REACH_RAM) {
        // Only a chip's handler, hook or event can reach beyond the registers.
        if (Counted) *lcd_count = count;
        cpu->bus_touched = false;
        cpu->op_table[word](sim, cpu, word);
        sim->cycle_count++;
        if (!cpu->bus_touched) continue;
        if (Counted) count = *lcd_count;
        w = nut_window_recheck(cpu, w);
        if (!cpu->awake) return n - left;
        mode = nut_burst_mode(cpu);
      } else if (reach == NUT_REACH_BUS) {
        if (Counted) *lcd_count = count;
        cpu->op_table[word](sim, cpu, word);
        sim->cycle_count++;
        if (Counted) count = *lcd_count;
        w = nut_window_recheck(cpu, w);
        if (!cpu->awake) return n - left;
        mode = nut_burst_mode(cpu);
      } else if (reach == NUT_REACH_NEXT_WORD) {
        // No pause, tone or call to a 0 word was pending, and the operation
        // starts none.
        cpu->op_table[word](sim, cpu, word);
        sim->cycle_count++;
        mode = cpu->inst_state;
      } else {
        cpu->op_table[word](sim, cpu, word);
        sim->cycle_count++;
        mode = nut_burst_mode(cpu);
      }
    } else if (mode == NUT_INST_LONG_SECOND || mode == NUT_INST_LDI) {
      cpu->inst_addr = pc;
      const int word = !Traced || off < w.len ? w.at[off] : nut_word_outside(sim, cpu, pc, false);
      cpu->prev_carry = cpu->carry;
      cpu->carry = 0;
      if (mode == NUT_INST_LDI) {
        cpu->pc = (uint16_t)(pc + 1);
        nut_operand_word(cpu, word);
        mode = NUT_INST_NORMAL;
      } else {
        nut_long_second(sim, cpu, word);
        mode = cpu->xq_nop_return ? (uint8_t)NUT_BURST_SLOW : (uint8_t)NUT_INST_NORMAL;
      }
      sim->cycle_count++;
    } else {
      if (Counted) *lcd_count = count;
      nut_step_awake<Traced>(sim, cpu);
      if (Counted) count = *lcd_count;
      w.len = 0;
      if (!cpu->awake) return n - left;
      mode = nut_burst_mode(cpu);
    }
  }
  if (Counted) *lcd_count = count;
  return n - left;
}

// A traced burst always looks for the idle addresses (which bound nothing
// when there are none): one variant fewer of a path that writes a line per
// word.
template <step_bus_t Bus, bool Clock>
static int64_t nut_burst_idle(sim_t* sim, nut_cpu_t* cpu, int64_t n, const uint8_t* stop_map, chip_t* lcd,
                              bool traced) {
  if (traced) return nut_burst<Bus, Clock, true, true>(sim, cpu, n, stop_map, lcd);
  if (sim->idle_address >= 0 || sim->idle_address2 >= 0)
    return nut_burst<Bus, Clock, true, false>(sim, cpu, n, stop_map, lcd);
  return nut_burst<Bus, Clock, false, false>(sim, cpu, n, stop_map, lcd);
}

// The variants of a burst on one bus: with or without a counting clock, an
// idle address to note and the trace. Breakpoints need no variant of their
// own: they only bound the window, which is found again only when the
// program counter leaves it, so an unhit breakpoint costs nothing per word.
template <step_bus_t Bus>
static int64_t nut_burst_on(sim_t* sim, nut_cpu_t* cpu, int64_t n, const uint8_t* stop_map, chip_t* lcd,
                            bool traced) {
  const bool clock = Bus != BUS_EVENTS && cpu->counting_clock;
  return clock ? nut_burst_idle<Bus, true>(sim, cpu, n, stop_map, lcd, traced)
               : nut_burst_idle<Bus, false>(sim, cpu, n, stop_map, lcd, traced);
}

// A burst: the steps as slot 4 runs them while no trace bit is set and the
// instruction hook, if any, serves only the instruction trace.
// The bus is looked at once: a burst changes no chip list, and the clock's
// counting does not change within one. When the display chip is the only
// chip that takes step events, its refresh is counted down here (a Coconut
// LCD on an HP-41, a Voyager LCD on any other Nut); when there is none, only
// the processor's own share is left.
int64_t nut_step_burst(sim_t* sim, int64_t n, const uint8_t* stop_map) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || (sim->debug_flags & 1)) return 0;
  const bool traced = sim->instruction_hook != nullptr;
  if (traced && (sim->recorder || !sim->trace_hook)) return 0;
  if (cpu->step_list_changes != sim->chip_list_changes) nut_gather_step_chips(sim, cpu);
  if (cpu->step_list_valid && cpu->step_chip_count == 0)
    return nut_burst_on<BUS_QUIET>(sim, cpu, n, stop_map, nullptr, traced);
  chip_t* only = cpu->step_list_valid && cpu->step_chip_count == 1 ? cpu->step_chips[0] : nullptr;
  if (only && only == cpu->lcd_chip) {
    if (cpu->is_hp41 && only->descriptor->kind == CHIP_KIND_COCONUT_LCD)
      return nut_burst_on<BUS_COCONUT>(sim, cpu, n, stop_map, only, traced);
    if (!cpu->is_hp41 && only->descriptor->kind == CHIP_KIND_VOYAGER_LCD)
      return nut_burst_on<BUS_VOYAGER>(sim, cpu, n, stop_map, only, traced);
  }
  return nut_burst_on<BUS_EVENTS>(sim, cpu, n, stop_map, nullptr, traced);
}

// The fast burst by default; the burst through the step code runs what the
// fast one does not take (and every burst when the tests select it).
static bool nut_fast_selected = true;

void nut_select_fast_burst(bool on) { nut_fast_selected = on; }

// The fast burst where it takes the simulator, else the burst through the
// step code.
int64_t nut_run_burst(sim_t* sim, int64_t n, const uint8_t* stop_map) {
  if (nut_fast_selected) {
    // The chips that take step events, gathered when the list changed (the
    // fast burst takes only a list that is up to date).
    nut_cpu_t* cpu = nut_cpu_of_sim(sim);
    if (cpu && cpu->step_list_changes != sim->chip_list_changes) nut_gather_step_chips(sim, cpu);
    const int64_t done = nut_fast_burst(sim, n, stop_map);
    if (done >= 0) return done;
  }
  return nut_step_burst(sim, n, stop_map);
}

// A word stream that never leaves peripheral mode (a ROM of even words after a
// select-peripheral instruction) would otherwise hold the caller for ever:
// one instruction ends at the latest after one pass through the address space.
bool nut_execute_instruction(sim_t* sim) {
  for (int steps = 0; steps <= NUT_ROM_SPACE; steps++) {
    if (!nut_execute_cycle(sim)) return true;
    nut_cpu_t* cpu = nut_cpu_of_sim(sim);
    if (cpu->inst_state == NUT_INST_NORMAL) return true;
  }
  return true;
}
