/*
 * Fills the skin catalog from the folders on disk and makes the menu texts from it.
 * choose_calculator_scan must run first, because the item functions read the shared catalog and
 * have no list of their own. Their indices point into that catalog and do not survive another
 * scan.
 */
#include "native/choose_calculator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/util/save_temp.h"
#include "core/util/strings.h"
#include "skins/catalog/pac_scan.h"
#include "skins/catalog/skin_catalog.h"
#include "skins/catalog/skin_menu.h"
#include "native/menu_model.h"
#include "native/platform_process.h"

namespace fs = std::filesystem;

// Tries the program folder before the current folder, and "faceplates" before "calculators" in
// each; the first existing folder wins.
bool calculators_root_find(const char* program_folder, char* root, size_t cap) {
  if (cap) root[0] = 0;
  static const char* const names[2] = {"faceplates", "calculators"};
  if (program_folder && *program_folder) {
    for (const char* name : names) {
      int n = snprintf(root, cap, "%s%c%s", program_folder, SKIN_PATH_SEP, name);
      // snprintf returns the length it wanted to write, so n < cap refuses a path that was cut
      // short and might name another folder.
      if (n > 0 && n <= 4095 && (size_t)n < cap && is_directory(root)) return true;
    }
  }
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (!ec) {
    std::u8string base = cwd.u8string();
    for (const char* name : names) {
      std::string path = std::string(base.begin(), base.end()) + SKIN_PATH_SEP + name;
      if (path.size() <= 4095 && path.size() < cap && is_directory(path.c_str())) {
        memcpy(root, path.c_str(), path.size() + 1);
        return true;
      }
    }
  }
  // A rejected candidate may still stand in root, and callers take an empty root for not found.
  if (cap) root[0] = 0;
  return false;
}

void choose_calculator_add_folder(const char* name) {
  if (skin_catalog_full() || !is_safe_name(name)) return;
  size_t len = strlen(name);
  static const char adaptive[] = "-adaptive";
  const size_t an = sizeof adaptive - 1;
  // The suffix is cut off to get the model: "41CV-adaptive" has 13 characters, 9 of them the
  // suffix, which leaves "41CV". A folder named just "-adaptive" fails the first test.
  if (len > an && len - an <= 63 && strcmp(name + len - an, adaptive) == 0) {
    std::string stem(name, len - an);
    skin_catalog_add_model(name, stem.c_str());
    return;
  }
  // The whole name is tried as the model first, then the part before each dash, shortest first:
  // "41-cv-big" is tried as "41-cv-big", "41" and "41-cv". The first one the catalog accepts ends
  // the search.
  if (skin_catalog_add_model(name, name)) return;
  for (const char* dash = strchr(name, '-'); dash; dash = strchr(dash + 1, '-')) {
    // An orientation is not cut off, so "15c-landscape" is not entered under the model "15c".
    if (strcmp(dash + 1, "landscape") == 0 || strcmp(dash + 1, "portrait") == 0) continue;
    // Later dashes only give longer models, so the search can stop here.
    if (dash - name > 63) break;
    std::string model(name, (size_t)(dash - name));
    if (skin_catalog_add_model(name, model.c_str())) return;
  }
}

void choose_calculator_scan(const char* program_folder) {
  char root[CALCULATORS_PATH_MAX];
  calculators_root_find(program_folder, root, sizeof root);
  skin_catalog_clear();
  skin_catalog_set_root(root);
  // The catalog has been emptied by now, so without a root it stays empty instead of showing old
  // entries.
  if (!root[0]) return;
  std::error_code ec;
  std::vector<std::string> names;
  // A read error ends the loop, and the names gathered up to then are still added.
  for (fs::directory_iterator it(fs::u8path(root), ec), end; !ec && it != end; it.increment(ec)) {
    std::u8string n = it->path().filename().u8string();
    names.emplace_back(n.begin(), n.end());
  }
  for (const std::string& name : names) {
    if (skin_catalog_full()) break;
    choose_calculator_add_folder(name.c_str());
  }
  // The pacs beside the skins root, then the orders of variants.txt.
  char pacs[CALCULATORS_PATH_MAX];
  str_copy_bounded(pacs, root, sizeof pacs);
  path_strip_last(pacs);
  str_append_bounded(pacs, SKIN_PATH_SEP == '/' ? "/faceplate-pacs" : "\\faceplate-pacs", sizeof pacs);
  // A completely filled buffer may hold a cut path, so it is not scanned.
  if (pacs[0] && strlen(pacs) < sizeof pacs - 1 && is_directory(pacs)) pac_scan_folder(pacs);
  // Runs after the folders and the pacs have been added, so that entries from both are in the
  // catalog; sorting comes last.
  skin_catalog_load_variants();
  skin_catalog_sort();
}

int choose_calculator_items(int* indices, int cap) {
  int n = 0;
  for (int i = 0; i < skin_catalog_count() && n < cap; i++) {
    const skin_catalog_entry_t* e = skin_catalog_entry(i);
    // Keeps an entry only when the lookup by its model leads back to that same entry, so a model
    // with several skins gives one item.
    if (skin_catalog_find(e->model) == e) indices[n++] = i;
  }
  return n;
}

// "15C" becomes "HP-15C"; a title that starts with a letter stays as it is.
static const char* digit_prefix(const char* title) { return title[0] >= '0' && title[0] <= '9' ? "HP-" : ""; }

void choose_calculator_item_text(const skin_catalog_entry_t* e, char* out, size_t cap) {
  char text[400];  // the title and the platform label, whole
  const char* title = e->title[0] ? e->title : e->model;
  if (e->platform[0])
    snprintf(text, sizeof text, "%s%s (%s)", digit_prefix(title), title, e->platform);
  else
    snprintf(text, sizeof text, "%s%s", digit_prefix(title), title);
  if (cap > (size_t)CHOOSE_ITEM_TEXT_MAX) cap = CHOOSE_ITEM_TEXT_MAX;
  menu_text_escape(text, out, cap);
}

// A path made full, with '/' as '\', for comparing without case.
static void comparable_path(const char* path, char* out, size_t cap) {
  // A path that cannot be made full is compared as given.
  if (!platform_full_path(path, out, cap)) str_copy_bounded(out, path, cap);
  for (char* p = out; *p; p++)
    if (*p == '/') *p = '\\';
}

void recent_item_text(int k, const char* path, char* out, size_t cap) {
  char label[1024];
  label[0] = 0;
  char want[CALCULATORS_PATH_MAX], have[CALCULATORS_PATH_MAX];
  comparable_path(path, want, sizeof want);
  // Stops at the first titled entry whose path matches, ignoring case.
  for (int i = 0; i < skin_catalog_count() && !label[0]; i++) {
    const skin_catalog_entry_t* e = skin_catalog_entry(i);
    if (!e->title[0]) continue;
    comparable_path(e->kml_path, have, sizeof have);
    if (!str_equal_nocase(want, have)) continue;
    const char* detail = e->pac_title[0] ? e->pac_title : e->label;
    // The label "Default" tells the user nothing, so only the title is shown then.
    if (detail[0] && !str_equal_nocase(detail, "Default"))
      snprintf(label, sizeof label, "%s%s (%s)", digit_prefix(e->title), e->title, detail);
    else
      snprintf(label, sizeof label, "%s%s", digit_prefix(e->title), e->title);
  }
  // No entry matched, so the file name stands in: "C:\skins\41.kml" gives "41.kml".
  if (!label[0]) {
    const char* name = path;
    for (const char* p = path; *p; p++)
      if (*p == '/' || *p == '\\') name = p + 1;
    str_copy_bounded(label, name, sizeof label);
  }
  if (cap > (size_t)RECENT_ITEM_TEXT_MAX) cap = RECENT_ITEM_TEXT_MAX;
  // k counts from 0, so the first item starts with "&1 ". This & marks the menu key and is written
  // directly; only the label goes through menu_text_escape.
  int n = snprintf(out, cap, "&%d ", k + 1);
  // Also keeps cap - n below from wrapping around when the number alone fills the buffer.
  if (n < 0 || (size_t)n >= cap) return;
  menu_text_escape(label, out + n, cap - (size_t)n);
}
