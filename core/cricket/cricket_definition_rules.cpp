// What a Cricket (HP-01) definition may hold: one ROM and no data space.
#include "core/calcdef/calcdef_record.h"
#include "core/cricket/cricket_state.h"
#include "core/sim/arch.h"
#include "core/sim/processor_ops.h"

namespace {

bool chip_type_allowed(int32_t, int type) { return type == 17 || type == 18; }

bool space_bounds(uint32_t, int space, uint32_t* limit, uint32_t* banks) {
  *limit = 4096;
  *banks = 0x1;
  return space == CALCDEF_SPACE_INST;
}

}  // namespace

const definition_rules_t cricket_definition_rules = {
    .platforms = 1u << PLATFORM_CRICKET,
    .chip_type_allowed = chip_type_allowed,
    .space_bounds = space_bounds,
};
