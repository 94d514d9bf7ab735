/*
 * Turns the running calculator into the plain view that the library's matching, fitting and JSON
 * code works on. Each of the three public questions builds a fresh view through
 * library_calculator_of and uses it for that one call, so a change of model or modules shows in
 * the next answer.
 */
#include "native/library/program_library_calc.h"

#include "instance/calc.h"
#include "instance/calc_variant.h"
#include "instance/hp41_card_reader.h"
#include "native/capabilities.h"
#include "native/capability_word.h"
#include "programs/library/library_json.h"

namespace {

bool hp41_memory_of(void* context, int32_t extra_bytes, hp41_memory_info_t* out) {
  hp41_calc_t view = hp41_calc_of((calc_t*)context);
  return hp41_memory_info(&view, extra_bytes, out);
}

}  // namespace

library_calculator_t library_calculator_of(calc_t* calc) {
  library_calculator_t view = {false, "", false, nullptr, nullptr};
  // Without a simulator the defaults stand: not running, empty model, no callback.
  if (!calc || !calc->sim) return view;
  uint32_t caps = calc_capabilities(calc);
  view.running = true;
  view.model = variant_listing_model(calc);
  if (!view.model) view.model = "";
  view.card_reader_module = (caps & CAP_CARD_MODULE) != 0;
  // Callback and context are set together; the context borrows calc, so the view must not outlive
  // it.
  if (caps & CAP_HP41) {
    view.memory_info = hp41_memory_of;
    view.context = calc;
  }
  return view;
}

bool program_suits_calculator(const program_library_t* library, int n, calc_t* calc) {
  library_calculator_t view = library_calculator_of(calc);
  return library_program_suits(library, n, &view);
}

bool program_library_fit(const program_library_t* library, int n, calc_t* calc, library_fit_t* fit) {
  library_calculator_t view = library_calculator_of(calc);
  return library_program_fit(library, n, &view, fit);
}

char* program_library_json(const program_library_t* library, calc_t* calc, bool all_models) {
  library_calculator_t view = library_calculator_of(calc);
  return library_json_text(library, &view, all_models);
}
