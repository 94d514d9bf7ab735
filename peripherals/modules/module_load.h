// Plugging a module file into an HP-41 port: its pages, bank groups, RAM,
// chip and symbols, and the accessors over plugged modules.
#pragma once
#include <cstdint>

#include "core/modules/plugged_module.h"

struct sim_t;

// The seven RAM regions that modules bring (bit n of a memory mask).
struct memory_region_t {
  int first;
  int count;
};
enum { MEMORY_REGION_COUNT = 7 };
extern const memory_region_t memory_regions[MEMORY_REGION_COUNT];

// The region 0..6 whose registers hold the RAM address, -1 for none.
int memory_region_of(int address);

// The module, or none; a failure leaves the simulator exactly as it was.
plugged_module_t* module_load(sim_t* sim, const char* path, int port);
// Regions whose first register can be read.
uint32_t memory_regions_installed(sim_t* sim);
// The regions a module with n main and m extended memory modules takes at
// the port, given the regions present; 0 when none can be granted.
uint32_t module_memory_regions(int n, int m, const char* name, int port, uint32_t present);
uint32_t memory_regions_next_free(int n, int m, uint32_t present);
uint32_t modules_memory_mask(sim_t* sim);
// Bank slot, page, RAM and write-enable of the first record of the module
// with that file page index.
bool module_page_info(sim_t* sim, const plugged_module_t* module, int index, int* slot, int* page, bool* ram,
                      bool* write_enable);
bool module_page_read(sim_t* sim, const plugged_module_t* module, int index, int word_index, uint16_t* word);
bool module_page_write(sim_t* sim, plugged_module_t* module, int index, int word_index, uint16_t word);
// Switching on is refused for a page that is not RAM.
bool module_page_set_write(sim_t* sim, plugged_module_t* module, int index, bool on);
plugged_module_t* module_find_same(sim_t* other, const plugged_module_t* module);
uint32_t modules_shared_memory(sim_t* sim, sim_t* other);
int hp41_model_index(const char* model);
// Hardware-type-8 modules select their banks again by their bank setting.
void module_refresh_rambox_banks(sim_t* sim);

// Takes a module that brought no memory and no chip out of the running
// machine: its pages, and the program breakpoints on them. False (nothing
// changed) for any other module or one not on the simulator's list.
bool module_remove(sim_t* sim, plugged_module_t* module);
// Every page record of the module, leaving each page it left on a slot that
// holds a page.
void module_remove_pages(sim_t* sim, const plugged_module_t* module);
// Drops the program breakpoints whose ROM location lies on a page the module fills.
void module_drop_rom_breakpoints(sim_t* sim, const plugged_module_t* module);
