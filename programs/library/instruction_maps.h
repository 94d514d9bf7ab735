// Verified instruction maps between pairs of key-code models: for each
// instruction of the first model, the second model's key codes for it and
// an optional issue note. Codes are written joined by blanks without
// leading zeros ("35 62", "-63 5"); an entry with a note or without a
// target text is an incompatible instruction.
#pragma once
#include <cstdint>

struct instruction_map_entry_t {
  const char* first;   // the first model's key codes, "" when it has none
  const char* second;  // the second model's key codes, "" when it has none
  const char* note;    // null for an instruction that behaves the same
};

struct instruction_map_t {
  const char* first_model;   // listings of its key-programming group map from it
  const char* second_model;
  bool both_ways;            // listings of the second model map back to the first
  // The HP-25 to HP-29C rules: codes written as digits only, numbers keyed
  // at the start or after R/S refused, and the 25's exit filled in.
  bool fills_exit;
  int32_t chart_size;        // the entries of the calculators' whole chart
  const instruction_map_entry_t* entries;
  int32_t count;             // the entries held here
};

enum { INSTRUCTION_MAP_SLOTS = 256, INSTRUCTION_MAP_COUNT = 3 };

// The maps in their fixed order: 67/97, 19C/29C, 25 to 29C.
const instruction_map_t* instruction_map(int n);
// A map holds its whole chart (only such a map is used to translate).
bool instruction_map_complete(const instruction_map_t* map);
// The complete map for a listing of `source` on `target`; *reverse tells
// whether the listing's model is the map's second model. Null for none.
const instruction_map_t* instruction_map_find(const char* source, const char* target, bool* reverse);
// The slot whose source column (the second column when reverse) holds
// `codes`; null when the map has no entry for it.
const instruction_map_entry_t* instruction_map_lookup(const instruction_map_t* map, bool reverse, const char* codes);
