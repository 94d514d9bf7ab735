// The walk over HP-41 X-Memory: registers 191 down to 65 of the extended
// functions memory, then the extended memory modules that the region
// headers chain to, each from its top register down.
#pragma once
#include <cstdint>

struct sim_t;

// The region bit of a register: bits 0-3 the four main memory modules at
// 256, 320, 384 and 448, bit 4 the extended functions memory (64-191), bits
// 5 and 6 the extended memory modules (513-751, 769-1007); 0 elsewhere.
uint32_t xmem_region_mask(int address);
// False when the address is negative, beyond the RAM or not present.
bool xmem_read_register(sim_t* sim, int address, uint64_t* value);

enum { XMEM_WALK_REGIONS = 3 };

struct xmem_iter_t {
  sim_t* sim = nullptr;
  int32_t low[XMEM_WALK_REGIONS] = {-1, -1, -1};   // bits 0-11 of each header, -1 absent
  int32_t high[XMEM_WALK_REGIONS] = {-1, -1, -1};  // bits 12-23
  uint32_t visited = 1;
  int32_t region = 0;
  int32_t current = 191;
  uint8_t ended = 0;
};

// Starts a walk with the links of the headers at 64, 513 and 769.
void xmem_iter_start(xmem_iter_t* walk, sim_t* sim);
// 1 with the next register, 0 at the end of the chain, -1 when the chain
// forks, loops or a register cannot be read.
int xmem_iter_next(xmem_iter_t* walk, uint64_t* value, int* address);
