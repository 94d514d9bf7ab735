/*
 * Opens the first calculator skin that exists, loads and accepts the given configuration. Models
 * are tried in table order and, within each, the candidate paths from 0 up, so both orders set the
 * preference. The caller owns the returned calculator.
 */
#include "native/v41_prepare.h"

#include <cstdio>
#include <string_view>

#include "core/util/save_temp.h"
#include "instance/calc.h"
#include "instance/hp41_exchange.h"

namespace {

const char* const models[] = {"41c", "41cv", "41cx"};
// These are relative to the current directory, unlike candidates 0 to 3, which start at the
// program folder.
const char* const relative_folders[] = {"faceplates", "all-calculators", "build\\all-calculators",
                                        "build\\calculators"};

}  // namespace

bool v41_skin_candidate(const char* program_folder, const char* model, int k, char* out, size_t cap) {
  if (k < 0 || k >= V41_SKIN_CANDIDATES) return false;
  // Each folder gives two candidates, the adaptive skin before the plain one.
  const char* suffix = (k % 2 == 0) ? "-adaptive" : "";
  int n;
  if (k < 4)
    n = snprintf(out, cap, "%s\\%s\\%s%s\\%s.kml", program_folder, k < 2 ? "faceplates" : "all-calculators", model,
                 suffix, model);
  else
    n = snprintf(out, cap, "%s\\%s%s\\%s.kml", relative_folders[(k - 4) / 2], model, suffix, model);
  // A path cut off by the buffer is refused, since it would name another file.
  return n > 0 && (size_t)n < cap;
}

calc_t* v41_config_prepare(const char* program_folder, const char* lod_path, char* skin_out, size_t cap, char* error,
                           size_t error_size) {
  if (error && error_size) error[0] = '\0';
  const bool with_config = lod_path && lod_path[0];
  for (const char* model : models) {
    if (!with_config && std::string_view(model) != "41cv") continue;
    for (int k = 0; k < V41_SKIN_CANDIDATES; k++) {
      char skin[4096];
      if (!v41_skin_candidate(program_folder, model, k, skin, sizeof skin) || !is_regular_file(skin)) continue;
      calc_t* calc = calc_open(skin);
      if (!calc) continue;
      // A calculator that refuses the configuration is freed before the next skin is tried.
      if (with_config && !v41_import(calc, lod_path, error, error_size)) {
        calc_free(calc);
        continue;
      }
      snprintf(skin_out, cap, "%s", skin);
      return calc;
    }
  }
  return nullptr;
}
