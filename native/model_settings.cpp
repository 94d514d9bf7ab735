/*
 * Keeps two values per model in the settings store, each under its own key with the model's name
 * as the value name. Speeds pass through speed_index in both directions, so just the seven known
 * factors are written or handed back. Variants are stored as plain names and matched with the skin
 * catalog when loaded. A missing store, or a null or empty model, ends each call early with its
 * neutral result.
 */
#include "native/model_settings.h"

#include <cstdlib>
#include <cstring>

#include "core/util/strings.h"
#include "instance/settings_store.h"
#include "skins/catalog/skin_catalog.h"

const char model_speed_key[] = "Software\\VantrelPlus\\ModelSpeed";
const char model_variant_key[] = "Software\\VantrelPlus\\ModelVariant";

namespace {

// Parallel to speed_texts: an index found here picks the text to store, so both must keep the same
// order. All seven are exact in binary, which lets speed_index compare with ==.
const double speed_factors[7] = {0.25, 0.5, 1, 2, 4, 8, 0};
const char* const speed_texts[7] = {"0.25", "0.5", "1", "2", "4", "8", "0"};

// Stored speed texts are 2 to 31 bytes with their terminator.
enum { SPEED_TEXT_CAP = 32 };

}  // namespace

int speed_index(double factor) {
  for (int i = 0; i < 7; i++)
    if (speed_factors[i] == factor) return i;
  return -1;
}

bool speed_parse(const char* text, double* factor) {
  // Decimal only: strtod would also take blanks, hexadecimal and "inf".
  if (!text || !strchr("0123456789.+-", text[0]) || strpbrk(text, "xXpP")) return false;
  char* end = nullptr;
  double v = strtod(text, &end);
  // The whole text must be used: "2x" stops at the x and is refused, while "2.0" ends at the
  // terminator and gives 2.
  if (end == text || *end) return false;
  if (speed_index(v) < 0) return false;
  *factor = v;
  return true;
}

double speed_load(const char* model) {
  const settings_store_t* s = settings_store();
  if (!s || !model || !*model) return 1;
  char text[SPEED_TEXT_CAP];
  int n = s->read_text(s->data, model_speed_key, model, text, sizeof text);
  double factor = 1;
  if (n < 1 || n > SPEED_TEXT_CAP - 2 || !speed_parse(text, &factor)) return 1;
  return factor;
}

bool speed_save(const char* model, double factor) {
  const settings_store_t* s = settings_store();
  int i = speed_index(factor);
  if (!s || !model || !*model || i < 0) return false;
  return s->write_text(s->data, model_speed_key, model, speed_texts[i]);
}

const skin_catalog_entry_t* model_variant_load(const char* model) {
  const settings_store_t* s = settings_store();
  if (!s || !model || !*model) return nullptr;
  char name[MODEL_VARIANT_NAME_MAX];
  if (s->read_text(s->data, model_variant_key, model, name, sizeof name) < 1) return nullptr;
  const skin_catalog_entry_t* e = skin_catalog_find_pac(name);
  // A name can match an entry of another model, so the model is compared too.
  if (!e || strcmp(e->model, model) != 0 || skin_catalog_kind(e) != SKIN_KIND_OTHER) return nullptr;
  return e;
}

bool model_variant_save(const char* model, const char* name) {
  const settings_store_t* s = settings_store();
  if (!s || !model || !*model) return false;
  if (!name || !*name) return s->remove(s->data, model_variant_key, model);
  return s->write_text(s->data, model_variant_key, model, name);
}

void model_variant_name_of(const skin_catalog_entry_t* entry, char* out, size_t cap) {
  if (!cap) return;
  out[0] = 0;
  if (!entry) return;
  // Cut to 95 characters and the terminator, the size of the buffer model_variant_load reads into.
  size_t limit = cap < (size_t)MODEL_VARIANT_NAME_MAX ? cap : (size_t)MODEL_VARIANT_NAME_MAX;
  if (entry->pac[0]) {
    skin_catalog_pac_name(entry, out, limit);
    return;
  }
  const char* path = entry->kml_path;
  const char* last = strrchr(path, '/');
  const char* last_back = strrchr(path, '\\');
  // The platform's paths use '\'; either separator ends the folder.
  if (last_back && (!last || last_back > last)) last = last_back;
  if (!last) return;
  // Walks back from the last separator to the one before it or the path's start: "skins/big/a.kml"
  // gives "big".
  const char* start = last;
  while (start > path && start[-1] != '/' && start[-1] != '\\') start--;
  str_copy_prefix(out, start, limit, (size_t)(last - start));
}
