/*
 * Turns the manuals catalog into a menu list for one calculator. manuals_select first notes the
 * rows that fit the model and its card or modules, then goes over them again kind by kind, so
 * catalog order decides only within a kind. Its entries pass through manual_entry_append, which
 * drops repeated links and goes on counting when the caller's array is full. Entries borrow the
 * title and link pointers, so these must outlive the list.
 */
#include "native/manuals.h"

#include <cstring>
#include <initializer_list>

#include "core/util/strings.h"

const char manual_link_missing_text[] =
    "The link to this manual is not included in this program, so it cannot be opened.";

void manual_entry_append(manual_list_t* list, int group, int kind, bool separator, const char* title,
                         const char* link) {
  if (kind == MANUAL_ENTRY_ITEM && link) {
    // The count can run past the capacity, so the search stops at the entries really stored: with
    // capacity 2 and count 5 it reads two.
    int kept = list->count < list->capacity ? list->count : list->capacity;
    for (int i = 0; i < kept; i++) {
      const manual_entry_t& e = list->entries[i];
      if (e.group == group && e.link && strcmp(e.link, link) == 0) return;
    }
  }
  if (list->count < list->capacity)
    list->entries[list->count] = manual_entry_t{group, kind, separator, title, kind == MANUAL_ENTRY_ITEM ? link : nullptr};
  list->count++;
}

namespace {

// Comparing lengths first makes only whole names match: "41c" is found in "41cv|41c" at the second
// name, not inside the first.
bool model_listed(const char* models, const char* model) {
  size_t n = strlen(model);
  for (const char* p = models;;) {
    const char* bar = strchr(p, '|');
    size_t len = bar ? (size_t)(bar - p) : strlen(p);
    if (len == n && strncmp(p, model, n) == 0) return true;
    if (!bar) return false;
    p = bar + 1;
  }
}

const char* file_part(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; p++)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

// The folder and the letter case of the file do not matter: "roms/exppod.bin" fits the condition
// "module EXPPOD.BIN".
bool module_matches(const manual_row_t& row, const char* file) {
  static const char prefix[] = "module ";
  return file && strncmp(row.condition, prefix, sizeof prefix - 1) == 0 &&
         str_equal_nocase(file_part(file), row.condition + sizeof prefix - 1);
}

// Only card pac and module rows have their condition read; a row of another kind applies as soon
// as its model matches.
bool row_selected(const manual_row_t& row, const char* card_pac, const char* const* files, int file_count) {
  if (row.kind == MANUAL_CARD_PAC) {
    static const char prefix[] = "card ";
    return card_pac && strncmp(row.condition, prefix, sizeof prefix - 1) == 0 &&
           strcmp(card_pac, row.condition + sizeof prefix - 1) == 0;
  }
  if (row.kind == MANUAL_MODULE) {
    for (int f = 0; f < file_count; f++)
      if (module_matches(row, files[f])) return true;
    return false;
  }
  return true;
}

}  // namespace

int manuals_select(const char* model, const char* card_pac, const char* const* files, int file_count,
                   manual_entry_t* out, int capacity) {
  if (!model || !*model || capacity < 0) return 0;
  if (!files) file_count = 0;
  int selected[MANUAL_ENTRIES_MAX];
  int n = 0, applications = 0, collections = 0;
  for (int r = 0; r < MANUAL_CATALOG_ROWS && n < MANUAL_ENTRIES_MAX; r++) {
    const manual_row_t& row = manual_catalog[r];
    if (!model_listed(row.models, model) || !row_selected(row, card_pac, files, file_count)) continue;
    selected[n++] = r;
    // The totals must be known before the menu is laid out, because they decide on the submenus.
    applications += row.kind == MANUAL_APPLICATIONS;
    collections += row.kind == MANUAL_COLLECTION;
  }
  manual_list_t list = {out, capacity, 0};
  // The flag is used up by the next append, so one separator stands before a block and not before
  // each of its items.
  bool separator = false;
  auto append = [&](int group, int kind, const char* title, const char* link) {
    manual_entry_append(&list, group, kind, separator, title, link);
    separator = false;
  };
  auto items_of_kind = [&](int kind, int group) {
    for (int k = 0; k < n; k++) {
      const manual_row_t& row = manual_catalog[selected[k]];
      if (row.kind == kind) append(group, MANUAL_ENTRY_ITEM, row.title, row.link);
    }
  };
  for (int kind : {MANUAL_OWNERS, MANUAL_FURTHER, MANUAL_QUICK_REFERENCE}) items_of_kind(kind, MANUAL_GROUP_MENU);
  // Set only when something precedes it, so the menu cannot begin with a separator. Without
  // applications it waits for the library submenu.
  separator = list.count > 0;
  // Three applications stay in the menu itself; a fourth moves them all into a submenu.
  if (applications > 3) {
    append(MANUAL_GROUP_MENU, MANUAL_ENTRY_APPLICATIONS, "Applications", nullptr);
    items_of_kind(MANUAL_APPLICATIONS, MANUAL_GROUP_APPLICATIONS);
  } else {
    items_of_kind(MANUAL_APPLICATIONS, MANUAL_GROUP_MENU);
  }
  if (collections) {
    append(MANUAL_GROUP_MENU, MANUAL_ENTRY_COLLECTIONS, "Users' Library Solutions", nullptr);
    items_of_kind(MANUAL_COLLECTION, MANUAL_GROUP_COLLECTIONS);
  }
  separator = list.count > 0;
  items_of_kind(MANUAL_CARD_PAC, MANUAL_GROUP_MENU);
  // Going through the files first gives port order instead of catalog order. A module in two ports
  // selects its rows twice, and the append drops the repeats that have a link.
  for (int f = 0; f < file_count; f++)
    for (int k = 0; k < n; k++) {
      const manual_row_t& row = manual_catalog[selected[k]];
      if (row.kind == MANUAL_MODULE && module_matches(row, files[f]))
        append(MANUAL_GROUP_MENU, MANUAL_ENTRY_ITEM, row.title, row.link);
    }
  return list.count < capacity ? list.count : capacity;
}
