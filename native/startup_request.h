// What the command line asks of start-up: the document to open (a full
// path), its model, the catalog entry of a calculator named by name, the
// console flag and the error text that start-up shows.
#pragma once
#include <cstdint>

#include "native/cmdline.h"
#include "skins/catalog/skin_catalog.h"

enum { STARTUP_DOCUMENT_MAX = 4096, STARTUP_MODEL_MAX = 64, STARTUP_ERROR_MAX = 2048 };

struct startup_request_t {
  char document[STARTUP_DOCUMENT_MAX];
  char model[STARTUP_MODEL_MAX];
  skin_catalog_entry_t entry;
  bool entry_taken;
  bool console;
  bool debug_pacs;
  char error[STARTUP_ERROR_MAX];
};

// Turns a parsed command line into the request (cleared first). Names are
// looked up in the catalog, which is scanned from the program folder for
// them; a bare .lod name missing in the current folder is taken from the
// program folder.
void startup_request_resolve(startup_request_t* r, const cmdline_t* c, cmdline_parse_t parsed,
                             const char* program_folder);
