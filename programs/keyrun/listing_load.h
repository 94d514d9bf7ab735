// Keying a key-code program listing into the running calculator as a user
// would, confirming every step from the display, then stepping through the
// whole program again and comparing it with the listing.
#pragma once
#include <cstddef>
#include <cstdint>

#include "programs/keycode/listing_result.h"
#include "programs/keycode/listing_text.h"
#include "programs/keyrun/key_calc.h"

struct load_options_t {
  uint8_t clear_first;    // clear program memory before keying
  int32_t press_cycles;   // 0: the descriptor's
  int32_t settle_cycles;  // 0: the descriptor's
  uint8_t save_memory;    // snapshot memory first, restore it when the load fails
  char slot;              // HP-95C: 'A' to 'D' or 0
  uint8_t add_slot;       // HP-95C: also clear the slot when the listing does not name it
};

enum { LISTING_FILE_MAX = 1048576 };

// Status 0 loaded and verified; 1 no calculator or model; 2 wrong model;
// 3 not running or stopped; 4 too many steps; 5 not loadable; 6 step 0 not
// reachable or card transport busy; 7 a step did not load; 8 no snapshot.
// No options: clear first where the model can. No result: a process-wide one.
uint32_t load_listing(const key_calc_t* calc, const program_listing_t* listing, const load_options_t* options,
                      listing_result_t* result);
// The process-wide result that load_listing uses without one.
listing_result_t* load_listing_shared_result();

bool parse_listing_text(const char* text, program_listing_t* listing, char* error, size_t size);
bool parse_listing_text_empty_ok(const char* text, program_listing_t* listing, char* error, size_t size);
bool parse_listing_text_default(const char* text, const char* default_model, program_listing_t* listing, char* error,
                                size_t size);
// Reads a listing file of at most 1 MiB unchanged and parses it.
bool load_listing_file(const char* path, program_listing_t* listing, char* error, size_t size);
