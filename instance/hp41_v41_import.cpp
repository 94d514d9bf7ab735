/*
 * Reads a V41 configuration file, parses it and rebuilds the calculator's simulator, with the fill
 * callback applying the parsed configuration to the fresh simulator. A failed read or rebuild is
 * reported in last_error with a false return. An import that had to leave registers out still
 * returns true, and its notice goes to the shared state error instead.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/state/state_reader.h"
#include "core/util/file_read.h"
#include "instance/calc.h"
#include "instance/hp41_exchange.h"
#include "instance/hp41_rebuild.h"
#include "peripherals/modules/v41_import.h"

namespace {

bool fill(sim_t* fresh, void* data) { return v41_apply(fresh, static_cast<v41_apply_t*>(data)); }

}  // namespace

bool v41_import(calc_t* calc, const char* lod_path, char* last_error, size_t error_size) {
  if (!last_error || error_size == 0) return false;
  last_error[0] = '\0';
  state_error_set("");
  if (!calc || !hp41_with_nut(calc) || !lod_path) {
    snprintf(last_error, error_size, "Only an HP-41 takes a V41 configuration.");
    return false;
  }
  char* data = nullptr;
  size_t size = 0;
  if (file_read_all(lod_path, V41_FILE_MAX, &data, &size) != FILE_READ_OK) {
    snprintf(last_error, error_size, "The configuration cannot be read (at most 1 MiB).");
    return false;
  }
  v41_config_t config;
  const bool parsed = v41_parse(data, size, &config, last_error, error_size);
  // The text buffer is released before the result is tested, so a failed parse frees it too.
  free(data);
  if (!parsed) return false;
  // apply only borrows config and lod_path, and it carries the error text and the skipped count
  // back out of the rebuild.
  v41_apply_t apply{};
  apply.config = &config;
  apply.lod_path = lod_path;
  if (!calc_rebuild_sim(calc, fill, &apply)) {
    snprintf(last_error, error_size, "%s", apply.error);
    return false;
  }
  if (apply.plan_failed && apply.skipped_nonzero) {
    char notice[512];
    const unsigned n = apply.skipped_nonzero;
    snprintf(notice, sizeof notice,
             "V41 gives module memory the next free addresses; a real HP-41 gives each port its own (82106A guide "
             "82106-90006, 82180A manual p. 20), and no placement of these modules keeps them. %u nonzero "
             "register%s at addresses this configuration does not have %s not restored.",
             n, n == 1 ? "" : "s", n == 1 ? "was" : "were");
    state_error_set(notice);
  }
  return true;
}
