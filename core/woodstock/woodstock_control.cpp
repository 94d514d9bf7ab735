// Reset, external flags, pulses and the CPU-state text of the ACT.
#include <cstdio>

#include "core/calcdef/rom_listing.h"
#include "core/debug/disasm_style.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"
#include "core/util/log_text.h"
#include "core/woodstock/woodstock.h"
#include "core/woodstock/woodstock_state.h"

// Resets the ACT and feeds simulator events into its state. Events enter through
// woodstock_act_event, which hands resets to woodstock_reset and line levels to
// woodstock_set_ext_flag; releasing the power-off line leads back into the reset. Other chips
// answer the program through woodstock_pulse, whose event latches a flag separate from the held
// levels. The state printer only reads, and shows the instruction at inst_address.
void woodstock_reset(sim_t* sim, woodstock_state_t* st) {
  sim->cycle_count = 0;
  st->bank2 = st->bank3 = 0;
  st->pc = 0;
  st->del_rom_flag = 0;
  st->inst_state = 0;
  st->sp = 0;
  st->decimal = 1;
  st->carry = st->prev_carry = 0;
  // M1, M2 and F are left out of this list.
  uint8_t* regs[] = {st->a, st->b, st->c, st->y, st->z, st->t};
  for (uint8_t* r : regs) reg_zero(r, 0, DIGIT_REG_DIGITS - 1);
  for (uint8_t& bit : st->s) bit = 0;
  if (st->platform == PLATFORM_WOODSTOCK) st->ext_flag[1] = 0;
  st->p = 0;
  st->p_change[0] = st->p_change[1] = st->p_change[2] = 0;
  st->display_enable = 0;
  st->display_14_digit = 0;
  woodstock_display_setup(sim, st);
  st->key_flag = 0;
  // Accepted key codes are 0 to 255, so -1 cannot be mistaken for a latched key.
  st->key_buf = -1;
  if (st->variant & WS_VARIANT_HP10) {
    hp10_reset(st);
    woodstock_clear_memory(st);
  }
}

// Sets the level of a line. Numbers 3 and 6 are refused because those flags are latched by pulses
// in woodstock_act_event.
void woodstock_set_ext_flag(sim_t* sim, woodstock_state_t* st, int n, int value) {
  uint8_t v = value != 0;
  if (n == 1 || n == 2 || n == 4 || n == 5) {
    st->ext_flag[n] = v;
  } else if (n >= 7 && n <= 11) {
    uint8_t bit = (uint8_t)(1u << (n - 7));
    st->key_group1 = v ? (uint8_t)(st->key_group1 | bit) : (uint8_t)(st->key_group1 & ~bit);
  } else if (n >= 12 && n <= 16) {
    uint8_t bit = (uint8_t)(1u << (n - 12));
    st->key_group2 = v ? (uint8_t)(st->key_group2 | bit) : (uint8_t)(st->key_group2 & ~bit);
  } else if (n == WS_EXT_POWER_OFF) {
    // A repeated level changes nothing, so a second "power on" does not reset a running machine.
    if (st->ext_flag[n] == v) return;
    st->ext_flag[n] = v;
    if (v) {
      woodstock_display_blank(sim);
    } else {
      woodstock_reset(sim, st);
      if (st->crc_chip) chip_event(sim, st->crc_chip, EVENT_RESET, 0, 0, nullptr);
      if (st->pick_chip) chip_event(sim, st->pick_chip, EVENT_RESET, 0, 0, nullptr);
    }
  } else {
    diag_trace("ACT unknown ext flag %d\n", n);
  }
}

void woodstock_pulse(sim_t* sim, chip_t* chip, int n) { chip_event(sim, chip, EVENT_EXT_FLAG, n, 0, nullptr); }

// Returns -1 for a key code or pulse it refuses and 0 otherwise, also for events it ignores.
int woodstock_act_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void*) {
  woodstock_state_t* st = (woodstock_state_t*)chip->data;
  switch (event) {
    case EVENT_RESET:
      woodstock_reset(sim, st);
      break;
    case EVENT_CLEAR_MEMORY:
      woodstock_clear_memory(st);
      break;
    case EVENT_RESTORE_COMPLETED:
      woodstock_display_setup(sim, st);
      if (st->ext_flag[WS_EXT_POWER_OFF])
        woodstock_display_blank(sim);
      else
        woodstock_display_full_scan(sim, st);
      break;
    case EVENT_KEY:
      // Codes index the ROM page through "keys -> rom address"; the
      // definition bounds them, and anything else never reaches the latch.
      if (arg1 < 0 || arg1 > 255) {
        diag_trace("ACT key code %d out of range\n", arg1);
        return -1;
      }
      // A release drops only key_flag; the code stays latched, so the program can still read it
      // after the key is up.
      if (arg2) st->key_buf = arg1;
      st->key_flag = arg2 != 0;
      break;
    case EVENT_SET_FLAG:
      woodstock_set_ext_flag(sim, st, arg1, arg2);
      break;
    case EVENT_EXT_FLAG:
      if (arg1 == 1) {
        // Pulse 1 latches flag 3 and pulse 4 latches flag 6, apart from the held levels in flags 1
        // and 4.
        st->ext_flag[3] = 1;
      } else if (arg1 == 4) {
        st->ext_flag[6] = 1;
      } else {
        diag_trace("ACT unknown ext flag %d\n", arg1);
        return -1;
      }
      break;
    default:
      break;
  }
  return 0;
}

void woodstock_print_state(sim_t* sim) {
  woodstock_state_t* st = woodstock_state_of(sim);
  if (!st) return;
  log_printf(sim, "radix=%d  p=%d  f=%x  stat:", st->decimal ? 10 : 16, st->p, st->f);
  for (int i = 0; i < WOODSTOCK_STATUS_BITS; i++)
    if (st->s[i]) log_printf(sim, " %d", i);
  log_printf(sim, "\n");
  log_send(sim);
  log_print_reg_woodstock(sim, "a:  ", st->a);
  log_print_reg_woodstock(sim, "b:  ", st->b);
  log_print_reg_woodstock(sim, "c:  ", st->c);
  log_print_reg_woodstock(sim, "m1: ", st->m1);
  log_print_reg_woodstock(sim, "m2: ", st->m2);
  log_printf(sim, "cycle %lld\n", (long long)sim->cycle_count);
  int bank = woodstock_bank_at(st, st->inst_address);
  log_printf(sim, "pc=%05o: ", (unsigned)(bank * WOODSTOCK_ROM_WORDS + st->inst_address));
  size_t line = (size_t)st->inst_address + (size_t)bank * WOODSTOCK_PAGE_WORDS;
  if (const char* listed = sim_listing_line(sim, line)) {
    log_printf(sim, "%s", listed);
  } else {
    char text[80];
    // A pending delayed select goes in as mask and bits: del_rom 5 gives 0x500 under mask 0xF00,
    // so the printed target is in the selected page.
    if (sim_disassemble_at(sim, 0, bank, st->inst_address, st->inst_state, st->carry, st->del_rom_flag ? 0xF00 : 0,
                           st->del_rom_flag ? st->del_rom << 8 : 0, text, sizeof text))
      log_printf(sim, "%s", text);
  }
  log_printf(sim, "\n");
  log_send(sim);
}
