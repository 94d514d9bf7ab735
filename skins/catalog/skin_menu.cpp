/*
 * Turns the sorted skin catalog into menu items for the model on show. The select menu gets the
 * default skin and the base skin of its pacs, then a browse item; the variants menu gets the skins
 * that share the current pac. Both rest on the current pac, found by comparing model and
 * normalised path. Command ids carry catalog indexes, so a menu must be filled again once the
 * catalog is reordered.
 */
#include "skins/catalog/skin_menu.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/util/strings.h"
#include "skins/catalog/skin_catalog.h"

namespace fs = std::filesystem;

namespace {

// Relative paths start at the process's working directory, and ".." is folded as text, without
// following links. Only A to Z are lowercased, so accented capitals still differ. Empty input or a
// result over 4096 bytes fails.
bool full_path(const char* p, std::string* out) {
  if (!p || !*p) return false;
  std::error_code ec;
  fs::path full = fs::absolute(fs::u8path(p), ec);
  if (ec) return false;
  std::u8string s = full.lexically_normal().u8string();
  out->assign(s.begin(), s.end());
  if (out->size() > 4096) return false;
  for (char& c : *out) {
    if (c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  }
  return true;
}

bool has_current(const skin_menu_current_t* c) { return c && c->model && c->model[0] && c->kml_path; }

// Items past the limit are dropped silently. A full catalog still fits: 256 entries, a separator
// and the browse item make 258 of 260.
void add_item(skin_menu_t* menu, const char* text, int command, bool checked) {
  if (menu->count >= SKIN_MENU_ITEMS) return;
  skin_menu_item_t* it = &menu->items[menu->count++];
  str_copy_bounded(it->text, text, sizeof it->text);
  it->command = command;
  it->checked = checked;
  it->separator = false;
}

void add_separator(skin_menu_t* menu) {
  if (menu->count >= SKIN_MENU_ITEMS) return;
  skin_menu_item_t* it = &menu->items[menu->count++];
  memset(it, 0, sizeof *it);
  it->separator = true;
}

}  // namespace

bool same_path(const char* a, const char* b) {
  std::string fa, fb;
  return full_path(a, &fa) && full_path(b, &fb) && fa == fb;
}

void path_strip_last(char* path) {
  char* last = nullptr;
  for (char* p = path; *p; p++)
    if (*p == '/' || *p == '\\') last = p;
  if (last)
    *last = 0;
  else
    path[0] = 0;
}

// The result points into the catalog entry, so use it before the catalog changes.
const char* skin_catalog_current_pac(const skin_menu_current_t* current) {
  if (!has_current(current)) return "";
  for (int i = 0; i < skin_catalog_count(); i++) {
    const skin_catalog_entry_t* e = skin_catalog_entry(i);
    if (e->pac[0] && strcmp(e->model, current->model) == 0 && same_path(e->kml_path, current->kml_path))
      return e->pac;
  }
  return "";
}

int skin_catalog_count_variants(const skin_menu_current_t* current, const char* pac) {
  if (!has_current(current)) return 0;
  int n = 0;
  for (int i = 0; i < skin_catalog_count(); i++) {
    const skin_catalog_entry_t* e = skin_catalog_entry(i);
    if (strcmp(e->model, current->model) != 0) continue;
    if (pac[0] ? strcmp(e->pac, pac) == 0 && e->variant[0]
               : !e->pac[0] && skin_catalog_kind(e) == SKIN_KIND_OTHER)
      n++;
  }
  return n;
}

void skin_menu_fill(skin_menu_t* menu, skin_menu_kind_t kind, const skin_menu_current_t* current) {
  menu->count = 0;
  if (!has_current(current)) return;
  const skin_catalog_entry_t* def = skin_catalog_find(current->model);
  const char* current_pac = skin_catalog_current_pac(current);
  for (int i = 0; i < skin_catalog_count(); i++) {
    const skin_catalog_entry_t* e = skin_catalog_entry(i);
    if (strcmp(e->model, current->model) != 0) continue;
    bool is_default = e == def;
    const char* name = e->label[0] ? e->label : e->title;
    bool checked = same_path(e->kml_path, current->kml_path);
    // Entry ids run from 1000 to 1255, which leaves 1256 free for the default.
    int command = is_default ? SKIN_MENU_DEFAULT_COMMAND : SKIN_MENU_ENTRY_COMMAND + i;
    if (kind == SKIN_MENU_SELECT) {
      if (!is_default && !(e->pac[0] && !e->variant[0])) continue;
      const char* pac = is_default ? "" : e->pac;
      if (is_default) {
        name = "Default";
        checked = current_pac[0] == 0;
      } else {
        if (e->pac_title[0]) name = e->pac_title;
        // Comparing pacs instead of paths keeps the pac's item checked while one of its variants
        // is showing.
        checked = strcmp(e->pac, current_pac) == 0;
      }
      int variants = skin_catalog_count_variants(current, pac);
      char count[32] = "";
      // The base skin counts too: dark and light beside it give "3 Variants".
      if (variants > 0) snprintf(count, sizeof count, ", %d Variants", variants + 1);
      char text[SKIN_MENU_TEXT_MAX];
      snprintf(text, sizeof text, "%s (%s, %s%s)", name, e->face_skin ? "Adaptive" : "Bitmap",
               e->paired_faces ? "Follows Rotation" : e->orientation == 1 ? "Horizontal" : "Vertical", count);
      add_item(menu, text, command, checked);
    } else {
      if (strcmp(e->pac, current_pac) != 0 || !(is_default || skin_catalog_kind(e) == SKIN_KIND_OTHER)) continue;
      // Inside a pac, the base skin without a label is listed as "Default".
      if (current_pac[0] && !e->variant[0] && !e->label[0]) name = "Default";
      add_item(menu, name, command, checked);
    }
  }
  if (kind == SKIN_MENU_SELECT) {
    if (menu->count > 0) add_separator(menu);
    add_item(menu, "Browse...", SKIN_MENU_BROWSE_COMMAND, false);
  }
}
