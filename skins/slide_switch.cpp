#include "skins/slide_switch.h"

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/sim/sim.h"

enum { SWITCH_SLOTS = 4, SWITCH_POSITIONS = 4 };

int switch_ext_flag_bit(const sim_t* sim) { return sim && sim->ops ? sim->ops->switch_ext_flag_bit : -1; }

int switch_state_ext_flag_bit(const sim_t* sim) { return switch_ext_flag_bit(sim); }

// Action n of (switch, position) when it drives a bit of the processor's
// ext_flag register (its target is none or the first chip).
static bool processor_action(sim_t* sim, int sw, int position, int n, bool* exists, int* number, int* value) {
  chip_t* chip = nullptr;
  *exists = calcdef_get_switch_target(sim->calcdef, sw, position, n, &chip, number, value);
  return *exists && (chip == nullptr || chip == sim->first_chip);
}

bool switch_ext_flag_positions(sim_t* sim, int sw, int* set_position, int* clear_position) {
  const int bit = switch_ext_flag_bit(sim);
  if (bit < 0 || sw < 0 || sw >= SWITCH_SLOTS || !sim->calcdef) return false;
  int set = -1, clear = -1;
  for (int p = 0; p < SWITCH_POSITIONS; p++) {
    bool exists = true;
    for (int n = 0; exists; n++) {
      int number, value;
      if (!processor_action(sim, sw, p, n, &exists, &number, &value) || number != bit) continue;
      if (value) set = p;
      else clear = p;
    }
  }
  if (set < 0 || clear < 0) return false;
  if (set_position) *set_position = set;
  if (clear_position) *clear_position = clear;
  return true;
}

// Bit `bit` of the processor's ext_flag register: element `bit` of a register
// of single-bit elements, else that bit of its one element.
static bool ext_flag_read(sim_t* sim, int bit, bool* value) {
  chip_t* cpu = sim->first_chip;
  if (!cpu) return false;
  const int reg = sim_find_chip_register(sim, cpu, "ext_flag");
  if (reg < 0) return false;
  const register_descriptor_t* info = sim_get_register_info(sim, cpu, reg);
  if (!info) return false;
  uint64_t v = 0;
  if (info->element_count > 1) {
    if (bit >= info->element_count || !sim_read_register(sim, cpu, reg, bit, &v)) return false;
    *value = v != 0;
    return true;
  }
  if (bit > 63 || !sim_read_register(sim, cpu, reg, 0, &v)) return false;
  *value = (v >> bit) & 1;
  return true;
}

// A position other than the switch's own that clears the bit and whose other
// ext_flag actions all agree with the register as it is.
static bool position_qualifies(sim_t* sim, int sw, int position, int bit) {
  bool any = false, clears = false, exists = true;
  for (int n = 0; exists; n++) {
    int number, value;
    bool mine = processor_action(sim, sw, position, n, &exists, &number, &value);
    if (!exists) break;
    any = true;
    if (!mine) continue;
    if (number == bit) {
      if (value == 0) clears = true;
      continue;
    }
    bool now;
    if (!ext_flag_read(sim, number, &now) || now != (value != 0)) return false;
  }
  return any && clears;
}

void switch_sync_from_ext_flag(sim_t* sim) {
  const int bit = switch_ext_flag_bit(sim);
  if (bit < 0) return;
  bool flag = false;
  if (!ext_flag_read(sim, bit, &flag)) flag = false;
  for (int sw = 0; sw < SWITCH_SLOTS; sw++) {
    int set, clear;
    if (!switch_ext_flag_positions(sim, sw, &set, &clear)) continue;
    uint8_t now = 0;
    sim_get_switch(sim, sw, &now);
    if (flag) {
      sim_set_switch(sim, sw, uint8_t(set));
      continue;
    }
    if (now != set) continue;
    bool again;
    if (!ext_flag_read(sim, bit, &again)) {
      sim_set_switch(sim, sw, uint8_t(clear));
      continue;
    }
    int target = clear;
    for (int j = 0; j < SWITCH_POSITIONS; j++)
      if (j != now && j != clear && position_qualifies(sim, sw, j, bit)) {
        target = j;
        break;
      }
    sim_set_switch(sim, sw, uint8_t(target));
  }
}
