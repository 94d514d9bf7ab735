#include "peripherals/modules/xmem_walk.h"

#include "core/sim/sim.h"

namespace {

const int region_first[XMEM_WALK_REGIONS] = {64, 513, 769};
enum { REGION_TOP_OFFSET = 238 };

}  // namespace

uint32_t xmem_region_mask(int address) {
  if (address >= 256 && address < 512) return 1u << ((address - 256) / 64);
  if (address >= 64 && address <= 191) return 1u << 4;
  if (address >= 513 && address <= 751) return 1u << 5;
  if (address >= 769 && address <= 1007) return 1u << 6;
  return 0;
}

bool xmem_read_register(sim_t* sim, int address, uint64_t* value) {
  if (!sim || address < 0 || address >= sim_get_max_ram(sim)) return false;
  return sim_read_ram(sim, address, value);
}

void xmem_iter_start(xmem_iter_t* walk, sim_t* sim) {
  *walk = xmem_iter_t{};
  walk->sim = sim;
  for (int i = 0; i < XMEM_WALK_REGIONS; i++) {
    uint64_t header = 0;
    if (!xmem_read_register(sim, region_first[i], &header)) continue;
    walk->low[i] = (int32_t)(header & 0xFFF);
    walk->high[i] = (int32_t)((header >> 12) & 0xFFF);
  }
}

int xmem_iter_next(xmem_iter_t* walk, uint64_t* value, int* address) {
  if (walk->ended) return 0;
  if (walk->current <= region_first[walk->region]) {
    int next = -1;
    for (int i = 1; i < XMEM_WALK_REGIONS; i++) {
      if (walk->low[i] == -1 || walk->low[i] != walk->high[walk->region]) continue;
      if (next >= 0) return -1;  // a fork
      next = i;
    }
    if (next < 0) {
      walk->ended = 1;
      return 0;
    }
    if (walk->visited & (1u << next)) return -1;  // a loop
    walk->visited |= 1u << next;
    walk->region = next;
    walk->current = region_first[next] + REGION_TOP_OFFSET;
  }
  uint64_t v = 0;
  if (!xmem_read_register(walk->sim, walk->current, &v)) return -1;
  *value = v;
  *address = walk->current--;
  return 1;
}
