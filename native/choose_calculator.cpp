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

namespace fs = std::filesystem;

bool calculators_root_find(const char* program_folder, char* root, size_t cap) {
  if (cap) root[0] = 0;
  static const char* const names[2] = {"faceplates", "calculators"};
  if (program_folder && *program_folder) {
    for (const char* name : names) {
      int n = snprintf(root, cap, "%s%c%s", program_folder, SKIN_PATH_SEP, name);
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
  if (cap) root[0] = 0;
  return false;
}

void choose_calculator_add_folder(const char* name) {
  if (skin_catalog_full() || !is_safe_name(name)) return;
  size_t len = strlen(name);
  static const char adaptive[] = "-adaptive";
  const size_t an = sizeof adaptive - 1;
  if (len > an && len - an <= 63 && strcmp(name + len - an, adaptive) == 0) {
    std::string stem(name, len - an);
    skin_catalog_add_model(name, stem.c_str());
    return;
  }
  if (skin_catalog_add_model(name, name)) return;
  for (const char* dash = strchr(name, '-'); dash; dash = strchr(dash + 1, '-')) {
    if (strcmp(dash + 1, "landscape") == 0 || strcmp(dash + 1, "portrait") == 0) continue;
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
  if (!root[0]) return;
  std::error_code ec;
  std::vector<std::string> names;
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
  if (pacs[0] && strlen(pacs) < sizeof pacs - 1 && is_directory(pacs)) pac_scan_folder(pacs);
  skin_catalog_load_variants();
  skin_catalog_sort();
}
