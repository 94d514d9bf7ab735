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

// The ACT's flag lines (keyboard return lines and slide-switch flags), the
// PICK's key lines and the CRC's flags. Without a chip name the first row of
// a name counts.
const calcdef_flag_name_t flag_names[] = {
    {"act", "power_off", 17},
    {"act", "f1", 1},
    {"act", "f1-cond-s0", 2},
    {"act", "f2", 4},
    {"act", "f2-cond-s0", 5},
    {"act", "ka", 7},
    {"act", "kb", 8},
    {"act", "kc", 9},
    {"act", "kd", 10},
    {"act", "ke", 11},
    {"act", "ka-cond-s0", 12},
    {"act", "kb-cond-s0", 13},
    {"act", "kc-cond-s0", 14},
    {"act", "kd-cond-s0", 15},
    {"act", "ke-cond-s0", 16},
    {"pick", "pka", 4},
    {"pick", "pkc", 1},
    {"pick", "pkd", 8},
    {"pick", "pke", 0},
    {"crc", "cf1", 1},
    {"crc", "cf2", 2},
    {"crc", "cf3", 3},
    {"crc", "cf4", 4},
};

// The HP-25C keeps its program in CMOS RAM, which only the Woodstock
// platform with the CMOS RAM variant has.
const definition_model_rule_t model_rules[] = {
    {.model = "25c",
     .platform = PLATFORM_WOODSTOCK,
     .variant_bits = WS_VARIANT_CMOS,
     .message = "HP-25C requires a Woodstock definition with the CMOS RAM flag (arch_variant mask 0x08). "
                "Use the bundled 25c.vcd."},
};

}  // namespace

const definition_rules_t woodstock_definition_rules = {
    .platforms = 1u << PLATFORM_WOODSTOCK | 1u << PLATFORM_HAWKEYE | 1u << PLATFORM_TOPCAT | 1u << PLATFORM_CLYDE |
                 1u << PLATFORM_KISS | 1u << PLATFORM_SPICE,
    .chip_type_allowed = chip_type_allowed,
    .space_bounds = space_bounds,
    .banks_above_first_1k = 0xC,
    .display_chargen = display_chargen,
    .flag_names = flag_names,
    .flag_name_count = sizeof flag_names / sizeof flag_names[0],
    .model_rules = model_rules,
    .model_rule_count = sizeof model_rules / sizeof model_rules[0],
};
