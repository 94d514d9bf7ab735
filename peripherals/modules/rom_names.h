// Names of HP-41 ROM code in plugged modules: from their symbol files and
// from the function address tables of their pages. Only module pages count,
// never the calculator's own ROM, and only on an HP-41.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/modules/plugged_module.h"
#include "programs/peripheral_services.h"

struct sim_t;

struct addr_bounds_t {
  uint32_t base;
  uint32_t below;
  uint32_t above;
};

bool rom_fat_name_at(sim_t* sim, int bank, uint32_t address, char* text, size_t cap);
bool rom_symbol_at(sim_t* sim, int bank, uint32_t address, char* text, size_t cap);
// "N:" (N 1..4) before the name looks only at the modules of port N.
bool rom_function_find(sim_t* sim, const char* name, int* bank, uint32_t* address);
bool rom_xrom_matches(sim_t* sim, int xrom, int index, const char* name);
const module_symbol_t* page_symbols(sim_t* sim, int bank, int page, int* count, int* file_index);
void addr_neighbours_cb(uint32_t address, const char* name, addr_bounds_t* bounds);
// The RAM pages of plugged modules, page number from high to low, then bank.
int module_page_list(sim_t* sim, module_page_ref_t entries[MODULE_PAGE_LIST_MAX]);
int ram_page_ref_compare(const module_page_ref_t* a, const module_page_ref_t* b);
// Up to eight words from the first word index, stopping at the first failed read.
bool module_page_row(sim_t* sim, const module_page_ref_t* entry, int first, uint16_t words[8]);
