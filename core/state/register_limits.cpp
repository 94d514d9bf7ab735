#include "core/state/register_limits.h"

#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/lp_board/panamatik.h"
#include "core/nut/hepax.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"

namespace {

enum limit_rule_t { LIMIT_RANGE, LIMIT_SIGNED, LIMIT_SPECIAL };

struct register_limit_t {
  chip_kind_t kind;
  const char* name;
  limit_rule_t rule;
  int64_t low;
  int64_t high;
};

const int64_t T16 = 1000000000000000LL;  // 10^15

// Registers that a chip uses as an index, a position or a count. Rows whose
// rule is LIMIT_SPECIAL are settled in special_valid.
const register_limit_t limits[] = {
    {CHIP_KIND_PICK, "key_head", LIMIT_RANGE, 0, 6},
    {CHIP_KIND_PICK, "key_tail", LIMIT_RANGE, 0, 6},
    {CHIP_KIND_PICK, "key_count", LIMIT_RANGE, 0, 7},
    {CHIP_KIND_PICK, "print_left", LIMIT_SPECIAL, 0, 0},
    {CHIP_KIND_PICK, "keycode", LIMIT_RANGE, 0, 255},
    {CHIP_KIND_PICK, "print_buffer", LIMIT_RANGE, 0, 63},
    {CHIP_KIND_PICK, "cr_timer", LIMIT_RANGE, 0, 1050},
    {CHIP_KIND_PICK, "home_timer", LIMIT_RANGE, 0, 2100},
    {CHIP_KIND_HYSTER, "position", LIMIT_RANGE, 0, 34},
    {CHIP_KIND_CRC, "position", LIMIT_RANGE, 0, 33},
    {CHIP_KIND_PANAMATIK_LP, "image", LIMIT_SPECIAL, 0, 0},
    {CHIP_KIND_PANAMATIK_LP, "pc", LIMIT_RANGE, 0, 0x7FFF},
    {CHIP_KIND_PANAMATIK_LP, "type", LIMIT_SPECIAL, 0, 0},
    {CHIP_KIND_PANAMATIK_LP, "keys", LIMIT_RANGE, 0, 62},
    {CHIP_KIND_PANAMATIK_LP, "row", LIMIT_RANGE, 0, 12},
    {CHIP_KIND_PANAMATIK_LP, "t1cki_hz", LIMIT_RANGE, 0, 32768},
    {CHIP_KIND_PANAMATIK_LP, "rtc_offset", LIMIT_SIGNED, -4 * T16, 4 * T16},
    {CHIP_KIND_PANAMATIK_LP, "t1cki_phase", LIMIT_SIGNED, -4 * T16, 4 * T16},
    {CHIP_KIND_PANAMATIK_LP, "balance", LIMIT_SIGNED, -65536, 65536},
    {CHIP_KIND_HEPAX, "rom_page", LIMIT_SPECIAL, 0, 15},
    {CHIP_KIND_CRICKET_CPU, "patent_rom", LIMIT_SPECIAL, 0, 0},
    {CHIP_KIND_CRICKET_CPU, "p", LIMIT_RANGE, 0, 11},
    {CHIP_KIND_CRICKET_CPU, "sw_base", LIMIT_RANGE, 0, 35999999},
    {CHIP_KIND_CRICKET_CPU, "clock_offset_us", LIMIT_SIGNED, -80 * T16, 80 * T16},
    {CHIP_KIND_CRICKET_CPU, "sw_saved_at_us", LIMIT_SIGNED, -80 * T16, 80 * T16},
    {CHIP_KIND_CRICKET_CPU, "frozen_start_us", LIMIT_SIGNED, -2208988800000000LL, 80 * T16},
    {CHIP_KIND_CLASSIC_CPU, "hp65_length", LIMIT_RANGE, 102, 103},
    {CHIP_KIND_CLASSIC_CPU, "hp65_busy", LIMIT_RANGE, 0, 12},
    {CHIP_KIND_CLASSIC_CPU, "ram_addr", LIMIT_SPECIAL, 0, 99},
    // The digit pointer of the Classic processor points into 14 digits.
    {CHIP_KIND_CLASSIC_CPU, "p", LIMIT_RANGE, 0, 13},
    {CHIP_KIND_ACT, "p", LIMIT_SPECIAL, 0, 0},
    {CHIP_KIND_ACT, "sp", LIMIT_RANGE, 0, 1},
    {CHIP_KIND_ACT, "inst_state", LIMIT_RANGE, 0, 2},
    {CHIP_KIND_NUT, "p", LIMIT_RANGE, 0, 13},
    {CHIP_KIND_NUT, "q", LIMIT_RANGE, 0, 13},
    {CHIP_KIND_NUT, "kb_state", LIMIT_RANGE, 0, 4},
    {CHIP_KIND_NUT, "inst_state", LIMIT_SPECIAL, 0, 0},
    {CHIP_KIND_PHINEAS, "update_counter", LIMIT_RANGE, 1, 67},
    {CHIP_KIND_HELIOS, "count", LIMIT_RANGE, 0, 43},
};

bool special_valid(sim_t* sim, chip_t* chip, const register_limit_t& row, uint64_t value) {
  uint32_t variant = sim->calcdef ? calcdef_get_arch_variant(sim->calcdef) : sim->arch_variant;
  switch (row.kind) {
    case CHIP_KIND_PICK:  // print_left
      return value <= (sim->platform == PLATFORM_CLYDE ? 21u : 20u);
    case CHIP_KIND_PANAMATIK_LP:
      if (!strcmp(row.name, "image")) return value == panamatik_image_generation(sim);
      return value <= 0x7FFFFFFF && panamatik_model_in_family(sim, (int)value);
    case CHIP_KIND_HEPAX:
      return value <= 15 && hepax_page_intact(sim, (int)value);
    case CHIP_KIND_CRICKET_CPU:  // patent_rom
      return value == (variant & 1u);
    case CHIP_KIND_CLASSIC_CPU:  // ram_addr
      return sim_find_chip_register(sim, chip, "hp65_length") < 0 || value <= 99;
    case CHIP_KIND_ACT:  // p
      return value <= ((variant & 0x10u) ? 14u : 13u);
    case CHIP_KIND_NUT:  // inst_state
      return value == 0 || (value >= 3 && value <= 6);
    default:
      return false;
  }
}

}  // namespace

bool register_width_valid(int width, uint64_t value) {
  if (width <= 0) return value == 0;
  if (width >= 64) return true;
  return (value >> width) == 0;
}

bool register_value_valid(sim_t* sim, chip_t* chip, const char* name, uint64_t value) {
  if (!sim || !chip || !name) return false;
  int reg = sim_find_chip_register(sim, chip, name);
  if (reg < 0) return false;
  const register_descriptor_t* rd = sim_get_register_info(sim, chip, reg);
  if (!rd || !register_width_valid(rd->width, value)) return false;
  const chip_descriptor_t* d = sim_get_chip_descriptor(sim, chip);
  if (!d) return false;
  for (const register_limit_t& row : limits) {
    if (row.kind != d->kind || strcmp(row.name, name) != 0) continue;
    switch (row.rule) {
      case LIMIT_RANGE:
        return value >= (uint64_t)row.low && value <= (uint64_t)row.high;
      case LIMIT_SIGNED:
        return (int64_t)value >= row.low && (int64_t)value <= row.high;
      case LIMIT_SPECIAL:
        return special_valid(sim, chip, row, value);
    }
  }
  return true;
}
