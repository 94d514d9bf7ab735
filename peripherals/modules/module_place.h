// Where the page records of a module file go in an HP-41's sixteen pages.
#pragma once
#include <cstdint>
#include <cstdio>

#include "core/modules/mod_header.h"

struct sim_t;

enum { MOD_MAX_PAGES = 255 };

// Fills placed[i] with the page 0..15 of page record i; false when the file
// cannot be placed. The simulator is not changed; the stream (positioned
// after the header) is left where it was.
bool module_place_pages(sim_t* sim, FILE* f, const mod_header_t* header, int port, uint8_t placed[MOD_MAX_PAGES]);
// Page 5 of the module titled exactly "FORTH 41" goes to page 7 while page 5
// is present in any bank.
int forth41_page(sim_t* sim, const char* title, int page);
