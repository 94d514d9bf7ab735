// What a Nut (HP-41 or Voyager) definition may hold.
#include "core/calcdef/calcdef_record.h"
#include "core/chips/chip.h"
#include "core/nut/nut_cpu.h"
#include "core/sim/arch.h"
#include "core/sim/processor_ops.h"

namespace {

// Each platform's display driver only on its own platform.
bool chip_type_allowed(int32_t platform, int type) {
  if (type == CHIP_KIND_COCONUT_LCD) return platform == PLATFORM_COCONUT;
  if (type == CHIP_KIND_VOYAGER_LCD) return platform == PLATFORM_VOYAGER;
  return type >= 20 && type <= 31;
}

bool space_bounds(uint32_t, int space, uint32_t* limit, uint32_t* banks) {
  if (space != CALCDEF_SPACE_INST && space != CALCDEF_SPACE_DATA) return false;
  *limit = space == CALCDEF_SPACE_INST ? 65536 : 1024;
  *banks = 0x1F;
  return true;
}

}  // namespace

const definition_rules_t nut_definition_rules = {
    .platforms = 1u << PLATFORM_COCONUT | 1u << PLATFORM_VOYAGER,
    .chip_type_allowed = chip_type_allowed,
    .space_bounds = space_bounds,
};
