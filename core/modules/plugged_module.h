// A module plugged into an HP-41 port, on the simulator's module list.
#pragma once
#include <cstdint>

struct sim_t;

enum { MODULE_PAGE_WORDS = 4096 };

struct module_page_t {
  module_page_t* next;
  uint8_t page;
  uint8_t bank;
  uint32_t flags;
  uint16_t words[MODULE_PAGE_WORDS];  // ten-bit words
};

struct plugged_module_t {
  plugged_module_t* next;
  plugged_module_t* prev;
  int port;        // 1 to 4, 0 when not in a port
  char* path;      // owned, may be none
  char* name;      // owned, may be none
  int hardware;    // hardware type of the module file header, 0 none
  int bank_setting;
  char digest[65];  // SHA-256 of the file as lower-case hexadecimal, empty when unknown
  module_page_t* pages;
};

// Frees the module record with its pages, path and name (not unlinked).
void plugged_module_free(plugged_module_t* module);
// Appends a module at the end of the simulator's module list.
void sim_append_module(sim_t* sim, plugged_module_t* module);

// Hardware type 8: modules that switch their banks by their own rule and may
// stack pages over others.
enum { MODULE_HARDWARE_BANKED = 8 };

int module_hardware(const plugged_module_t* module);
int module_bank_setting(const plugged_module_t* module);
bool module_set_bank_setting(plugged_module_t* module, int value);
plugged_module_t* module_at_port(sim_t* sim, int port);
const char* module_path(const plugged_module_t* module);
const char* module_digest(const plugged_module_t* module);
