// The skin catalog: the installed KML skins found in the model folders of the
// skins root, with the lookups that the command line and the shell use. The
// catalog holds at most 256 entries; faceplate pacs, variants.txt and the
// platform label of the definitions are not read yet.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
  SKIN_CATALOG_MAX = 256,
  SKIN_CATALOG_PATH_MAX = 4096,
  SKIN_CATALOG_NAME_MAX = 64,
  SKIN_CATALOG_TITLE_MAX = 256,
  SKIN_CATALOG_PAC_MAX = 25,
};

// The separator that the catalog puts into the paths it makes.
#ifdef _WIN32
constexpr char SKIN_PATH_SEP = '\\';
#else
constexpr char SKIN_PATH_SEP = '/';
#endif

struct skin_catalog_entry_t {
  char model[SKIN_CATALOG_NAME_MAX];
  char title[SKIN_CATALOG_TITLE_MAX];
  char label[SKIN_CATALOG_NAME_MAX];
  char platform[SKIN_CATALOG_NAME_MAX];
  char kml_path[SKIN_CATALOG_PATH_MAX];
  char pac[SKIN_CATALOG_PAC_MAX];
  char variant[SKIN_CATALOG_PAC_MAX];
  char pac_title[SKIN_CATALOG_NAME_MAX];
  int32_t variant_index;
  int32_t variant_order;
  int64_t stamp;
  bool face_skin;
  bool paired_faces;
  int32_t orientation;  // 1 horizontal, 2 vertical
};

enum skin_catalog_kind_t : int { SKIN_KIND_ADAPTIVE = 0, SKIN_KIND_OWN_FOLDER = 1, SKIN_KIND_OTHER = 2 };

// The skins root that skin_catalog_add_model reads from ("" none).
void skin_catalog_set_root(const char* root);
const char* skin_catalog_root();

void skin_catalog_clear();
int skin_catalog_count();
bool skin_catalog_full();
const skin_catalog_entry_t* skin_catalog_entry(int i);

// Adds the skin when both files exist and it passes the skin check with that
// model id.
bool skin_catalog_add(const char* model, const char* kml_path, const char* definition_path);
// ROOT/FOLDER/MODEL.kml with the faceplate definition path, else
// ROOT/FOLDER/MODEL.vcd.
bool skin_catalog_add_model(const char* folder, const char* model);
// Sorts the catalog into its order (skin_catalog_compare, then the KML path).
void skin_catalog_sort();
// The catalog order: negative, 0 or positive.
int skin_catalog_compare(const skin_catalog_entry_t* a, const skin_catalog_entry_t* b);
// For the pac scan: an entry to fill in, and dropping every entry of a pac
// (the others keep their order).
skin_catalog_entry_t* skin_catalog_entry_mut(int i);
void skin_catalog_remove_pac(const char* pac);
// The text after "<model>-" in the name of the folder holding the KML, or
// "" (*s into the entry's path, *n its length).
void skin_catalog_folder_suffix(const skin_catalog_entry_t* entry, const char** s, size_t* n);
// "v" and only decimal digits: their value (digits past 999,999,999 are
// ignored); anything else -1.
long long skin_version_number(const char* s, size_t n);

// The first entry of the model (ignoring case), else skin_catalog_find_pac.
const skin_catalog_entry_t* skin_catalog_find(const char* name);
// The first entry whose pac name, or (without a variant) whose folder name,
// is the name, ignoring case.
const skin_catalog_entry_t* skin_catalog_find_pac(const char* name);
int skin_catalog_kind(const skin_catalog_entry_t* entry);
// "%s-pac-%s%s%s" (model, pac, "-" and variant); "" for an entry without pac.
void skin_catalog_pac_name(const skin_catalog_entry_t* entry, char* out, size_t cap);
// For a model of a-z, 0-9 and '-' whose KML lies in .../faceplates/FOLDER/FILE
// (or .../faceplate-pacs/PAC/FOLDER/FILE): everything before that folder,
// then calculators/MODEL/MODEL.vcd.
bool faceplate_definition_path(const char* kml_path, const char* model, char* out, size_t cap);
// The definition of the model's catalog entry; true when the file exists.
bool skin_catalog_definition_path(const char* model, char* out, size_t cap);
// For no suffix, then "-landscape", "-portrait" and "-adaptive": the first
// ROOT/MODEL<suffix>/MODEL.kml that passes the skin check with this model
// id and an orientation other than `avoid` (1 horizontal, 2 vertical);
// false with out empty when none does or the model is no safe name.
bool skin_find_model_skin(const char* root, const char* model, int avoid, char* out, size_t cap);
