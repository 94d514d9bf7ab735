// The HP-75's run loop: one slot-4 call per emulated instruction, batches
// of 500 instructions with a service step between them, one instruction per
// call while a debugging aid watches, sleep, power-on and reset.
#include "core/capricorn/hp75_run.h"

#include <cstring>

#include "core/capricorn/capricorn_disasm.h"
#include "core/capricorn/hp75_clock.h"
#include "core/capricorn/hp75_display_poll.h"
#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/hp75_watch.h"
#include "core/sim/processor_ops.h"
#include "core/sim/sim.h"

namespace {

enum : uint16_t { VECTOR_KEYBOARD = 4, VECTOR_HPIL = 6, VECTOR_TIMER = 8 };
enum : uint16_t { RAM_KEY_BUSY = 0x8284, RAM_KEY_CHAR = 0x835F };

// Handles the return code of one instruction; true when the batch goes on.
bool after_instruction(hp75_machine_t* m, int code) {
  switch (code) {
    case CAP_CONTINUE: return !hp75_hpil_in_flight(m);
    case CAP_LIGHT_SLEEP: m->light_sleep = 1; return false;
    case CAP_DEEP_SLEEP: m->deep_sleep = 1; return false;
    case CAP_NOP1: hp75_set_pc(m, (uint16_t)(hp75_pc(m) + 1)); return false;
    default: return false;
  }
}

void update_awake(hp75_machine_t* m) { m->awake = !m->deep_sleep && !m->light_sleep; }

bool debugging(const sim_t* sim, const hp75_machine_t* m) {
  return m->slot5 || sim->instruction_hook || sim->run_to_flag || sim->breakpoint_count > 0 ||
         m->watch_count > 0 || m->register_watches;
}

void step_one(sim_t* sim, hp75_machine_t* m) {
  hp75_watch_report(sim, m, -1);
  uint16_t pc = hp75_pc(m);
  uint8_t op = hp75_byte(m, pc);
  uint8_t before[HP75_REGISTERS];
  if (m->register_watches) memcpy(before, m->r, sizeof before);
  // With no debugger record the hook serves only the trace, which is then
  // called directly (its begin call is all the hook would do).
  const sim_instruction_hook_t* hook = sim->recorder ? sim->instruction_hook : nullptr;
  if (hook)
    hook->begin(sim, sim->instruction_hook_data, true, 0, pc, op);
  else if (sim->trace_hook)
    sim->trace_hook(sim, sim->trace_hook_data);
  if (m->step_countdown > 0) m->step_countdown--;
  if (!after_instruction(m, capricorn_execute(m, 1))) m->step_countdown = 0;
  hp75_beeper_check(m);
  hp75_watch_report(sim, m, pc);
  if (m->register_watches) hp75_register_watch_report(sim, m, before, pc);
  if (hook) {
    sim_mark_instruction(sim, (op == 0306 || op == 0316) ? INSTR_KIND_CALL
                              : op == 0236                ? INSTR_KIND_RETURN
                                                          : INSTR_KIND_PLAIN);
    hook->end(sim, sim->instruction_hook_data, hp75_pc(m));
  }
  update_awake(m);
}

void hpil_check(hp75_machine_t* m, bool* taken) {
  if (m->interrupts && hp75_hpil_interrupt(m)) {
    capricorn_interrupt(m, VECTOR_HPIL);
    *taken = true;
  }
}

void fifo_pop(hp75_machine_t* m) { m->fifo_head = (m->fifo_head + 1) % HP75_KEY_FIFO; }

// The Diagnostic ROM reads typed characters as key numbers.
int diagnostic_key_number(uint32_t c) {
  switch (c) {
    case ' ': return 7;
    case 8: return 39;
    case '\r': return 23;
    default: return 0;
  }
}

void service_key(hp75_machine_t* m, bool* taken) {
  uint32_t entry = m->fifo[m->fifo_head % HP75_KEY_FIFO];
  uint8_t& status = hp75_io(m, 0x02);
  if (entry & HP75_KEY_MATRIX) {
    if (status & 0x20) return hpil_check(m, taken);
    if (!m->diagnostic_rom) {
      if (!m->interrupts) return;
      if (!(status & 0x02)) return hpil_check(m, taken);
    }
    m->key = (entry & 0x7F) * 2 + 1;
    fifo_pop(m);
    status = (uint8_t)((status & ~0x2C) | 0x20 | ((entry & HP75_KEY_SHIFT) ? 0 : 4) | ((entry & HP75_KEY_CTL) ? 0 : 8));
    if (m->interrupts && (status & 0x02)) capricorn_interrupt(m, VECTOR_KEYBOARD);
    *taken = true;
    return;
  }
  if (m->diagnostic_rom) {
    fifo_pop(m);
    int number = diagnostic_key_number(entry);
    if (number) {
      m->key = (uint32_t)number * 2 + 1;
      status |= 0x2C;
    }
    *taken = true;
    return;
  }
  if (!m->interrupts) return;
  uint8_t& busy = m->ram[RAM_KEY_BUSY - 0x8000];
  if (entry != 128 && (busy & 1)) return hpil_check(m, taken);
  busy |= 1;
  m->ram[RAM_KEY_CHAR - 0x8000] = (uint8_t)entry;
  fifo_pop(m);
  if (entry == 0) return hpil_check(m, taken);
  *taken = true;
}

}  // namespace

bool hp75_fifo_empty(const hp75_machine_t* m) { return m->fifo_head == m->fifo_tail; }

void hp75_fifo_clear(hp75_machine_t* m) { m->fifo_head = m->fifo_tail = 0; }

bool hp75_fifo_push(hp75_machine_t* m, uint32_t value) {
  uint32_t next = (m->fifo_tail + 1) % HP75_KEY_FIFO;
  if (next == m->fifo_head % HP75_KEY_FIFO) return false;
  m->fifo[m->fifo_tail % HP75_KEY_FIFO] = value;
  m->fifo_tail = next;
  return true;
}

bool hp75_service(hp75_machine_t* m, double x) {
  if (m->deep_sleep || !m->system_rom) return false;
  hp75_advance_timer(m, x);
  bool taken = false;
  if (m->comparator < m->timer && m->interrupts && (m->comparator_status & 2)) {
    capricorn_interrupt(m, VECTOR_TIMER);
    taken = true;
  } else if (hp75_fifo_empty(m)) {
    hpil_check(m, &taken);
  } else {
    service_key(m, &taken);
  }
  bool run = taken || !m->light_sleep;
  if (run) m->light_sleep = 0;
  return run;
}

int hp75_run_batch(hp75_machine_t* m, int n) {
  uint64_t start = m->instructions;
  while ((int64_t)(m->instructions - start) < n) {
    int code = capricorn_execute(m, n - (int)(m->instructions - start));
    if (!after_instruction(m, code)) break;
  }
  return (int)(m->instructions - start);
}

void hp75_power_on(hp75_machine_t* m) {
  uint8_t io[256];
  memcpy(io, &hp75_io(m, 0), sizeof io);
  hp75_hpil_reset(m);
  hp75_default_window(m);
  capricorn_cpu_reset(m);
  memcpy(&hp75_io(m, 0), io, sizeof io);
  m->comparator_status = hp75_io(m, 0x80);
  hp75_io(m, 0x02) &= (uint8_t)~0x10;
  hp75_io(m, 0x82) = (uint8_t)((hp75_io(m, 0x82) & 0x9F) | 0x20);
  m->deep_sleep = m->light_sleep = 0;
  update_awake(m);
}

void hp75_reset(hp75_machine_t* m) {
  if (!m->up) return;
  hp75_beeper_stop(m);
  memset(m->ram, 0x20, sizeof m->ram);
  hp75_hpil_reset(m);
  hp75_default_window(m);
  capricorn_cpu_reset(m);
  hp75_fifo_clear(m);
  m->deep_sleep = m->light_sleep = 0;
  m->comparator_status = m->timer_low = m->comparator_low = 0;
  hp75_set_clock_from_host(m);
  m->clock_prompt_armed = true;
  m->poll_countdown = 0;
  m->step_countdown = 0;
  m->batch_countdown = 0;
  update_awake(m);
}

void hp75_key_event(hp75_machine_t* m, int32_t code, bool pressed) {
  m->clock_prompt_armed = false;
  if (!pressed) return;
  if (code == 128 || code == 131) {
    m->shift_latched = !m->shift_latched;
    return;
  }
  if (code == 129) {
    m->ctl_latched = !m->ctl_latched;
    return;
  }
  if (code < 0 || code >= 128 || !m->up) return;
  if (m->deep_sleep) {
    if (code == 112) {
      hp75_power_on(m);
      m->poll_countdown = 0;
    }
    return;
  }
  uint32_t entry = HP75_KEY_MATRIX | (uint32_t)code;
  if (m->shift_latched || m->shift_held) entry |= HP75_KEY_SHIFT;
  if (m->ctl_latched || m->ctl_held) entry |= HP75_KEY_CTL;
  hp75_fifo_push(m, entry);
  m->shift_latched = m->ctl_latched = false;
  m->batch_countdown = 0;
}

bool capricorn_execute_cycle(sim_t* sim) {
  hp75_machine_t* m = capricorn_machine(sim);
  if (!m) return false;
  sim->cycle_count++;
  hp75_display_poll(sim, m);
  if (!m->up) return false;
  int old = m->batch_countdown;
  if (m->batch_countdown > 0) m->batch_countdown--;
  if (m->step_countdown > 0) {
    step_one(sim, m);
    return true;
  }
  if (old > 0) return false;
  m->batch_countdown = HP75_BATCH - 1;
  double x = m->host_timed ? 0 : (double)HP75_BATCH * m->seconds_per_instruction;
  if (m->deep_sleep) {
    hp75_advance_timer(m, x);
    m->awake = false;
    return false;
  }
  bool run = hp75_service(m, x);
  if (run) {
    if (debugging(sim, m)) {
      m->step_countdown = HP75_BATCH;
      step_one(sim, m);
      return true;
    }
    hp75_run_batch(m, HP75_BATCH);
  }
  hp75_beeper_check(m);
  update_awake(m);
  return run;
}

namespace {

// Whether the per-instruction step needs no more than the instruction and,
// when the trace is the only listener (no debugger record), its call before
// it: no slot-5 run, no watches or pending watch report, and no click train
// for the beeper check to end (a train started during a run of at most
// HP75_BATCH instructions cannot reach its end by count before the run
// ends, and a sleep ends the run).
bool plain_steps(const sim_t* sim, const hp75_machine_t* m) {
  return (!sim->instruction_hook || (!sim->recorder && sim->trace_hook)) && !m->slot5 && m->watch_count == 0 &&
         !m->register_watches && !m->watch_hit && !m->click_period;
}

inline int64_t least(int64_t a, int64_t b) { return a < b ? a : b; }

// Up to k slot-4 calls in per-instruction mode while plain_steps holds:
// one instruction each, the display poll only counting down; stops before a
// marked address. A traced run counts each call before the trace sees its
// instruction. Returns the calls made.
int64_t plain_step_calls(sim_t* sim, hp75_machine_t* m, int64_t k, const uint8_t* stop_map) {
  int ran = 0;
  const int32_t batch = m->batch_countdown;
  const int n = (int)least(k, m->step_countdown);
  int code;
  if (sim->trace_hook) {
    code = capricorn_execute_traced(m, sim, n, stop_map, sim->breakpoint_map_version, &ran);
  } else {
    code = capricorn_execute_marked(m, n, stop_map, sim->breakpoint_map_version, &ran);
    sim->cycle_count += (uint64_t)ran;
  }
  m->poll_countdown = m->poll_countdown > ran ? m->poll_countdown - ran : 0;
  // Each call counts the batch down before its instruction; a frame sent to
  // a link clears the count during the last one.
  if (m->batch_countdown == batch) m->batch_countdown = batch > ran ? batch - ran : 0;
  m->step_countdown -= ran;
  if (ran > 0 && !after_instruction(m, code)) m->step_countdown = 0;
  update_awake(m);
  return ran;
}

}  // namespace

int64_t capricorn_run_burst(sim_t* sim, int64_t n, const uint8_t* stop_map) {
  hp75_machine_t* m = capricorn_machine(sim);
  if (!m) return 0;
  int64_t i = 0;
  while (i < n && sim->run_flag) {
    if (stop_map_marked(stop_map, hp75_pc(m))) break;
    if (m->up && m->step_countdown == 0 && m->batch_countdown > 0 && m->poll_countdown > 0) {
      // Calls between batches: they only count down.
      int64_t k = least(n - i, least(m->batch_countdown, m->poll_countdown));
      sim->cycle_count += (uint64_t)k;
      m->batch_countdown -= (int32_t)k;
      m->poll_countdown -= (int32_t)k;
      i += k;
      continue;
    }
    if (m->up && m->step_countdown > 0 && plain_steps(sim, m)) {
      int64_t k = plain_step_calls(sim, m, n - i, stop_map);
      i += k;
      if (k > 0) continue;
      break;  // before a marked address
    }
    capricorn_execute_cycle(sim);
    i++;
  }
  return i;
}

bool capricorn_execute_instruction(sim_t* sim) {
  hp75_machine_t* m = capricorn_machine(sim);
  if (!m || !m->up) return false;
  capricorn_disasm_ctx_t ctx;
  capricorn_live_context(m, &ctx);
  capricorn_instr_t shown;
  uint16_t first = hp75_pc(m);
  capricorn_disassemble_machine(m, &ctx, first, &shown);
  m->slot5 = true;
  for (int round = 0; round < 3; round++) {
    bool ran = false;
    for (int i = 0; i < 1000 && !ran; i++) ran = capricorn_execute_cycle(sim);
    if (!ran || shown.kind == CAPRICORN_KIND_DATA) break;
    uint16_t pc = hp75_pc(m);
    if (pc == first || (uint16_t)(pc - first) >= shown.length) break;
  }
  m->slot5 = false;
  return true;
}
