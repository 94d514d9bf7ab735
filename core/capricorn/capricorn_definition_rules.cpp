// What an HP-75 (Capricorn) definition may hold.
#include "core/calcdef/calcdef_record.h"
#include "core/capricorn/capricorn.h"
#include "core/sim/arch.h"
#include "core/sim/processor_ops.h"

namespace {

bool chip_type_allowed(int32_t, int type) { return type == 33; }

// Returns false and leaves both outputs untouched for a space other than these two. The data limit
// is 10 when the two low variant bits are zero and 100 otherwise, so variant 4 gives 10.
bool space_bounds(uint32_t arch_variant, int space, uint32_t* limit, uint32_t* banks) {
  if (space != CALCDEF_SPACE_INST && space != CALCDEF_SPACE_DATA) return false;
  *limit = space == CALCDEF_SPACE_INST ? 4096 : (arch_variant & 3) ? 100 : 10;
  *banks = 0x1;
  return true;
}

}  // namespace

const definition_rules_t capricorn_definition_rules = {
    .platforms = 1u << PLATFORM_KANGAROO,
    .chip_type_allowed = chip_type_allowed,
    .space_bounds = space_bounds,
};
