/*
 * Matches probed module files to catalog rows and turns rows into paths, filtered lists and
 * display text. The lookup table and the full table share row numbers, so a row found in
 * catalog_keys also indexes catalog_modules. catalog_find tries the file name first and then scans
 * the keys; the index and HP tests build on its result. Searching folds case and accents one
 * character at a time, and the information text grows by appends to one bounded buffer.
 */
#include "peripherals/modules/module_catalog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/util/save_temp.h"
#include "peripherals/modules/mod_file.h"

static int ascii_lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

static bool same_ignoring_case(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (ascii_lower((unsigned char)a[i]) != ascii_lower((unsigned char)b[i])) return false;
  return true;
}

// The length test comes first, so text needs no NUL at its end, and a longer file name that merely
// starts with it does not match.
int catalog_key_by_file(const char* text, size_t n) {
  if (!text || n == 0) return -1;
  for (int row = 0; row < CATALOG_ROWS; row++) {
    const char* file = catalog_keys[row].file;
    if (strlen(file) == n && same_ignoring_case(file, text, n)) return row;
  }
  return -1;
}

const catalog_key_t* catalog_key_find_file(const char* file) {
  int row = file ? catalog_key_by_file(file, strlen(file)) : -1;
  return row < 0 ? nullptr : &catalog_keys[row];
}

const catalog_module_t* catalog_row_by_file(const char* file) {
  int row = file ? catalog_key_by_file(file, strlen(file)) : -1;
  return row < 0 ? nullptr : &catalog_modules[row];
}

// A summary with a name is judged by part number alone; an equal title does not help. The subtitle
// counts only when both name and part number are empty, and two empty texts are no match.
bool catalog_key_matches_info(const catalog_key_t* key, const module_file_info_t* info) {
  if (!key || !info) return false;
  if (info->name[0]) return key->part_number[0] && strcmp(key->part_number, info->name) == 0;
  return !key->part_number[0] && key->subtitle[0] && strcmp(key->subtitle, info->title) == 0;
}

const catalog_key_t* catalog_find(const module_file_info_t* info) {
  if (!info || !info->present) return nullptr;
  // The file name only proposes a row: a renamed file must still agree with its keys. If it does
  // not, the scan below goes by the keys and takes the lowest matching row.
  const catalog_key_t* candidate = catalog_key_find_file(info->file_name);
  if (candidate) {
    if (catalog_key_matches_info(candidate, info)) return candidate;
    // A row that knows neither key stands for a file that has neither.
    if (!candidate->part_number[0] && !candidate->subtitle[0] && !info->name[0] && !info->title[0]) return candidate;
  }
  for (int row = 0; row < CATALOG_ROWS; row++)
    if (catalog_key_matches_info(&catalog_keys[row], info)) return &catalog_keys[row];
  return nullptr;
}

int catalog_index(const module_file_info_t* info) {
  const catalog_key_t* key = catalog_find(info);
  // key points into catalog_keys, so the pointer difference is the row number.
  return key ? (int)(key - catalog_keys) : -1;
}

bool catalog_is_hp_module(const module_file_info_t* info) {
  int row = catalog_index(info);
  return row >= 0 && catalog_modules[row].hp;
}

void catalog_module_path(const char* root, const catalog_key_t* key, char* path, size_t cap) {
  if (!path || cap == 0) return;
  path[0] = 0;
  if (!root || !key || !key->file[0]) return;
  snprintf(path, cap, "%s/../modules/%s", root, key->file);
  // The fallback path is not checked, so it may name a file that does not exist.
  if (!is_regular_file(path)) snprintf(path, cap, "%s/modules/%s", root, key->file);
}

int folded_char_next(const char** cursor) {
  static const char folds[] = "aaaaaaaceeeeiiiidnooooo*ouuuuytsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
  const unsigned char* s = (const unsigned char*)*cursor;
  // UTF-8 writes U+00C0 to U+00FF as 0xC3 and a byte from 0x80 to 0xBF, which indexes the 64
  // folds: C3 A9 gives index 41 and C3 89 index 9, both 'e'. Other bytes advance by one.
  if (s[0] == 0xC3 && s[1] >= 0x80 && s[1] <= 0xBF) {
    *cursor += 2;
    return folds[s[1] - 0x80];
  }
  *cursor += 1;
  return ascii_lower(s[0]);
}

bool text_contains_folded(const char* text, const char* pattern) {
  if (!pattern || !*pattern) return true;
  if (!text) return false;
  for (const char* start = text; *start;) {
    const char* t = start;
    const char* p = pattern;
    bool equal = true;
    while (*p) {
      if (!*t || folded_char_next(&t) != folded_char_next(&p)) {
        equal = false;
        break;
      }
    }
    if (equal) return true;
    folded_char_next(&start);
  }
  return false;
}

bool catalog_row_visible(int row, int kind, const char* search) {
  if (row < 0 || row >= CATALOG_ROWS) return false;
  const catalog_module_t& m = catalog_modules[row];
  if (kind == 1 && !m.hp) return false;
  if (kind == 2 && m.hp) return false;
  if (!search || !*search) return true;
  const char* fields[] = {m.title, m.author, m.description, m.mod_title, m.functions, m.file};
  for (const char* f : fields)
    if (text_contains_folded(f, search)) return true;
  return false;
}

namespace {

struct info_text_t {
  char* text;
  size_t cap;
  size_t used;  // what fitted
  int length;   // everything, fitting or not
};

// The format must take two strings, so callers pass an empty one for an unused place. With cap 10
// and 7 bytes used, room is 2, so a 5-byte line adds 2 to used and 5 to length.
void info_append(info_text_t* t, const char* format, const char* a, const char* b) {
  char line[4096];
  int n = snprintf(line, sizeof line, format, a, b);
  if (n <= 0) return;
  t->length += n;
  if (!t->text || t->cap == 0) return;
  size_t room = t->cap - 1 - t->used;
  size_t take = (size_t)n < room ? (size_t)n : room;
  // The local buffer holds at most 4095 characters of a longer line, so the copy must stop there
  // although n is larger.
  if ((size_t)n >= sizeof line) take = take < sizeof line - 1 ? take : sizeof line - 1;
  memcpy(t->text + t->used, line, take);
  t->used += take;
  t->text[t->used] = 0;
}

}  // namespace

// A null text or zero cap still yields the length, so a caller can measure first and then allocate
// length + 1.
int catalog_info_text(int row, char* text, size_t cap) {
  if (text && cap) text[0] = 0;
  if (row < 0 || row >= CATALOG_ROWS) return 0;
  const catalog_module_t& m = catalog_modules[row];
  info_text_t t{text, cap, 0, 0};
  info_append(&t, "%s%s\n", m.title, m.hp ? " (HP)" : " (third party)");
  if (!m.available) info_append(&t, "Not available yet%s%s\n", "", "");
  if (m.author[0]) info_append(&t, "Author: %s%s\n", m.author, "");
  if (m.published[0]) info_append(&t, "Published: %s%s\n", m.published, "");
  if (m.part_number[0]) info_append(&t, "Part number: %s%s\n", m.part_number, "");
  if (m.mod_title[0]) {
    info_append(&t, "MOD title: %s%s", m.mod_title, "");
    if (m.version[0]) info_append(&t, ", version %s%s", m.version, "");
    info_append(&t, "%s%s\n", "", "");
  }
  if (m.size[0]) info_append(&t, "Size: %s%s\n", m.size, "");
  info_append(&t, "\n%s%s\n", m.description, "");
  info_append(&t, "\nOverlay: %s%s\n", m.overlay_names[0] ? m.overlay_names : "none", "");
  if (m.manual_title[0]) {
    if (m.manual_link[0])
      info_append(&t, "Manual: %s\n  %s\n", m.manual_title, m.manual_link);
    else
      info_append(&t, "Manual: %s%s\n", m.manual_title, "");
  } else {
    info_append(&t, "Manual: none known%s%s\n", "", "");
  }
  if (m.functions[0]) info_append(&t, "\nFunctions: %s%s\n", m.functions, "");
  if (m.file[0])
    info_append(&t, "\nFile: %s%s\n", m.file, "");
  else
    info_append(&t, "%s%s\n", "", "");
  info_append(&t, "Source: %s\n  %s\n", m.source_name, m.source_link);
  return t.length;
}
