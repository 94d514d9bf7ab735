// The X-Memory walk: the registers of the X-Memory file chain in order,
// from register 191 down to 65, then through the linked extended memory
// regions from their tops down. The header register of each region carries
// two 12-bit links (bits 0..11 and 12..23); the chain goes on to the region
// whose low link equals the current region's high link.
#pragma once
#include <cstdint>

#include "peripherals/modules/xmem_regions.h"

struct sim_t;

struct xmem_iter_t {
  sim_t* sim;
  int32_t low[XMEM_REGION_COUNT];   // -1 when the region's header is absent
  int32_t high[XMEM_REGION_COUNT];
  uint32_t visited;  // bit per region
  int region;
  int reg;           // the next register to give
  bool ended;
};

// The walk from register 191 with the links read from the regions' headers.
void xmem_iter_start(xmem_iter_t* iter, sim_t* sim);
// 1 with the next register's value and address, 0 at the end of the chain,
// -1 when the chain forks, loops or a register cannot be read.
int xmem_iter_next(xmem_iter_t* iter, uint64_t* value, int* address);
// 1 << i for the module memory region i that holds the address, 0 for none.
uint32_t xmem_region_mask(int address);
bool xmem_read_register(sim_t* sim, int address, uint64_t* value);
