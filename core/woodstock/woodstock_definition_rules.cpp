// What a Woodstock or Spice calculator definition may hold.
#include "core/calcdef/calcdef_record.h"
#include "core/sim/arch.h"
#include "core/sim/processor_ops.h"
#include "core/woodstock/woodstock_state.h"

namespace {

bool chip_type_allowed(int32_t, int type) { return (type >= 9 && type <= 16) || type == 19; }

// Four ROM banks with the four-bank variant, two otherwise.
bool space_bounds(uint32_t arch_variant, int space, uint32_t* limit, uint32_t* banks) {
  if (space != CALCDEF_SPACE_INST && space != CALCDEF_SPACE_DATA) return false;
  *limit = space == CALCDEF_SPACE_INST ? 4096 : 256;
  *banks = (arch_variant & WS_VARIANT_FOUR_BANKS) ? 0xF : 0x3;
  return true;
}

const char* display_chargen(int32_t platform) { return platform == PLATFORM_SPICE ? "act" : "rom_0_anode_driver"; }

}  // namespace

const definition_rules_t woodstock_definition_rules = {
    .platforms = 1u << PLATFORM_WOODSTOCK | 1u << PLATFORM_HAWKEYE | 1u << PLATFORM_TOPCAT | 1u << PLATFORM_CLYDE |
                 1u << PLATFORM_KISS | 1u << PLATFORM_SPICE,
    .chip_type_allowed = chip_type_allowed,
    .space_bounds = space_bounds,
    .banks_above_first_1k = 0xC,
    .display_chargen = display_chargen,
};
