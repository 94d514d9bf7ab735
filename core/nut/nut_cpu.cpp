// The "Nut" chip: creation and release of the processor state, its register
// table, its event handler, the return stack and the status bits.
#include "core/nut/nut_cpu.h"

#include <cstdlib>
#include <cstring>

#include "core/chips/chip.h"
#include "core/nut/nut_beep.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

// Setter for registers that index the processor's tables: values above the
// count argument are refused, so a state file or an editor can never make an
// index that runs past a table.
static bool nut_set_at_most(sim_t* sim, chip_t* chip, void* element, size_t size, uint64_t value, int count) {
  // The limit is inclusive, so callers pass the last valid index: "p" passes NUT_WSIZE - 1, and
  // NUT_WSIZE itself is refused. A refused value returns false before anything is stored, so the
  // register keeps its old contents.
  if (value > (uint64_t)count) return false;
  register_default_set(element, size, value);
  return true;
}

// The field's size is divided by the element count to give the bytes of one element, so an array
// such as stack is described by a single row. The bits argument is the width of the value, which
// may be narrower than its storage.
#define NUT_REG(name, field, bits, elems, radix, get, set, count) \
  {name, bits, elems, radix, offsetof(nut_cpu_t, field), sizeof(((nut_cpu_t*)0)->field) / (elems), get, set, count}
// A digit array counts as one element of 4 bits per digit, so "g" with 2 digits is a single 8-bit
// value. The last argument tells digits_get and digits_set how many digits to handle.
#define NUT_DIGITS(name, field, digits) NUT_REG(name, field, 4 * (digits), 1, 16, digits_get, digits_set, digits)
#define NUT_BITS(name, field, bits) NUT_REG(name, field, bits, 1, 2, bits_get, bits_set, bits)
#define NUT_PLAIN(name, field, bits, radix) NUT_REG(name, field, bits, 1, radix, nullptr, nullptr, 0)
// Here the last argument is the largest value accepted, not a number of digits or bits.
#define NUT_BOUNDED(name, field, bits, most) NUT_REG(name, field, bits, 1, 16, nullptr, nut_set_at_most, most)

static const register_descriptor_t nut_registers[] = {
    NUT_DIGITS("a", a, NUT_WSIZE),
    NUT_DIGITS("b", b, NUT_WSIZE),
    NUT_DIGITS("c", c, NUT_WSIZE),
    NUT_DIGITS("m", m, NUT_WSIZE),
    NUT_DIGITS("n", n, NUT_WSIZE),
    NUT_DIGITS("g", g, 2),
    NUT_BOUNDED("p", p, 4, NUT_WSIZE - 1),
    NUT_BOUNDED("q", q, 4, NUT_WSIZE - 1),
    NUT_PLAIN("q_sel", q_sel, 1, 2),
    NUT_PLAIN("fo", fo, 8, 16),
    NUT_BITS("s", s, NUT_WSIZE),
    NUT_PLAIN("pc", pc, 16, 16),
    NUT_REG("stack", stack, 16, NUT_STACK_DEPTH, 16, nullptr, nullptr, 0),
    NUT_PLAIN("decimal", decimal, 1, 2),
    NUT_PLAIN("carry", carry, 1, 2),
    NUT_PLAIN("awake", awake, 1, 2),
    NUT_PLAIN("key_down", key_down, 1, 2),
    NUT_REG("held_keys", held_keys, 1, NUT_KEYS, 2, nullptr, nullptr, 0),
    NUT_PLAIN("min_clrkey", min_clrkey, 2, 10),
    NUT_PLAIN("kb_state", kb_state, 8, 16),
    NUT_PLAIN("key_buf", key_buf, 8, 16),
    NUT_PLAIN("kb_debounce", kb_debounce, 32, 16),
    NUT_PLAIN("prev_carry", prev_carry, 1, 2),
    NUT_PLAIN("xq_nop_return", xq_nop_return, 1, 2),
    NUT_PLAIN("inst_state", inst_state, 8, 16),
    NUT_PLAIN("first_word", first_word, 10, 16),
    NUT_PLAIN("cxisa_addr", cxisa_addr, 16, 16),
    NUT_PLAIN("pf_addr", pf_addr, 8, 16),
    NUT_BOUNDED("ram_addr", ram_addr, 10, NUT_RAM_MAX - 1),
    NUT_REG("active_bank", active_bank, 2, NUT_PAGES, 16, nullptr, nut_set_at_most, NUT_BANKS - 1),
    NUT_PLAIN("ce_pause_cycles", ce_pause_cycles, 32, 16),
    NUT_BOUNDED("selpf", selpf, 4, NUT_PF_NUMBERS - 1),
    NUT_BITS("ext_flag", ext_flag, NUT_WSIZE),
};

static const chip_descriptor_t nut_descriptor = {
    .name = "Nut",
    .kind = CHIP_KIND_NUT,
    .register_count = (int32_t)(sizeof nut_registers / sizeof nut_registers[0]),
    .registers = nut_registers,
    .event = nut_event};

bool nut_new(sim_t* sim) {
  nut_cpu_t* cpu = (nut_cpu_t*)alloc_zeroed(sizeof(nut_cpu_t));
  cpu->is_hp41 = sim->platform == PLATFORM_COCONUT;
  cpu->is_voyager = sim->platform == PLATFORM_VOYAGER;
  cpu->pf_count = NUT_PF_MAX;
  // Set before the reset below: nut_reset ends in nut_tone_expire, which passes this field to
  // beeper_cancel_request, and -1 is what that function leaves once the tone is withdrawn.
  cpu->tone_request = -1;
  cpu->chip = install_chip_record(sim, nullptr, &nut_descriptor, cpu);
  nut_build_op_table(sim, cpu);
  chip_event(sim, nullptr, EVENT_RESET, 0, 0, nullptr);
  return true;
}

void nut_free(sim_t* sim) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu) return;
  nut_tone_expire(cpu);  // a tone of this machine does not outlive it
  nut_free_pages(cpu);
  // The chip pointer lives inside the processor state, so it is copied out before that state is
  // freed.
  chip_t* chip = cpu->chip;
  free(cpu);
  chip_record_free(chip);
}

// Registers not named here, among them g, fo, the return stack and the RAM, keep their contents
// through a reset.
static void nut_reset(sim_t* sim, nut_cpu_t* cpu) {
  sim->cycle_count = 0;
  memset(cpu->a, 0, NUT_WSIZE);
  memset(cpu->b, 0, NUT_WSIZE);
  memset(cpu->c, 0, NUT_WSIZE);
  memset(cpu->m, 0, NUT_WSIZE);
  memset(cpu->n, 0, NUT_WSIZE);
  cpu->p = cpu->q = 0;
  memset(cpu->s, 0, NUT_WSIZE);
  cpu->q_sel = 0;
  for (int page = 0; page < NUT_PAGES; page++) {
    cpu->active_bank[page] = 0;
    sync_page_bank(cpu, page);
  }
  cpu->inst_state = NUT_INST_NORMAL;
  cpu->awake = 1;
  cpu->pc = 0;
  cpu->xq_nop_return = 0;
  cpu->carry = 1;
  cpu->kb_state = NUT_KB_IDLE;
  memset(cpu->held_keys, 0, sizeof cpu->held_keys);
  cpu->on_combo_key = 0;
  cpu->pending_combo_key = 0;
  cpu->min_clrkey = 0;
  if (cpu->is_hp41 || cpu->is_voyager) {
    cpu->key_down = 0;
    cpu->key_buf = 0;
  }
  // The cycle count has restarted at 0, so an old toggle time would make the unsigned subtraction
  // in nut_flag_out wrap to a huge period. Clearing it makes the next toggle count as the first.
  nut_tone_expire(cpu);
}

int nut_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data) {
  nut_cpu_t* cpu = (nut_cpu_t*)chip->data;
  switch (event) {
    case EVENT_RESET: nut_reset(sim, cpu); break;
    case EVENT_CLEAR_MEMORY:
      for (int r = 0; r < NUT_RAM_MAX; r++)
        if (cpu->ram_present[r]) memset(cpu->ram[r], 0, NUT_WSIZE);
      break;
    // A key already pressed wakes the processor again. A debounce under way is ended here in one
    // call instead of being stepped by EVENT_CYCLE.
    case EVENT_SLEEP:
      if (cpu->kb_state == NUT_KB_PRESSED)
        cpu->awake = 1;
      else if (cpu->kb_state == NUT_KB_DEBOUNCE)
        nut_kb_debounce_end(sim, cpu);
      break;
    case EVENT_CYCLE:
      if (!cpu->is_hp41 && cpu->kb_state == NUT_KB_DEBOUNCE) nut_kb_debounce_step(sim, cpu);
      break;
    case EVENT_RESTORE_COMPLETED:
      // On the HP-41, a restored wait or debounce, or a press whose key is no longer down, becomes
      // a release. A press with key_down set stays as it is.
      if (cpu->is_hp41 && (cpu->kb_state == NUT_KB_WAIT_CHECK || cpu->kb_state == NUT_KB_DEBOUNCE ||
                           (cpu->kb_state == NUT_KB_PRESSED && !cpu->key_down)))
        cpu->kb_state = NUT_KB_RELEASED;
      // Restoring active_bank through the register table only stores the numbers, so each page is
      // brought into line with its bank here.
      for (int page = 0; page < NUT_PAGES; page++) sync_page_bank(cpu, page);
      break;
    case EVENT_KEY: nut_key_event(sim, cpu, arg1, arg2 != 0); break;
    case EVENT_SET_FLAG:
      // An index outside the flags is ignored, and any nonzero arg2 is stored as 1.
      if (arg1 >= 0 && arg1 < NUT_WSIZE) cpu->ext_flag[arg1] = arg2 != 0;
      break;
    case EVENT_DISPLAY_ENABLE: cpu->display_on = arg1 != 0; break;
    default: break;
  }
  return 0;
}

// Packs count status bits into a number with s[first] as bit 0, walking down from the top bit.
// With first 4, count 3 and s[4..6] = 1, 0, 1 the value grows 1, 2, 5. The range is not checked:
// first + count must not exceed NUT_WSIZE.
uint32_t nut_status_get(const nut_cpu_t* cpu, int first, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; i--) value = (value << 1) | (cpu->s[first + i] & 1u);
  return value;
}

// The inverse of nut_status_get: writing 5 at first 4, count 3 sets s[4] and s[6] and clears s[5].
// Bits of value above count are dropped and the other status bits stay unchanged; the same range
// rule holds.
void nut_status_set(nut_cpu_t* cpu, int first, int count, uint32_t value) {
  for (int i = 0; i < count; i++) cpu->s[first + i] = (value >> i) & 1u;
}
