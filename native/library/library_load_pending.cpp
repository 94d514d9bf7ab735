// Loading library programs is not built yet: every load is refused and no
// preview is offered.
#include <cstdio>

#include "native/library/library_load.h"

uint32_t program_library_load_program(calc_t* calc, const program_library_t* library, int n, bool confirmation,
                                      listing_result_t* result) {
  if (!result) return 5;
  listing_result_clear(result);
  listing_result_set(result, 5, "Loading programs from the program library is not available in this build.");
  return result->status;
}

bool program_library_hp41_preview(calc_t* calc, const program_library_t* library, int n, char* out, size_t size) {
  if (out && size) snprintf(out, size, "Loading programs from the program library is not available in this build.");
  return false;
}
