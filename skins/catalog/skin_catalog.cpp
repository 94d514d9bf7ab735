/*
 * Keeps the skin catalog in a fixed array, to which skin_catalog_add appends a skin once its files
 * exist and it has been validated and loaded. Lookups scan the array from the front, so the order
 * set by skin_catalog_sort decides which of several skins of a model is found. Indices and entry
 * pointers name places in the array; sorting, removing or clearing changes what they refer to. The
 * folder a skin lies in carries meaning: its name gives the kind and the version or variant
 * suffix, and its place in the tree leads to the calculator definition.
 */
#include "skins/catalog/skin_catalog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/util/model_id.h"
#include "core/util/save_temp.h"
#include "core/util/strings.h"
#include "skins/catalog/definition_peek.h"
#include "skins/kml_skin.h"
#include "skins/skin_validate.h"

namespace {

skin_catalog_entry_t entries[SKIN_CATALOG_MAX];
int entry_count;
bool catalog_full;
char root[SKIN_CATALOG_PATH_MAX];

bool is_sep(char c) { return c == '/' || c == '\\'; }

// The name of the folder holding the file: [*start, *end).
bool parent_folder(const char* path, const char** start, const char** end) {
  const char* last = nullptr;
  for (const char* p = path; *p; p++)
    if (is_sep(*p)) last = p;
  if (!last) return false;
  const char* s = last;
  while (s > path && !is_sep(s[-1])) s--;
  *start = s;
  *end = last;
  return true;
}

bool folder_is(const char* start, const char* end, const char* name) {
  size_t n = strlen(name);
  return (size_t)(end - start) == n && strncmp(start, name, n) == 0;
}

bool folder_is_nocase(const char* start, const char* end, const char* name) {
  size_t n = strlen(name);
  if ((size_t)(end - start) != n) return false;
  for (size_t i = 0; i < n; i++) {
    char a = start[i], b = name[i];
    if (a >= 'A' && a <= 'Z') a = (char)(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = (char)(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

// The keys, in order: model, skins outside pacs before those in pacs, base skins before variants,
// kind, the order from variants.txt, and last the version or name. A 0 means a tie under these
// rules, which skin_catalog_sort settles by path.
int skin_catalog_compare(const skin_catalog_entry_t* a, const skin_catalog_entry_t* b) {
  int c = strcmp(a->model, b->model);
  if (c) return c;
  bool pa_ = a->pac[0] != 0, pb_ = b->pac[0] != 0;
  if (pa_ != pb_) return pa_ ? 1 : -1;
  bool va = a->variant[0] != 0, vb = b->variant[0] != 0;
  if (va != vb) return va ? 1 : -1;
  int ka = skin_catalog_kind(a), kb = skin_catalog_kind(b);
  if (ka != kb) return ka - kb;
  if (!pa_ && !pb_ && a->variant_order != b->variant_order) {
    // Order 0 means not listed, and such skins follow the listed ones.
    if (!a->variant_order) return 1;
    if (!b->variant_order) return -1;
    return a->variant_order - b->variant_order;
  }
  const char *sa, *sb;
  size_t na, nb;
  // The test above has made va and vb equal, so the else branch handles two base skins.
  if (va && vb) {
    c = strcmp(a->pac, b->pac);
    if (c) return c;
    if (a->variant_index != b->variant_index) return a->variant_index < b->variant_index ? -1 : 1;
    sa = a->variant;
    na = strlen(sa);
    sb = b->variant;
    nb = strlen(sb);
  } else {
    skin_catalog_folder_suffix(a, &sa, &na);
    skin_catalog_folder_suffix(b, &sb, &nb);
  }
  long long xa = skin_version_number(sa, na), xb = skin_version_number(sb, nb);
  // Without a version on either side the paths decide. Otherwise the higher number comes first, so
  // "v10" precedes "v9", and any version precedes a name without one, which counts as -1.
  if (xa == -1 && xb == -1) return strcmp(a->kml_path, b->kml_path);
  if (xa == xb) return 0;
  return xa > xb ? -1 : 1;
}

void skin_catalog_folder_suffix(const skin_catalog_entry_t* e, const char** s, size_t* n) {
  const char *start, *end;
  size_t m = strlen(e->model);
  *s = "";
  *n = 0;
  if (!parent_folder(e->kml_path, &start, &end)) return;
  // "41cx-landscape" gives "landscape". The suffix points into the entry's path and runs on into
  // the file name, so callers must use the length.
  if ((size_t)(end - start) > m && strncmp(start, e->model, m) == 0 && start[m] == '-') {
    *s = start + m + 1;
    *n = (size_t)(end - start) - m - 1;
  }
}

long long skin_version_number(const char* s, size_t n) {
  if (n < 2 || s[0] != 'v') return -1;
  long long v = 0;
  for (size_t i = 1; i < n; i++) {
    if (s[i] < '0' || s[i] > '9') return -1;
    // Once v has nine significant digits the rest are checked but not added, which rules out
    // overflow: "v12345678901" gives 123456789.
    if (v <= 999999999 / 10) v = v * 10 + (s[i] - '0');
  }
  return v;
}

void skin_catalog_set_root(const char* r) { str_copy_bounded(root, r ? r : "", sizeof root); }
const char* skin_catalog_root() { return root; }

void skin_catalog_clear() {
  // The old entries stay in memory; skin_catalog_add wipes each slot before using it again.
  entry_count = 0;
  catalog_full = false;
}

int skin_catalog_count() { return entry_count; }
bool skin_catalog_full() { return catalog_full; }
const skin_catalog_entry_t* skin_catalog_entry(int i) { return i >= 0 && i < entry_count ? &entries[i] : nullptr; }

bool skin_catalog_add(const char* model, const char* kml_path, const char* definition_path) {
  if (!model || !kml_path || !definition_path || !is_regular_file(kml_path) || !is_regular_file(definition_path))
    return false;
  skin_check_t check;
  char text[256];
  // The model found by validation has to equal the requested one exactly, including case.
  if (!skin_validate(kml_path, &check, text, sizeof text) || strcmp(check.model, model) != 0) return false;
  kml_diag_t diag = {};
  diag.silent = true;
  kml_skin_t* skin = kml_load(kml_path, &diag);
  if (!skin) return false;
  // The flag is raised only when a valid skin finds no place, so a catalog holding exactly
  // SKIN_CATALOG_MAX entries does not yet report full.
  if (entry_count >= SKIN_CATALOG_MAX) {
    catalog_full = true;
    kml_free(skin);
    return false;
  }
  skin_catalog_entry_t* e = &entries[entry_count];
  // Clears what a former entry may have left. The pac, variant, order and stamp fields must start
  // empty, as read_pac fills them in later only for skins of a pac.
  memset(e, 0, sizeof *e);
  str_copy_bounded(e->model, model, sizeof e->model);
  str_copy_bounded(e->kml_path, kml_path, sizeof e->kml_path);
  str_copy_bounded(e->title, skin->title && skin->title[0] ? skin->title : model, sizeof e->title);
  str_copy_bounded(e->label, skin->label ? skin->label : "", sizeof e->label);
  e->face_skin = check.face_skin;
  e->paired_faces = check.paired_faces;
  e->orientation = check.orientation;
  definition_platform_peek(definition_path, e->platform, sizeof e->platform);
  // The strings have been copied into the entry, so the skin is no longer needed.
  kml_free(skin);
  entry_count++;
  return true;
}

bool skin_catalog_add_model(const char* folder, const char* model) {
  char kml[SKIN_CATALOG_PATH_MAX], vcd[SKIN_CATALOG_PATH_MAX];
  int n = snprintf(kml, sizeof kml, "%s%c%s%c%s.kml", root, SKIN_PATH_SEP, folder, SKIN_PATH_SEP, model);
  if (!root[0] || n < 0 || n >= (int)sizeof kml) return false;
  // The definition in the shared calculators folder is preferred; if it is not there, the one
  // beside the skin is used.
  if (!faceplate_definition_path(kml, model, vcd, sizeof vcd) || !is_regular_file(vcd)) {
    n = snprintf(vcd, sizeof vcd, "%s%c%s%c%s.vcd", root, SKIN_PATH_SEP, folder, SKIN_PATH_SEP, model);
    if (n < 0 || n >= (int)sizeof vcd) return false;
  }
  return skin_catalog_add(model, kml, vcd);
}

// Equal entries by the rules keep a fixed order through their KML paths, so
// the order (and the menu's command ids) never depends on the sort routine.
void skin_catalog_sort() {
  std::stable_sort(entries, entries + entry_count, [](const skin_catalog_entry_t& a, const skin_catalog_entry_t& b) {
    int c = skin_catalog_compare(&a, &b);
    if (c) return c < 0;
    return strcmp(a.kml_path, b.kml_path) < 0;
  });
}

skin_catalog_entry_t* skin_catalog_entry_mut(int i) { return i >= 0 && i < entry_count ? &entries[i] : nullptr; }

void skin_catalog_remove_pac(const char* pac) {
  // Moves the remaining entries forward in place, keeping their order. pac must not be empty,
  // because skins outside pacs carry an empty id and would match.
  int kept = 0;
  for (int i = 0; i < entry_count; i++) {
    if (strcmp(entries[i].pac, pac) == 0) continue;
    if (kept != i) entries[kept] = entries[i];
    kept++;
  }
  entry_count = kept;
}

const skin_catalog_entry_t* skin_catalog_find(const char* name) {
  if (!name || !*name) return nullptr;
  // Model names are tried over the whole catalog before any pac or folder name, so a model match
  // wins even when it stands later.
  for (int i = 0; i < entry_count; i++)
    if (str_equal_nocase(entries[i].model, name)) return &entries[i];
  return skin_catalog_find_pac(name);
}

const skin_catalog_entry_t* skin_catalog_find_pac(const char* name) {
  if (!name || !*name) return nullptr;
  for (int i = 0; i < entry_count; i++) {
    const skin_catalog_entry_t* e = &entries[i];
    char pac[96];
    skin_catalog_pac_name(e, pac, sizeof pac);
    if (pac[0] && str_equal_nocase(pac, name)) return e;
    const char *start, *end;
    // Variants share the folder of their base skin, so a folder name stands for the base skin
    // only.
    if (!e->variant[0] && parent_folder(e->kml_path, &start, &end) && folder_is_nocase(start, end, name)) return e;
  }
  return nullptr;
}

int skin_catalog_kind(const skin_catalog_entry_t* e) {
  const char *start, *end;
  if (e->pac[0] || !parent_folder(e->kml_path, &start, &end)) return SKIN_KIND_OTHER;
  size_t m = strlen(e->model), n = (size_t)(end - start);
  // 9 is the length of "-adaptive": for model "41cx" the folder name must have exactly 13
  // characters.
  if (n == m + 9 && strncmp(start, e->model, m) == 0 && strncmp(start + m, "-adaptive", 9) == 0)
    return SKIN_KIND_ADAPTIVE;
  if (folder_is(start, end, e->model)) return SKIN_KIND_OWN_FOLDER;
  return SKIN_KIND_OTHER;
}

void skin_catalog_pac_name(const skin_catalog_entry_t* e, char* out, size_t cap) {
  if (!e->pac[0]) {
    if (cap) out[0] = 0;
    return;
  }
  snprintf(out, cap, "%s-pac-%s%s%s", e->model, e->pac, e->variant[0] ? "-" : "", e->variant);
}

bool faceplate_definition_path(const char* kml_path, const char* model, char* out, size_t cap) {
  if (cap) out[0] = 0;
  if (!kml_path || !model_id_is_plain(model)) return false;
  // The folders of the path, as [start, end) pieces before the file name.
  const char* starts[3] = {nullptr, nullptr, nullptr};  // folders 1, 2 and 3 levels above the file
  const char* ends[3] = {nullptr, nullptr, nullptr};
  const char* end = nullptr;
  for (const char* p = kml_path; *p; p++)
    if (is_sep(*p)) end = p;
  if (!end) return false;
  // For "/r/faceplates/41cx/41cx.kml" the levels are "41cx", "faceplates" and "r". A pac skin lies
  // one folder deeper, so "faceplate-pacs" is looked for at the third level.
  for (int level = 0; level < 3 && end; level++) {
    const char* s = end;
    while (s > kml_path && !is_sep(s[-1])) s--;
    starts[level] = s;
    ends[level] = end;
    end = s > kml_path ? s - 1 : nullptr;
  }
  const char* prefix_end = nullptr;
  if (starts[1] && folder_is(starts[1], ends[1], "faceplates"))
    prefix_end = starts[1];
  else if (starts[2] && folder_is(starts[2], ends[2], "faceplate-pacs"))
    prefix_end = starts[2];
  if (!prefix_end) return false;
  // The path's own separator: the one after the root folder's name.
  char sep = prefix_end[strcspn(prefix_end, "/\\")];
  // The prefix keeps its trailing separator, so the example above becomes
  // "/r/calculators/41cx/41cx.vcd".
  int n = snprintf(out, cap, "%.*scalculators%c%s%c%s.vcd", (int)(prefix_end - kml_path), kml_path, sep, model, sep,
                   model);
  if (n < 1 || n > 4095 || (size_t)n >= cap) {
    if (cap) out[0] = 0;
    return false;
  }
  return true;
}

bool skin_catalog_definition_path(const char* model, char* out, size_t cap) {
  if (cap) out[0] = 0;
  const skin_catalog_entry_t* e = skin_catalog_find(model);
  // The lookup also accepts pac and folder names. This test keeps only a match on the model
  // itself, so "41cx-landscape" is refused even if a folder has that name.
  if (!e || !str_equal_nocase(e->model, model)) return false;
  if (!faceplate_definition_path(e->kml_path, e->model, out, cap)) {
    // Outside the known folder layout the definition is expected beside the skin, with the
    // extension changed to .vcd.
    const char* dot = strrchr(e->kml_path, '.');
    size_t stem = dot ? (size_t)(dot - e->kml_path) : strlen(e->kml_path);
    int n = snprintf(out, cap, "%.*s.vcd", (int)stem, e->kml_path);
    if (n < 0 || n > 4095 || (size_t)n >= cap) {
      if (cap) out[0] = 0;
      return false;
    }
  }
  return is_regular_file(out);
}

bool skin_find_model_skin(const char* root, const char* model, int avoid, char* out, size_t cap) {
  if (cap) out[0] = 0;
  if (!root || !is_safe_name(model)) return false;
  // Tried in this order; the first skin that validates, has the right model and is not in the
  // avoided orientation wins.
  static const char* const suffixes[4] = {"", "-landscape", "-portrait", "-adaptive"};
  for (const char* suffix : suffixes) {
    char path[SKIN_CATALOG_PATH_MAX];
    int n = snprintf(path, sizeof path, "%s%c%s%s%c%s.kml", root, SKIN_PATH_SEP, model, suffix, SKIN_PATH_SEP, model);
    if (n < 0 || (size_t)n >= sizeof path || (size_t)n >= cap || !is_regular_file(path)) continue;
    skin_check_t check;
    char text[256];
    if (!skin_validate(path, &check, text, sizeof text) || strcmp(check.model, model) != 0 ||
        check.orientation == avoid)
      continue;
    // The length was checked against cap before, so the path and its NUL fit.
    memcpy(out, path, (size_t)n + 1);
    return true;
  }
  return false;
}
