// The Nut's CPU-state text: registers, status bits, stack and the
// instruction at the program counter.
#include "core/calcdef/rom_listing.h"
#include "core/debug/disasm_style.h"
#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"
#include "core/util/log_text.h"

// Logs the Nut's state: pointers, carry and status bits on one line, then the registers, the stack
// and the instruction at pc. The instruction comes from a listing when that has the line and is
// disassembled otherwise. A simulator without a Nut processor logs nothing.
void nut_print_state(sim_t* sim) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu) return;
  log_printf(sim, "cycle %5lld  ", (long long)sim->cycle_count);
  // The capital letter marks the selected pointer: q_sel 0 prints P and q, q_sel 1 prints p and Q.
  log_printf(sim, "%c=%x ", cpu->q_sel ? 'p' : 'P', cpu->p);
  log_printf(sim, "%c=%x ", cpu->q_sel ? 'Q' : 'q', cpu->q);
  log_printf(sim, "g=%x%x ", cpu->g[1], cpu->g[0]);
  log_printf(sim, "carry=%d ", cpu->carry);
  log_printf(sim, " stat=");
  for (int i = 0; i < NUT_WSIZE; i++) log_printf(sim, cpu->s[i] ? "%x" : ".", i);
  log_printf(sim, "\n");
  log_send(sim);
  log_print_reg_nut(sim, "a=", cpu->a);
  log_print_reg_nut(sim, "b=", cpu->b);
  log_print_reg_nut(sim, "c=", cpu->c);
  log_print_reg_nut(sim, "m=", cpu->m);
  log_print_reg_nut(sim, "n=", cpu->n);
  log_printf(sim, "stack:");
  for (int i = 0; i < NUT_STACK_DEPTH; i++) log_printf(sim, " %04x", cpu->stack[i]);
  log_printf(sim, "\n");
  int bank = cpu->active_bank[cpu->pc >> 12];
  size_t line = (size_t)cpu->pc + (size_t)NUT_PAGE_SIZE * (size_t)bank;
  if (const char* listed = sim_listing_line(sim, line)) {
    log_printf(sim, "%s\n", listed);
  } else {
    char text[80];
    // A failed disassembly leaves an empty text, so the pc is still logged.
    if (!sim_disassemble_at(sim, 1, bank, cpu->pc, cpu->inst_state, !cpu->carry, 0, 0, text, sizeof text)) text[0] = 0;
    log_printf(sim, "pc=%04x: %s\n", cpu->pc, text);
  }
  log_send(sim);
}
