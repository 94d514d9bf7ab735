/*
 * Answers questions about a calculator's variants from its definition path and switches between
 * them by rebuilding the machine. No list is kept here: the queries pass calc->definition_path on,
 * so a changed path changes their answers at once. variant_select therefore has to put the old
 * path back when the rebuild fails.
 */
#include "instance/calc_variant.h"

#include <cstring>

#include "core/calcdef/variant.h"
#include "instance/calc.h"
#include "instance/port_modules.h"
#include "skins/kml_skin.h"

namespace {

// Gives a null path without a calculator, which the path function then answers for.
const char* definition_of(const calc_t* calc) { return calc ? calc->definition_path : nullptr; }

}  // namespace

int variant_family(const calc_t* calc) { return variant_family_of_path(definition_of(calc)); }

int variant_available(const calc_t* calc, int* indices) {
  // Without a calculator the count is 0 and indices is left unwritten.
  return calc ? variant_available_of_path(calc->definition_path, indices) : 0;
}

int variant_count(const calc_t* calc) { return calc ? variant_count_of_path(calc->definition_path) : 0; }

const char* variant_name(const calc_t* calc, int n) {
  return calc ? variant_name_of_path(calc->definition_path, n) : nullptr;
}

const char* variant_display_name(const calc_t* calc, int n) {
  return calc ? variant_display_name_of_path(calc->definition_path, n) : nullptr;
}

const char* variant_current(const calc_t* calc) { return variant_current_of_path(definition_of(calc)); }

const char* variant_listing_model(const calc_t* calc) {
  // Only the skin's own model serves here; there is no fallback to the definition's model as in
  // calc_skin_model.
  if (!calc || !calc->skin || !calc->skin->model) return "";
  return variant_listing_model_of_path(calc->definition_path, calc->skin->model);
}

bool variant_path(const calc_t* calc, const char* key, char* buffer, size_t size) {
  return calc && key && variant_path_of(calc->definition_path, key, buffer, size);
}

bool variant_of_state_file(const calc_t* calc, const char* state_path, char* buffer, size_t size) {
  return calc && variant_of_state_file_of_path(calc->definition_path, state_path, buffer, size);
}

bool variant_select(calc_t* calc, const char* key) {
  if (!calc_has_sim(calc)) return false;
  char path[CALC_PATH_MAX];
  // The new path goes into a local buffer first, so a refused key leaves the running path alone.
  if (!variant_select_path(calc->definition_path, key, path, sizeof path)) return false;
  char old[CALC_PATH_MAX];
  memcpy(old, calc->definition_path, sizeof old);
  // The extra byte copies the terminator.
  memcpy(calc->definition_path, path, strlen(path) + 1);
  // The new path must be in place before this call; the callback receives the calculator as its
  // data.
  if (calc_rebuild_sim(calc, port_modules_reapply_cb, calc)) return true;
  memcpy(calc->definition_path, old, sizeof old);
  return false;
}
