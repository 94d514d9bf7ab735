// Names that definition files use: architectures, platforms and the flag
// names of keyboard return lines and switches.
#include <cstring>

#include "core/calcdef/calcdef_record.h"
#include "core/sim/arch.h"
#include "core/sim/processor_ops.h"
#include "core/util/strings.h"

// Maps names in a definition to numbers, ignoring case, and flag-name row numbers back to table
// rows. Flag names belong to a processor family, so both flag functions reach their table through
// family_rules. flag_name_lookup packs family and table index into one int, which
// calcdef_flag_name_row takes apart again.
uint32_t arch_from_name(const char* name) {
  for (uint32_t arch = 1; arch < ARCH_COUNT; arch++) {
    if (str_equal_nocase(name, get_arch_info(arch)->name)) return arch;
  }
  return ARCH_UNKNOWN;
}

// Indexed by platform number, so the order must follow the platform_t values.
static const char* const platform_names[PLATFORM_COUNT] = {
    "unknown", "classic", "classic_pr", "woodstock", "hawkeye", "topcat", "clyde",
    "kiss",    "cricket", "spice",      "coconut",   "voyager", "kangaroo"};

int32_t platform_from_name(const char* name) {
  // Starting at 1 keeps the text "unknown" from counting as a match.
  for (int32_t p = 1; p < PLATFORM_COUNT; p++) {
    if (str_equal_nocase(name, platform_names[p])) return p;
  }
  return PLATFORM_UNKNOWN;
}

// A row number names the family (arch) and the row in its table.
enum { FLAG_ROW_SHIFT = 8 };

static const definition_rules_t* family_rules(uint32_t arch) {
  const processor_ops_t* ops = sim_lookup_processor(arch);
  return ops ? ops->definition : nullptr;
}

const calcdef_flag_name_t* calcdef_flag_name_row(int row) {
  if (row < 0) return nullptr;
  const definition_rules_t* rules = family_rules((uint32_t)row >> FLAG_ROW_SHIFT);
  // Row 773 is 3 * 256 + 5: family 3, index 5.
  int index = row & ((1 << FLAG_ROW_SHIFT) - 1);
  return rules && index < rules->flag_name_count ? &rules->flag_names[index] : nullptr;
}

int flag_name_lookup(uint32_t arch, const char* chip_id, const char* name) {
  const definition_rules_t* rules = family_rules(arch);
  if (!rules || !name) return -1;
  // The index must fit in the low 8 bits, or it would spill into the family number.
  for (int index = 0; index < rules->flag_name_count && index < (1 << FLAG_ROW_SHIFT); index++) {
    const calcdef_flag_name_t* f = &rules->flag_names[index];
    // Without a chip id the first row with the name wins, whichever chip it belongs to.
    if (chip_id && !str_equal_nocase(chip_id, f->chip_id)) continue;
    if (str_equal_nocase(name, f->name)) return (int)(arch << FLAG_ROW_SHIFT) | index;
  }
  return -1;
}
