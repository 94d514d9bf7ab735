/*
 * Probes RAM register by register and turns the result into a bit mask, which the counting and
 * installing functions decide from. The capability test comes first, and a region with just some
 * of its registers spoils the whole answer. Nothing is cached, so each query probes the simulator
 * again and sees regions made since.
 */
#include "peripherals/modules/xmem_regions.h"

#include "core/chips/chip.h"
#include "core/sim/sim.h"

const xmem_region_t xmem_regions[XMEM_REGION_COUNT] = {{64, 128}, {513, 239}, {769, 239}};

enum { XMEM_RAM_ADDRESSES = 1024 };

bool hp41_xmem_capable(sim_t* sim) {
  if (!sim || sim->platform != PLATFORM_COCONUT || sim_get_max_ram(sim) < XMEM_RAM_ADDRESSES) return false;
  chip_t* first = sim_get_next_chip(sim, nullptr);
  const chip_descriptor_t* d = first ? sim_get_chip_descriptor(sim, first) : nullptr;
  return d && d->kind == CHIP_KIND_NUT;
}

int xmem_regions_present(sim_t* sim) {
  if (!hp41_xmem_capable(sim)) return -1;
  int mask = 0;
  for (int i = 0; i < XMEM_REGION_COUNT; i++) {
    int present = 0;
    for (int r = 0; r < xmem_regions[i].count; r++) {
      uint64_t value = 0;
      if (sim_read_ram(sim, xmem_regions[i].first + r, &value)) present++;
    }
    if (present == xmem_regions[i].count) mask |= 1 << i;
    else if (present) return -1;
  }
  return mask;
}

int memory_module_count(sim_t* sim) {
  switch (xmem_regions_present(sim)) {
    case 0: return 0;
    case 1: return 1;
    case 3: return 2;
    case 7: return 3;
    default: return -1;
  }
}

bool memory_modules_install(sim_t* sim, int n) {
  int mask = xmem_regions_present(sim);
  // The shift finds regions at index n or above: mask 4 with n 2 leaves 1 and fails. Mask 2 with n
  // 2 leaves 0, so region 0 is created and region 1 kept.
  if (n < 0 || n > XMEM_REGION_COUNT || mask < 0 || (mask >> n) != 0) return false;
  for (int i = 0; i < n; i++)
    if (!(mask & (1 << i)) && !sim_create_ram(sim, xmem_regions[i].first, xmem_regions[i].count)) return false;
  return true;
}

bool xmem_ensure(sim_t* sim, int n) {
  const int count = memory_module_count(sim);
  if (count < 0 || n > XMEM_REGION_COUNT) return false;
  return count >= n || memory_modules_install(sim, n);
}
