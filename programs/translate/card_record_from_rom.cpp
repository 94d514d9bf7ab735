// Recording a listing onto HP-67/97 card tracks runs the model's own
// firmware in a hidden calculator, which the card reader services make.
#include "programs/peripheral_services.h"
#include "programs/translate/hp41_load_translated.h"

int card_record_from_rom(const hp41_calc_t* calc, const char* model, const program_listing_t* listing,
                         card_image_t tracks[HP67_CARD_TRACKS_MAX], listing_result_t* result) {
  return peripheral_services()->card_record_from_rom(calc ? calc->sim : nullptr, model, listing, tracks, result);
}
