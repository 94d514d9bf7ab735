// The built-in catalog of HP-41 modules: 438 rows, HP's own first (0..31).
// Row numbers are the identity of an entry; an unknown cell is empty.
#pragma once
#include <cstddef>

struct module_file_info_t;

enum { CATALOG_ROWS = 438, CATALOG_HP_ROWS = 32 };

struct catalog_module_t {
  unsigned char hp;
  unsigned char available;
  const char* file;
  const char* title;
  const char* part_number;
  const char* mod_title;
  const char* version;
  const char* author;
  const char* published;
  const char* description;
  const char* size;
  const char* functions;
  const char* overlay_names;
  const char* overlay_files;
  const char* manual_title;
  const char* manual_link;
  const char* source_name;
  const char* source_link;
};

// The lookup row: the subtitle is the MOD title as a probe reads it when the
// part number is empty, else empty.
struct catalog_key_t {
  const char* part_number;
  const char* file;
  const char* title;
  const char* subtitle;
};

extern const catalog_module_t catalog_modules[CATALOG_ROWS];
extern const catalog_key_t catalog_keys[CATALOG_ROWS];

// The first row whose file name is exactly the n bytes of text, ignoring
// ASCII case; -1 when none (or n is 0).
int catalog_key_by_file(const char* text, size_t n);
const catalog_key_t* catalog_key_find_file(const char* file);
const catalog_module_t* catalog_row_by_file(const char* file);
// Whether the lookup row names the module that the summary describes.
bool catalog_key_matches_info(const catalog_key_t* key, const module_file_info_t* info);
const catalog_key_t* catalog_find(const module_file_info_t* info);
int catalog_index(const module_file_info_t* info);
bool catalog_is_hp_module(const module_file_info_t* info);
// "<root>/../modules/<file>" when that file exists, else "<root>/modules/<file>".
void catalog_module_path(const char* root, const catalog_key_t* key, char* path, size_t cap);
// kind 0 all, 1 HP only, 2 others only.
bool catalog_row_visible(int row, int kind, const char* search);
// The full length of the information text; the text cut to the capacity.
int catalog_info_text(int row, char* text, size_t cap);
// Case- and accent-folded substring search over UTF-8 text.
bool text_contains_folded(const char* text, const char* pattern);
int folded_char_next(const char** cursor);
