/*
 * Turns the program of an HP-65 simulator into text: one function builds a numbered listing in a
 * heap buffer, the other writes the program text to a file and frees it.
 */
#include "programs/keycode/hp65_listing.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "programs/hp65/hp65_program.h"
#include "core/util/save_temp.h"

// Room for 100 lines of 12 bytes and the closing null: number, two blanks and newline take 6,
// leaving 6 for a name.
enum { HP65_LISTING_BYTES = 1201 };

char* hp65_program_listing(sim_t* sim) {
  uint8_t codes[HP65_STEPS];
  if (!hp65_read_program(sim, codes)) return nullptr;
  char* text = (char*)malloc(HP65_LISTING_BYTES);
  if (!text) return nullptr;
  size_t n = 0;
  text[0] = 0;
  for (int i = 0; i < HP65_STEPS; i++) {
    const char* name = hp65_keycode_name(codes[i]);
    int w = snprintf(text + n, HP65_LISTING_BYTES - n, "%03u  %s\n", (unsigned)(i + 1), name ? name : "");
    if (w < 0 || (size_t)w >= HP65_LISTING_BYTES - n) break;
    n += (size_t)w;
  }
  return text;
}

bool hp65_save_program_text(sim_t* sim, const char* path) {
  if (!path || !*path) return false;
  char* text = hp65_program_text(sim);
  if (!text) return false;
  bool ok = save_file_atomic(path, text, strlen(text));
  free(text);
  return ok;
}
