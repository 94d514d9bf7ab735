// The module reports of an HP-41: the ROM Page View (a line per page) and
// Module Information (a block per page and bank with its origin, integrity
// figures and function table).
#pragma once
#include <cstddef>

struct sim_t;

struct mod_page_summary_t {
  char module[192];  // header name and title, UTF-8
  char page_name[64];
  char page_id[32];
  bool write_protect;
  bool ram;
};

// One summary per page of a module file (caller frees), or none.
mod_page_summary_t* mod_file_page_summaries(const char* path, int* count);
// The ROM Page View: one line per present page with its name and origin;
// the full length, the text cut to the capacity.
size_t module_page_report(sim_t* sim, char* text, size_t cap);
// The full length of the report; the text cut to the capacity.
size_t module_info_report(sim_t* sim, char* text, size_t cap);
