// Processor families, hardware platforms and the per-family clock table.
#pragma once
#include <cstdint>

enum arch_t : uint32_t {
  ARCH_UNKNOWN = 0,
  ARCH_CLASSIC = 1,
  ARCH_WOODSTOCK = 2,
  ARCH_CRICKET = 3,
  ARCH_NUT = 4,
  ARCH_CAPRICORN = 5,
  ARCH_SATURN = 6,
  ARCH_COUNT = 7
};

enum platform_t : int32_t {
  PLATFORM_UNKNOWN = 0,
  PLATFORM_CLASSIC = 1,
  PLATFORM_CLASSIC_PR = 2,
  PLATFORM_WOODSTOCK = 3,
  PLATFORM_HAWKEYE = 4,
  PLATFORM_TOPCAT = 5,
  PLATFORM_CLYDE = 6,
  PLATFORM_KISS = 7,
  PLATFORM_CRICKET = 8,
  PLATFORM_SPICE = 9,
  PLATFORM_COCONUT = 10,
  PLATFORM_VOYAGER = 11,
  PLATFORM_KANGAROO = 12,
  PLATFORM_COUNT = 13
};

struct arch_info_t {
  const char* name = nullptr;
  int cycles_per_word = 0;  // clock cycles per instruction word
  // The firmware comes from the family's ROM folder, not the definition's ROM words.
  bool firmware_in_rom_folder = false;
};

// Row `arch` of the family table; callers pass 0 to 6.
const arch_info_t* get_arch_info(uint32_t arch);
