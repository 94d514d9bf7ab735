// A module plugged into an HP-41 port, on the simulator's module list. Its
// pages are records of the processor's page table that name this module.
#pragma once
#include <cstdint>

#include "core/modules/mod_header.h"

struct sim_t;

enum { MODULE_SYMBOL_NAME = 64, MODULE_NAME_MAX = 50 };

// A name from the module's symbol file.
struct module_symbol_t {
  uint32_t page_index;  // page within the module file
  uint32_t bank;        // 0..3
  uint32_t address;     // within the page, 0..0xFFF
  char name[MODULE_SYMBOL_NAME];
};

struct plugged_module_t {
  plugged_module_t* next;
  plugged_module_t* prev;
  int port;        // 1 to 4, 0 when not in a port
  char* path;      // owned, may be none
  char* name;      // owned: the first 50 characters of the header title
  mod_header_t header;
  module_symbol_t* symbols;  // owned, none when absent or rejected
  int symbol_count;
  char digest[65];       // SHA-256 of the file as lower-case hexadecimal, empty when unknown
  uint32_t memory_mask;  // the memory regions that plugging this module created
};

// Frees the module record with its symbols, path and name (not unlinked).
void plugged_module_free(plugged_module_t* module);
// Appends a module at the end of the simulator's module list.
void sim_append_module(sim_t* sim, plugged_module_t* module);
// Takes a module off the simulator's module list (not freed).
void sim_unlink_module(sim_t* sim, plugged_module_t* module);

// Hardware type 8: modules that switch their banks by their own rule and may
// stack pages over others.
enum { MODULE_HARDWARE_BANKED = MOD_HW_RAMBOX };

int module_hardware(const plugged_module_t* module);
int module_bank_setting(const plugged_module_t* module);
bool module_set_bank_setting(plugged_module_t* module, int value);
plugged_module_t* module_at_port(sim_t* sim, int port);
const char* module_path(const plugged_module_t* module);
const char* module_digest(const plugged_module_t* module);
const char* module_name(const plugged_module_t* module);
int module_port(const plugged_module_t* module);
uint32_t module_memory_mask(const plugged_module_t* module);
const module_symbol_t* module_symbols(const plugged_module_t* module, int* count);
