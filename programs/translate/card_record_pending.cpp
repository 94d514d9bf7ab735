// Recording a listing onto HP-67/97 card tracks needs a hidden HP-67 or
// HP-97 running its built-in source firmware, which is not part of the
// program tools yet: the recording always refuses.
#include "programs/translate/hp41_load_translated.h"

int card_record_from_rom(const hp41_calc_t*, const char*, const program_listing_t*, card_image_t*,
                         listing_result_t* result) {
  if (result) listing_result_set(result, 1, "The bundled HP-67 or HP-97 source ROM could not be opened.");
  return 0;
}
