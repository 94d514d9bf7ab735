/*
 * Adds the skins named by each pac's manifest to the shared catalog, and ranks the skins outside
 * pacs by variants.txt. pac_scan_folder compares the newest file time of a pac with the stamps on
 * its entries, drops outdated entries and lets read_pac add the skins again. A model's definition
 * is found through an entry already in the catalog, so the ordinary skins have to be added before
 * the pacs are scanned. Scanning stops once the catalog reports that it is full.
 */
#include "skins/catalog/pac_scan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/util/platform_file.h"
#include "core/util/save_temp.h"
#include "core/util/strings.h"
#include "skins/catalog/pac_manifest.h"
#include "skins/catalog/skin_catalog.h"

namespace fs = std::filesystem;

namespace {

const size_t PATH_LIMIT = 4095;

std::string u8(const fs::path& p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// The names in a folder, "." names left out.
std::vector<std::string> folder_names(const char* folder, bool* ok) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(fs::u8path(folder), ec), end;
  *ok = !ec;
  // ok tells only whether the folder could be opened; an error on the way ends the list with the
  // names read so far.
  for (; !ec && it != end; it.increment(ec)) {
    std::string n = u8(it->path().filename());
    if (!n.empty() && n[0] != '.') names.push_back(n);
  }
  return names;
}

int64_t file_stamp(const std::string& path) {
  std::error_code ec;
  fs::file_time_type t = fs::last_write_time(fs::u8path(path), ec);
  if (ec) return 0;
  // The file clock's epoch differs between libraries: seconds since 1970,
  // through one offset taken once so that equal times give equal stamps.
  using std::chrono::seconds;
  static const int64_t offset =
      std::chrono::duration_cast<seconds>(std::chrono::system_clock::now().time_since_epoch()).count() -
      std::chrono::duration_cast<seconds>(fs::file_time_type::clock::now().time_since_epoch()).count();
  return std::chrono::duration_cast<seconds>(t.time_since_epoch()).count() + offset;
}

bool join(char* out, size_t cap, const char* a, const char* b) {
  // snprintf returns the length it wanted to write, so a path that was cut is noticed and refused.
  int n = snprintf(out, cap, "%s%c%s", a, SKIN_PATH_SEP, b);
  return n > 0 && (size_t)n <= PATH_LIMIT && (size_t)n < cap;
}

bool in_catalog(const char* model, const char* pac, const char* variant) {
  char name[128];
  // Must match the form skin_catalog_pac_name builds, such as "41cx-pac-classic" or, for a
  // variant, "41cx-pac-classic-dark".
  snprintf(name, sizeof name, "%s-pac-%s%s%s", model, pac, variant[0] ? "-" : "", variant);
  return skin_catalog_find_pac(name) != nullptr;
}

// Adds the skin and marks it as the pac's; the new entry, or none.
skin_catalog_entry_t* add_pac_skin(const char* model, const char* kml, const char* vcd) {
  if (!skin_catalog_add(model, kml, vcd)) return nullptr;
  // A new entry is appended, so it is the last one. The pointer is good only until the catalog is
  // sorted or entries are removed.
  return skin_catalog_entry_mut(skin_catalog_count() - 1);
}

void read_pac(const char* folder, const char* name, const pac_manifest_t* m, int64_t stamp) {
  for (int f = 0; f < m->face_count && !skin_catalog_full(); f++) {
    const pac_manifest_face_t* face = &m->faces[f];
    // A face whose base skin is already listed is skipped together with its variants.
    if (in_catalog(face->model, m->id, "")) continue;
    char vcd[SKIN_CATALOG_PATH_MAX], dir[SKIN_CATALOG_PATH_MAX], kml[SKIN_CATALOG_PATH_MAX];
    if (!skin_catalog_definition_path(face->model, vcd, sizeof vcd)) continue;
    // For model "41cx" in pac "classic" the skins are FOLDER/NAME/41cx-classic/41cx.kml and, for
    // variant "dark", 41cx-dark.kml beside it.
    int n = snprintf(dir, sizeof dir, "%s%c%s%c%s-%s", folder, SKIN_PATH_SEP, name, SKIN_PATH_SEP, face->model, m->id);
    if (n < 0 || (size_t)n > PATH_LIMIT || (size_t)n >= sizeof dir) continue;
    char file[64];
    snprintf(file, sizeof file, "%s.kml", face->model);
    if (!join(kml, sizeof kml, dir, file)) continue;
    skin_catalog_entry_t* e = add_pac_skin(face->model, kml, vcd);
    // Variants are tried only after their base skin has been accepted.
    if (!e) continue;
    str_copy_bounded(e->pac, m->id, sizeof e->pac);
    str_copy_bounded(e->pac_title, m->title, sizeof e->pac_title);
    e->stamp = stamp;
    int added = 0;
    for (int v = 0; v < face->variant_count && !skin_catalog_full(); v++) {
      const char* id = face->variants[v];
      if (in_catalog(face->model, m->id, id)) continue;
      snprintf(file, sizeof file, "%s-%s.kml", face->model, id);
      if (!join(kml, sizeof kml, dir, file)) continue;
      skin_catalog_entry_t* ve = add_pac_skin(face->model, kml, vcd);
      if (!ve) continue;
      str_copy_bounded(ve->pac, m->id, sizeof ve->pac);
      str_copy_bounded(ve->variant, id, sizeof ve->variant);
      // Counts from 1 over the variants really added: if the second of three is refused, the
      // others get 1 and 2. skin_catalog_compare uses it to keep the manifest's order.
      ve->variant_index = 1 + added++;
      ve->stamp = stamp;
    }
  }
}

bool id_fits_folder(const char* id, const char* name) {
  // The id normally has to repeat the folder's name; these three ids are accepted in a folder of
  // any name.
  return strcmp(id, name) == 0 || strcmp(id, "classic") == 0 || strcmp(id, "photo") == 0 ||
         strcmp(id, "basic") == 0;
}

}  // namespace

int64_t pac_folder_stamp(const char* folder) {
  bool ok;
  std::vector<std::string> names = folder_names(folder, &ok);
  if (!ok) return 0;
  int64_t newest = 0;
  for (const std::string& n : names) {
    char path[SKIN_CATALOG_PATH_MAX];
    if (!join(path, sizeof path, folder, n.c_str())) continue;
    if (is_regular_file(path)) {
      newest = std::max(newest, file_stamp(path));
    } else if (is_directory(path)) {
      bool sub_ok;
      for (const std::string& s : folder_names(path, &sub_ok)) {
        char inner[SKIN_CATALOG_PATH_MAX];
        // A path too long to join, or anything but a regular file, is passed over and does not
        // affect the stamp.
        if (join(inner, sizeof inner, path, s.c_str()) && is_regular_file(inner))
          newest = std::max(newest, file_stamp(inner));
      }
    }
  }
  return newest;
}

void pac_scan_folder(const char* folder) {
  bool ok;
  std::vector<std::string> names = folder_names(folder, &ok);
  // The structure takes about 53 KB, so it lives on the heap. One is enough for all pacs because
  // pac_manifest_read clears it first.
  auto manifest = std::make_unique<pac_manifest_t>();
  for (const std::string& name : names) {
    if (skin_catalog_full()) break;
    char pac[SKIN_CATALOG_PATH_MAX], path[SKIN_CATALOG_PATH_MAX];
    if (!join(pac, sizeof pac, folder, name.c_str()) || !join(path, sizeof path, pac, "manifest.xml") ||
        !is_regular_file(path))
      continue;
    if (!pac_manifest_read(path, manifest.get()) || !id_fits_folder(manifest->id, name.c_str())) continue;
    int64_t stamp = pac_folder_stamp(pac);
    bool current = false, stale = false;
    for (int i = 0; i < skin_catalog_count(); i++) {
      const skin_catalog_entry_t* e = skin_catalog_entry(i);
      if (strcmp(e->pac, manifest->id) != 0) continue;
      // With files last changed at 120, entries stamped 100 are stale and entries stamped 120 are
      // current. One current entry is enough to leave the whole pac alone.
      if (e->stamp >= stamp)
        current = true;
      else
        stale = true;
    }
    if (current) continue;
    // Has to come before read_pac, which would otherwise find the old entries through in_catalog
    // and skip their faces.
    if (stale) skin_catalog_remove_pac(manifest->id);
    read_pac(folder, name.c_str(), manifest.get(), stamp);
  }
  // New entries were appended at the end, so the order is restored once, after the last pac.
  skin_catalog_sort();
}

void skin_catalog_load_variants() {
  char path[SKIN_CATALOG_PATH_MAX];
  if (!skin_catalog_root()[0] || !join(path, sizeof path, skin_catalog_root(), "variants.txt")) return;
  FILE* f = platform_file_open_read(path);
  if (!f) return;
  char line[1024];
  while (fgets(line, sizeof line, f)) {
    // The rest of a line longer than the buffer is dropped with it.
    if (!strchr(line, '\n') && !feof(f)) {
      int c;
      while ((c = fgetc(f)) != EOF && c != '\n') {
      }
    }
    char* words[64];
    int count = 0;
    // strtok cuts the line in place, so the words point into line and last only until the next
    // fgets. At most 64 are taken: the model and 63 suffixes.
    for (char* w = strtok(line, " \t\r\n\v\f"); w && count < 64; w = strtok(nullptr, " \t\r\n\v\f"))
      words[count++] = w;
    if (count < 2 || !is_safe_name(words[0])) continue;
    for (int i = 0; i < skin_catalog_count(); i++) {
      skin_catalog_entry_t* e = skin_catalog_entry_mut(i);
      // Skins from pacs take their order from the manifest and are left out here.
      if (e->pac[0] || strcmp(e->model, words[0]) != 0) continue;
      const char* suffix;
      size_t n;
      skin_catalog_folder_suffix(e, &suffix, &n);
      // With the line "41cx landscape adaptive", the skin in folder 41cx-adaptive gets order 2. A
      // skin whose suffix is not listed keeps its order, which is 0 for a new entry and sorts
      // after the listed ones.
      for (int j = 1; j < count; j++) {
        if (strlen(words[j]) == n && memcmp(words[j], suffix, n) == 0) {
          e->variant_order = j;
          break;
        }
      }
    }
  }
  fclose(f);
}
