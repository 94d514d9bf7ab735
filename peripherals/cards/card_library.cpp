// The card library of the process: the collections of the cards folder,
// the listed ones (named in models.json) first, filled once.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/util/file_read.h"
#include "core/util/platform_file.h"
#include "core/util/save_temp.h"
#include "peripherals/cards/card_collection.h"
#include "peripherals/cards/models_json.h"

namespace fs = std::filesystem;

enum { MODELS_JSON_MAX = 64 * 1024 * 1024, NAME_LIST_MAX = 320, FOLDER_NAME_MAX = 260 };

namespace {

// A stored entry owns its collection and its strdup'd path. Nothing in this file releases them, so
// the pointers given out by the accessors stay the library's.
struct library_collection_t {
  card_collection_t* collection;
  char* path;
  bool listed;
};

struct card_library_t {
  library_collection_t collections[CARD_LIBRARY_COLLECTIONS_MAX];
  int count;
  int cards;
  char message[CARD_LIBRARY_MESSAGE_MAX];
};

card_library_t library;

struct folder_t {
  std::string name;
  bool listed;
};

int ascii_lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Folds ASCII letters only; other UTF-8 bytes must match exactly. The result is zero only when
// both strings end together.
int compare_ignoring_case(const char* a, const char* b) {
  for (;; a++, b++) {
    int x = ascii_lower((unsigned char)*a), y = ascii_lower((unsigned char)*b);
    if (x != y || !x) return x - y;
  }
}

// Appends a name while it fits with room to spare; the first that does not
// ends the list with ", and more".
void name_list_append(char list[NAME_LIST_MAX], bool* closed, const char* name) {
  if (*closed) return;
  size_t len = strlen(list), sep = len ? 2 : 0;
  // The 16 spare bytes guarantee space for the closing ", and more" and its terminator: an
  // accepted list is at most 303 long, and 10 more characters still fit in 320.
  if (len + sep + strlen(name) + 16 < NAME_LIST_MAX) {
    snprintf(list + len, NAME_LIST_MAX - len, "%s%s", sep ? ", " : "", name);
    return;
  }
  snprintf(list + len, NAME_LIST_MAX - len, "%s", len ? ", and more" : "and more");
  *closed = true;
}

bool readable_file(const std::string& path) { return file_readable(path.c_str()); }

// A missing, unreadable, empty or rejected models.json counts as no names, so discovery goes on
// with every folder unlisted.
int listed_names(const std::string& folder, char (*names)[JSON_NAME_MAX]) {
  char* text = nullptr;
  size_t size = 0;
  std::string path = folder + "models.json";
  if (!readable_file(path) || file_read_all(path.c_str(), MODELS_JSON_MAX - 1, &text, &size) != FILE_READ_OK) return 0;
  int n = size ? card_pacs_read_ids(text, size, names, CARD_PACS_LISTED_MAX) : 0;
  free(text);
  return n < 0 ? 0 : n;
}

}  // namespace

void card_library_discover(const char* program_folder) {
  // Once a collection is loaded, further calls do nothing; a run that loaded none can be repeated,
  // for instance with another folder.
  if (library.count > 0 || !program_folder || !*program_folder) return;
  std::string folder = program_folder;
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  if (folder.size() + 13 > CARD_PATH_MAX) return;
  library.message[0] = 0;
  auto* names = (char(*)[JSON_NAME_MAX])calloc(CARD_PACS_LISTED_MAX, JSON_NAME_MAX);
  std::vector<folder_t> folders;
  if (!names) {
    snprintf(library.message, sizeof library.message, "Card discovery ran out of memory.");
    return;
  }
  int listed = listed_names(folder, names);
  char unreadable[NAME_LIST_MAX] = "", over[NAME_LIST_MAX] = "";
  bool unreadable_closed = false, over_closed = false;
  std::error_code ec;
  // Going through u8string makes the path be read as UTF-8 on every platform, not in the narrow
  // encoding of the system.
  fs::path cards = fs::path(std::u8string(folder.begin(), folder.end()) + u8"cards");
  // The error_code forms don't throw on a file system error: a missing cards folder simply ends
  // the loop. An error from is_directory below skips one entry only, since increment sets ec
  // afresh before the loop tests it.
  for (fs::directory_iterator it(cards, ec), end; !ec && it != end; it.increment(ec)) {
    std::u8string wide = it->path().filename().u8string();
    std::string name(wide.begin(), wide.end());
    std::string manifest = folder + "cards/" + name + "/manifest.xml";
    if (!it->is_directory(ec) || name == "." || name == ".." || name.size() >= FOLDER_NAME_MAX ||
        manifest.size() >= CARD_PATH_MAX || !readable_file(manifest))
      continue;
    if (folders.size() >= CARD_LIBRARY_FOLDERS_MAX) {
      name_list_append(over, &over_closed, "folders past the first 4096");
      break;
    }
    bool is_listed = false;
    for (int i = 0; i < listed && !is_listed; i++) is_listed = compare_ignoring_case(names[i], name.c_str()) == 0;
    folders.push_back({name, is_listed});
  }
  free(names);
  // Directory order is unspecified, so sorting makes the result repeatable. It must come before
  // loading, because the limits are used up in this order and listed folders get their places
  // first.
  std::sort(folders.begin(), folders.end(), [](const folder_t& a, const folder_t& b) {
    if (a.listed != b.listed) return a.listed;
    return compare_ignoring_case(a.name.c_str(), b.name.c_str()) < 0;
  });
  for (const folder_t& f : folders) {
    std::string manifest = folder + "cards/" + f.name + "/manifest.xml";
    bool seen = false;
    // Folders whose names differ only in ASCII case count as one; the first in sorted order that
    // loaded is kept.
    for (int i = 0; i < library.count && !seen; i++)
      seen = compare_ignoring_case(library.collections[i].path, manifest.c_str()) == 0;
    if (seen) continue;
    card_collection_t* coll = card_collection_load(manifest.c_str());
    if (!coll) {
      name_list_append(unreadable, &unreadable_closed, f.name.c_str());
      continue;
    }
    char* path = strdup(manifest.c_str());
    // The whole collection must fit: with 8100 cards loaded, one of 100 is refused, but a later
    // one of 50 still gets in because the loop goes on. A failed strdup is reported in the same
    // list.
    if (!path || library.count >= CARD_LIBRARY_COLLECTIONS_MAX || library.cards + coll->count > CARD_LIBRARY_CARDS_MAX) {
      free(path);
      card_collection_free(coll);
      name_list_append(over, &over_closed, f.name.c_str());
      continue;
    }
    // From here the library owns both pointers; the failure paths above have freed theirs.
    library.collections[library.count++] = {coll, path, f.listed};
    library.cards += coll->count;
  }
  if (!unreadable[0] && !over[0]) return;
  // Both parts hold their longest list, 313 characters, plus the text added to it, about 30 and 50
  // characters, so the reasons aren't cut off.
  char unreadable_part[360] = "", over_part[400] = "";
  if (unreadable[0]) snprintf(unreadable_part, sizeof unreadable_part, "%s (manifest.xml can't be read)", unreadable);
  if (over[0])
    snprintf(over_part, sizeof over_part, "%s (over the limit of %d collections or %d cards)", over,
             (int)CARD_LIBRARY_COLLECTIONS_MAX, (int)CARD_LIBRARY_CARDS_MAX);
  snprintf(library.message, sizeof library.message, "Not loaded from the cards folder: %s%s%s", unreadable_part,
           unreadable[0] && over[0] ? "; " : "", over_part);
}

int card_library_count() { return library.count; }

// The collection stays owned by the library, so callers must not free it.
card_collection_t* card_library_collection(int index) {
  return index >= 0 && index < library.count ? library.collections[index].collection : nullptr;
}

bool card_library_listed(int index) { return index >= 0 && index < library.count && library.collections[index].listed; }

// The path is that of the manifest.xml itself, not of its folder.
const char* card_library_path(int index) {
  return index >= 0 && index < library.count ? library.collections[index].path : nullptr;
}

// Points into the library's own buffer, which a repeated discovery may rewrite.
const char* card_library_message() { return library.message; }
