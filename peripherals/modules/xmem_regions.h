// The HP-41's three X-Memory regions: which of them a calculator has, and
// creating the missing ones.
#pragma once

struct sim_t;

enum { XMEM_REGION_COUNT = 3 };

struct xmem_region_t {
  int first;  // the region's header register
  int count;
};
extern const xmem_region_t xmem_regions[XMEM_REGION_COUNT];

// An HP-41 with 1024 RAM register addresses whose first chip is the Nut.
bool hp41_xmem_capable(sim_t* sim);
// Bits 0 to 2 for the regions whose registers are all present; -1 when the
// calculator is not capable or a region is only partly present.
int xmem_regions_present(sim_t* sim);
// The regions present when they run unbroken from the first (0 to 3); -1 otherwise.
int memory_module_count(sim_t* sim);
// Creates the missing regions among the first n (at most 3); fails when the
// regions present are irregular or one at index n or above is present.
bool memory_modules_install(sim_t* sim, int n);
// Makes at least n regions present (installing when fewer are); fails when
// the regions are irregular or n exceeds 3.
bool xmem_ensure(sim_t* sim, int n);
