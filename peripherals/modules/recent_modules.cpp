/*
 * Keeps the list of recently used modules as text and combines it with the catalog into the rows a
 * port can choose from. Text is reduced to catalog rows first and written back from catalog file
 * names, so unknown or HP entries drop out on the next update.
 */
#include "peripherals/modules/recent_modules.h"

#include <cstring>

#include "peripherals/modules/mod_file.h"
#include "peripherals/modules/module_catalog.h"

namespace {

bool listed(const int* rows, int n, int row) {
  for (int i = 0; i < n; i++)
    if (rows[i] == row) return true;
  return false;
}

bool non_hp_row(int row) { return row >= 0 && row < CATALOG_ROWS && !catalog_modules[row].hp; }

}  // namespace

int recent_modules_parse(const char* text, int* rows, int cap) {
  if (!text || !rows) return 0;
  const int limit = cap < RECENT_MODULES_MAX ? cap : RECENT_MODULES_MAX;
  int n = 0;
  for (const char* line = text; *line && n < limit;) {
    const size_t length = strcspn(line, "\r\n");
    const int row = catalog_key_by_file(line, length);
    if (non_hp_row(row) && !listed(rows, n, row)) rows[n++] = row;
    line += length;
    while (*line == '\r' || *line == '\n') line++;
  }
  return n;
}

void recent_modules_add(const char* old_text, const char* file_name, char* text, size_t cap) {
  if (!text || !cap) return;
  int rows[RECENT_MODULES_MAX + 1];
  int n = 0;
  const int row = file_name ? catalog_key_by_file(file_name, strlen(file_name)) : -1;
  if (non_hp_row(row)) rows[n++] = row;
  int old[RECENT_MODULES_MAX];
  const int old_count = recent_modules_parse(old_text, old, RECENT_MODULES_MAX);
  // The new row already stands first, so its older entry is dropped, and the oldest row falls out
  // when the list is full.
  for (int i = 0; i < old_count && n < RECENT_MODULES_MAX; i++)
    if (!listed(rows, n, old[i])) rows[n++] = old[i];
  size_t used = 0;
  // old_text is fully parsed before this first write, so both may be the same buffer.
  text[0] = 0;
  for (int i = 0; i < n; i++) {
    const char* file = catalog_keys[rows[i]].file;
    const size_t length = strlen(file);
    // Room is needed for the name, its line feed and the final zero; the first name that does not
    // fit ends the text.
    if (used + length + 2 > cap) break;
    memcpy(text + used, file, length);
    used += length;
    text[used++] = '\n';
    text[used] = 0;
  }
}

int catalog_port_choices(const module_file_info_t* record, const char* recent, int* rows, int cap) {
  if (!rows || cap <= 0) return 0;
  int n = 0;
  for (int row = 0; row < CATALOG_ROWS && n < cap; row++)
    if (catalog_modules[row].hp) rows[n++] = row;
  // A module missing from the catalog is offered as PORT_CHOICE_OWN_MODULE. Adding the present
  // module before the recent rows keeps it from appearing twice.
  if (record && record->present && !catalog_is_hp_module(record) && n < cap) {
    const int row = catalog_index(record);
    rows[n++] = row >= 0 ? row : PORT_CHOICE_OWN_MODULE;
  }
  int recent_rows[RECENT_MODULES_MAX];
  const int r = recent_modules_parse(recent, recent_rows, RECENT_MODULES_MAX);
  for (int i = 0; i < r && n < cap; i++)
    if (!listed(rows, n, recent_rows[i])) rows[n++] = recent_rows[i];
  return n;
}
