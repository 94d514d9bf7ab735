// The note store of a memory map: per RAM register its value, presence,
// region and note text, and the regions (sections) the registers fall in.
#pragma once
#include <cstdint>

enum { MEMMAP_REGISTERS = 1024, MEMMAP_NOTE_MAX = 191, MEMMAP_REGIONS = 64, MEMMAP_REGION_LABEL = 64 };

struct memmap_region_t {
  char label[MEMMAP_REGION_LABEL + 1];
  uint8_t value;  // a section's keep flag: its empty registers never fold
};

struct memmap_store_t {
  uint64_t value[MEMMAP_REGISTERS];
  uint8_t present[MEMMAP_REGISTERS];
  int16_t region[MEMMAP_REGISTERS];  // -1 none
  char note[MEMMAP_REGISTERS][MEMMAP_NOTE_MAX + 1];
  memmap_region_t regions[MEMMAP_REGIONS];
  int region_count;
};

// Empties the store: no register present, none in a region, no notes.
void memmap_clear(memmap_store_t* map);
// Puts the present registers first..last without a region into one region,
// made on first need; -1 (and the registers stay without) when all regions
// are used or no register needed one.
int memmap_set_region(memmap_store_t* map, int first, int last, const char* label, uint8_t value);
// Adds a note to a present register, once; register names (R12, R.5) go in
// front of the other notes.
void memmap_add_note(memmap_store_t* map, int n, const char* note);
