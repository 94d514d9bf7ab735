/*
 * Steps down through linked blocks of registers, one register per call. Starting the iterator
 * reads the links of the headers once, so a header changed later does not alter a walk under way.
 * Each step gives the current register until the header is reached, which is itself not given, and
 * then looks for the next block by its link.
 */
#include "peripherals/modules/xmem_walk.h"

#include "core/sim/sim.h"
#include "peripherals/modules/module_load.h"

namespace {

enum { FIRST_WALKED = 191, LINK_MASK = 0xFFF };

// The next region of the chain: its index, -1 for the end, -2 for a fork or a loop.
int next_region(const xmem_iter_t* it) {
  const int32_t link = it->high[it->region];
  int found = -1;
  for (int r = 1; r < XMEM_REGION_COUNT; r++) {
    // An absent region has -1 in both links; without the first test, two absent headers would
    // match each other.
    if (it->low[r] < 0 || it->low[r] != link) continue;
    if (found >= 0 || (it->visited & (1u << r))) return -2;
    found = r;
  }
  return found;
}

}  // namespace

bool xmem_read_register(sim_t* sim, int address, uint64_t* value) {
  return sim && address >= 0 && address < sim_get_max_ram(sim) && sim_read_ram(sim, address, value);
}

uint32_t xmem_region_mask(int address) {
  const int region = memory_region_of(address);
  return region < 0 ? 0 : 1u << region;
}

void xmem_iter_start(xmem_iter_t* iter, sim_t* sim) {
  *iter = {};
  iter->sim = sim;
  for (int r = 0; r < XMEM_REGION_COUNT; r++) {
    uint64_t header = 0;
    const bool present = xmem_read_register(sim, xmem_regions[r].first, &header);
    iter->low[r] = present ? (int32_t)(header & LINK_MASK) : -1;
    iter->high[r] = present ? (int32_t)((header >> 12) & LINK_MASK) : -1;
  }
  iter->visited = 1;
  iter->region = 0;
  iter->reg = FIRST_WALKED;
}

int xmem_iter_next(xmem_iter_t* it, uint64_t* value, int* address) {
  if (it->ended) return 0;
  if (it->reg <= xmem_regions[it->region].first) {
    const int next = next_region(it);
    if (next == -2) return -1;
    if (next < 0) {
      it->ended = true;
      return 0;
    }
    it->region = next;
    it->visited |= 1u << next;
    // 238 is the count less one: region 1 starts at 513 + 238 = 751.
    it->reg = xmem_regions[next].first + 238;
  }
  uint64_t v = 0;
  if (!xmem_read_register(it->sim, it->reg, &v)) return -1;
  if (value) *value = v;
  if (address) *address = it->reg;
  it->reg--;
  return 1;
}
