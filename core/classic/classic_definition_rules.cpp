// What a Classic calculator definition may hold.
#include "core/calcdef/calcdef_record.h"
#include "core/classic/classic_state.h"
#include "core/sim/arch.h"
#include "core/sim/processor_ops.h"

namespace {

// Limits what a Classic calculator definition may contain, through callbacks and a flag table
// gathered in one constant record at the end. Chip types run from 1 to 8.
bool chip_type_allowed(int32_t, int type) { return type >= 1 && type <= 8; }

// Data registers: 10, or 100 with one of the storage variants.
bool space_bounds(uint32_t arch_variant, int space, uint32_t* limit, uint32_t* banks) {
  // On false, *limit and *banks stay unwritten. A variant with 1, 2 or 3 in its low two bits gets
  // 100 data registers.
  if (space != CALCDEF_SPACE_INST && space != CALCDEF_SPACE_DATA) return false;
  *limit = space == CALCDEF_SPACE_INST ? 4096 : (arch_variant & 3) ? 100 : 10;
  *banks = 0x1;
  return true;
}

const char* display_chargen(int32_t) { return "anode_driver"; }

const calcdef_flag_name_t flag_names[] = {
    {"ctc", "f1", 0},
    {"ctc", "f2", 1},
    {"ctc", "power_off", 2},
};

}  // namespace

const definition_rules_t classic_definition_rules = {
    .platforms = 1u << PLATFORM_CLASSIC,
    .chip_type_allowed = chip_type_allowed,
    .space_bounds = space_bounds,
    .display_chargen = display_chargen,
    .flag_names = flag_names,
    .flag_name_count = sizeof flag_names / sizeof flag_names[0],
};
