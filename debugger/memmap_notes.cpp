/*
 * Fills a memory map's per-register tables in place. memmap_clear has to run first and the caller
 * has to mark registers present, since regions and notes pass over registers that are not. A
 * register keeps the first region it gets, so where ranges overlap the earlier call wins.
 */
#include "debugger/memmap_notes.h"

#include <cstdio>
#include <cstring>

namespace {

// The note occurs as a whole item: at the start or after a space, followed
// by the end or a comma.
bool has_item(const char* notes, const char* note) {
  size_t n = strlen(note);
  for (const char* p = strstr(notes, note); p; p = strstr(p + 1, note)) {
    bool starts = p == notes || p[-1] == ' ';
    bool ends = p[n] == 0 || p[n] == ',';
    if (starts && ends) return true;
  }
  return false;
}

bool is_register_name(const char* note) {
  return note[0] == 'R' && ((note[1] >= '0' && note[1] <= '9') || note[1] == '.');
}

}  // namespace

void memmap_clear(memmap_store_t* map) {
  memset(map, 0, sizeof *map);
  // Zero is a valid region index, so the zeros left by memset would put the registers in region 0.
  for (int16_t& r : map->region) r = -1;
}

int memmap_set_region(memmap_store_t* map, int first, int last, const char* label, uint8_t value) {
  if (last > MEMMAP_REGISTERS - 1) last = MEMMAP_REGISTERS - 1;
  if (first < 0) first = 0;
  int region = -2;  // not made yet
  for (int n = first; n <= last; n++) {
    if (!map->present[n] || map->region[n] != -1) continue;
    if (region == -2) {
      if (map->region_count < MEMMAP_REGIONS) {
        region = map->region_count++;
        snprintf(map->regions[region].label, sizeof map->regions[region].label, "%s", label ? label : "");
        map->regions[region].value = value;
      } else {
        // With -1 in place of -2 the full table is not tried again, and the rest of the range
        // stays without a region.
        region = -1;
      }
    }
    map->region[n] = (int16_t)region;
  }
  return region < 0 ? -1 : region;
}

void memmap_add_note(memmap_store_t* map, int n, const char* note) {
  if (n < 0 || n >= MEMMAP_REGISTERS || !map->present[n] || !note || !note[0]) return;
  char* notes = map->note[n];
  if (!notes[0]) {
    snprintf(notes, MEMMAP_NOTE_MAX + 1, "%s", note);
    return;
  }
  if (has_item(notes, note)) return;
  char joined[2 * (MEMMAP_NOTE_MAX + 1) + 4];
  if (is_register_name(note))
    snprintf(joined, sizeof joined, "%s, %s", note, notes);
  else
    snprintf(joined, sizeof joined, "%s, %s", notes, note);
  // The joined text is cut to 191 characters; a register name was put in front and so survives the
  // cut.
  joined[MEMMAP_NOTE_MAX] = 0;
  memcpy(notes, joined, MEMMAP_NOTE_MAX + 1);
}
