// Names that definition files use: architectures, platforms and the flag
// names of keyboard return lines and switches.
#include <cstring>

#include "core/calcdef/calcdef_record.h"
#include "core/sim/arch.h"
#include "core/util/strings.h"

uint32_t arch_from_name(const char* name) {
  for (uint32_t arch = 1; arch < ARCH_COUNT; arch++) {
    if (str_equal_nocase(name, get_arch_info(arch)->name)) return arch;
  }
  return ARCH_UNKNOWN;
}

static const char* const platform_names[PLATFORM_COUNT] = {
    "unknown", "classic", "classic_pr", "woodstock", "hawkeye", "topcat", "clyde",
    "kiss",    "cricket", "spice",      "coconut",   "voyager", "kangaroo"};

int32_t platform_from_name(const char* name) {
  for (int32_t p = 1; p < PLATFORM_COUNT; p++) {
    if (str_equal_nocase(name, platform_names[p])) return p;
  }
  return PLATFORM_UNKNOWN;
}

static const calcdef_flag_name_t flag_names[] = {
    {ARCH_CLASSIC, "ctc", "f1", 0},
    {ARCH_CLASSIC, "ctc", "f2", 1},
    {ARCH_CLASSIC, "ctc", "power_off", 2},
    {ARCH_WOODSTOCK, "act", "power_off", 17},
    {ARCH_WOODSTOCK, "act", "f1", 1},
    {ARCH_WOODSTOCK, "act", "f1-cond-s0", 2},
    {ARCH_WOODSTOCK, "act", "f2", 4},
    {ARCH_WOODSTOCK, "act", "f2-cond-s0", 5},
    {ARCH_WOODSTOCK, "act", "ka", 7},
    {ARCH_WOODSTOCK, "act", "kb", 8},
    {ARCH_WOODSTOCK, "act", "kc", 9},
    {ARCH_WOODSTOCK, "act", "kd", 10},
    {ARCH_WOODSTOCK, "act", "ke", 11},
    {ARCH_WOODSTOCK, "act", "ka-cond-s0", 12},
    {ARCH_WOODSTOCK, "act", "kb-cond-s0", 13},
    {ARCH_WOODSTOCK, "act", "kc-cond-s0", 14},
    {ARCH_WOODSTOCK, "act", "kd-cond-s0", 15},
    {ARCH_WOODSTOCK, "act", "ke-cond-s0", 16},
    {ARCH_WOODSTOCK, "pick", "pka", 4},
    {ARCH_WOODSTOCK, "pick", "pkc", 1},
    {ARCH_WOODSTOCK, "pick", "pkd", 8},
    {ARCH_WOODSTOCK, "pick", "pke", 0},
    {ARCH_WOODSTOCK, "crc", "cf1", 1},
    {ARCH_WOODSTOCK, "crc", "cf2", 2},
    {ARCH_WOODSTOCK, "crc", "cf3", 3},
    {ARCH_WOODSTOCK, "crc", "cf4", 4},
};

enum { FLAG_NAME_ROWS = sizeof flag_names / sizeof flag_names[0] };

const calcdef_flag_name_t* calcdef_flag_name_row(int row) {
  return row >= 0 && row < FLAG_NAME_ROWS ? &flag_names[row] : nullptr;
}

int flag_name_lookup(uint32_t arch, const char* chip_id, const char* name) {
  for (int row = 0; row < FLAG_NAME_ROWS; row++) {
    const calcdef_flag_name_t* f = &flag_names[row];
    if (f->arch != arch) continue;
    if (chip_id && !str_equal_nocase(chip_id, f->chip_id)) continue;
    if (str_equal_nocase(name, f->name)) return row;
  }
  return -1;
}
