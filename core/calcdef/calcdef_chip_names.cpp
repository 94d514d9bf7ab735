// Chip type names that definition files use.
#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"

// Two further names share the anode driver's type. The result 0 means unknown, so the scan starts
// at 1.
int chip_type_from_name(const char* name) {
  if (!strcmp(name, "woodstock_rom") || !strcmp(name, "woodstock_rom_anode_driver")) name = "woodstock_anode_driver";
  for (int n = 1; n < CHIP_TYPE_COUNT; n++) {
    const char* type_name = chip_type_lookup(n)->name;
    if (type_name && !strcmp(name, type_name)) return n;
  }
  return 0;
}
