// Mnemonic tables of the Voyager models (10c, 11c, 12c, 15c, 16c).
#pragma once

enum { DM_MODELS = 5 };

struct dm_mnemonic_t {
  const char* keys;      // key-code text as the LCD shows it, e.g. "42 21 11"
  const char* mnemonic;  // UTF-8
};

struct dm_mnemonic_table_t {
  const dm_mnemonic_t* rows;
  int count;
};

// Index 0..4 for the 10c, 11c, 12c, 15c and 16c.
extern const dm_mnemonic_table_t dm_mnemonic_tables[DM_MODELS];

// "Program Top" for an empty text; the model's row by binary search for a
// model number 1..5; none otherwise.
const char* dm_mnemonic_lookup(int model, const char* keys);
