// The Module Information report: a block per present page and bank of an
// HP-41 with its origin, integrity figures and function table.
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
// The full length of the report; the text cut to the capacity.
size_t module_info_report(sim_t* sim, char* text, size_t cap);
