// The HEPAX module's chip (descriptor "HEPAX"): where its four ROM banks sit,
// the moves of those page records from page to page (ROMBLK, the `rom_page`
// register, the module code's save and restore), and the write-protect
// toggle of its RAM pages (WPTOG).
#pragma once
#include <cstdint>

#include "core/nut/nut_cpu.h"

enum { HEPAX_ROM_BANKS = 4, HEPAX_PARK_BANK = 4, HEPAX_RAM_HARDWARE = 7 };

struct hepax_t {
  int32_t instance;
  uint8_t home_page;  // where the ROM returns on reset and deep sleep
  plugged_module_t* module;
  uint8_t rom_page;   // the page that holds the four ROM banks
  nut_op_fn replaced_romblk;
  nut_op_fn replaced_wptog;
};

// The four ROM bank records taken off their page, and that page.
struct hepax_saved_pages_t {
  nut_page_t* pages[HEPAX_ROM_BANKS];
  int32_t page;
};

// Chip-type create function of "nut_hepax"; arg1 is the instance number.
chip_t* hepax_create(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2);

// The ROM is where it belongs (or `page` is where it is), so it may move.
bool hepax_page_intact(sim_t* sim, int page);
// Moves the ROM to a page; false when it may not move.
bool hepax_move(sim_t* sim, int page);
// With `keep`, or without a HEPAX, nothing; else the ROM goes to the first
// page from 5 to 15 whose bank 0 is empty (true when there is none).
bool hepax_place_free(sim_t* sim, bool keep);
// Moves the ROM back to its home page unless it is there.
void hepax_restore_home(sim_t* sim);
// Detaches the four ROM records into an empty save record.
bool hepax_take_pages(sim_t* sim, hepax_saved_pages_t* saved);
// Puts saved records back at their page and empties the save record.
bool hepax_restore_pages(sim_t* sim, hepax_saved_pages_t* saved);
