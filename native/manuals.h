// The HP Documentation menu: the built-in catalog of manuals, the choice of
// the manuals that belong to a calculator (its model, the card pac of the
// card in the reader, the modules or ROMs installed) and their menu order.
#pragma once
#include <cstddef>

struct calc_t;

enum {
  MANUAL_ENTRIES_MAX = 128,
  MANUAL_COMMAND_FIRST = 28000,
  MANUAL_CATALOG_ROWS = 379,
  MANUAL_FILE_NAME_MAX = 64,
  MANUAL_FILES_MAX = 4,
};

enum manual_kind_t : int {
  MANUAL_OWNERS = 0,
  MANUAL_FURTHER = 1,
  MANUAL_QUICK_REFERENCE = 2,
  MANUAL_APPLICATIONS = 3,
  MANUAL_COLLECTION = 4,
  MANUAL_CARD_PAC = 5,
  MANUAL_MODULE = 6,
};

// One row of the catalog: the models it applies to ('|'-separated, compared
// exactly), its kind, its condition ("always", "card <pac>" or
// "module <file>"), the menu text and the document's web link (none while
// the program does not carry it).
struct manual_row_t {
  const char* models;
  int kind;
  const char* condition;
  const char* title;
  const char* link;
};
extern const manual_row_t manual_catalog[MANUAL_CATALOG_ROWS];

enum manual_group_t : int { MANUAL_GROUP_MENU = 0, MANUAL_GROUP_APPLICATIONS = 1, MANUAL_GROUP_COLLECTIONS = 2 };
enum manual_entry_kind_t : int { MANUAL_ENTRY_ITEM = 0, MANUAL_ENTRY_APPLICATIONS = 1, MANUAL_ENTRY_COLLECTIONS = 2 };

struct manual_entry_t {
  int group;       // manual_group_t: the menu itself or one of its submenus
  int kind;        // manual_entry_kind_t: an item or the start of a submenu
  bool separator;  // a separator before it
  const char* title;
  const char* link;  // none for a submenu, and for a manual whose link is not included
};

// An entry list being filled: entries beyond the capacity are counted, not kept.
struct manual_list_t {
  manual_entry_t* entries;
  int capacity;
  int count;
};

// Appends an entry; an item whose link already occurs in the same group is
// skipped. Items without a link are different manuals and are never merged.
void manual_entry_append(manual_list_t* list, int group, int kind, bool separator, const char* title,
                         const char* link);

// The entries for a model, the card pac of the card in the reader (or none)
// and the installed module or ROM file names in port order; the count, at
// most the capacity; 0 for an empty model name.
int manuals_select(const char* model, const char* card_pac, const char* const* files, int file_count,
                   manual_entry_t* out, int capacity);

// The entries for the calculator in the window; 0 without a calculator,
// skin or model name.
int manuals_menu_entries(calc_t* calc, manual_entry_t* out, int capacity);

// Whether the menu may hand the link to the shell: an https address with a
// host and no blank, control character or quote, so that the shell can only
// show a web page.
bool manual_link_allowed(const char* link);

// The box a manual entry without an included link shows.
extern const char manual_link_missing_text[];
