/*
 * Picks the instruction map for a pair of models and looks up single instructions in it.
 * instruction_map_find passes over maps that hold only part of their chart, and the direction it
 * reports must be handed on to instruction_map_lookup, where it chooses the column to compare.
 */
#include "programs/library/instruction_maps.h"

#include <cstring>

#include "programs/keycode/keycode_desc.h"

bool instruction_map_complete(const instruction_map_t* map) {
  return map && map->count == map->chart_size && map->count <= INSTRUCTION_MAP_SLOTS;
}

const instruction_map_t* instruction_map_find(const char* source, const char* target, bool* reverse) {
  if (!source || !target) return nullptr;
  for (int n = 0; n < INSTRUCTION_MAP_COUNT; n++) {
    const instruction_map_t* map = instruction_map(n);
    if (!instruction_map_complete(map)) continue;
    if (keycode_model_matches(map->first_model, source) && strcmp(map->second_model, target) == 0) {
      if (reverse) *reverse = false;
      return map;
    }
    if (map->both_ways && strcmp(map->second_model, source) == 0 && strcmp(map->first_model, target) == 0) {
      if (reverse) *reverse = true;
      return map;
    }
  }
  return nullptr;
}

const instruction_map_entry_t* instruction_map_lookup(const instruction_map_t* map, bool reverse, const char* codes) {
  // Empty codes are refused because "" marks a missing counterpart: searching the 67 column for it
  // would hit SF 4.
  if (!map || !codes || !codes[0]) return nullptr;
  for (int32_t i = 0; i < map->count; i++) {
    const instruction_map_entry_t* e = &map->entries[i];
    if (strcmp(reverse ? e->second : e->first, codes) == 0) return e;
  }
  return nullptr;
}
