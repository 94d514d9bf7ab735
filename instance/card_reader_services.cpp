/*
 * Hooks card translation and card recording into the table of peripheral services. Translation
 * reads the tracks on a temporary clone, which is destroyed afterwards, while recording starts
 * from the simulator's definition path. Installing copies the current table and replaces two
 * entries, so the others keep working.
 */
#include "instance/card_reader_services.h"

#include <cstdio>

#include "core/sim/sim.h"
#include "instance/calc.h"
#include "instance/hp41_reader_copy.h"
#include "programs/keycode/listing_result.h"
#include "programs/peripheral_services.h"

namespace {

bool translate(sim_t* sim, const card_image_t* const* cards, int count, card_translation_t* out) {
  listing_result_t result;
  listing_result_clear(&result);
  calc_t* copy = sim ? sim_clone_for_reader(sim, nullptr) : nullptr;
  bool ok = hp41_reader_read_tracks(copy, cards, count, out->code, out->capacity, &out->length, &out->flags, &result);
  if (copy) calc_destroy(copy);
  // The message is written on failure alone, cut to the caller's buffer.
  if (!ok && out->message && out->message_size) snprintf(out->message, out->message_size, "%s", result.message);
  return ok;
}

int record(sim_t* sim, const char* model, const program_listing_t* listing, card_image_t* tracks,
           listing_result_t* result) {
  return card_record_from_rom(sim ? sim_get_definition_path(sim) : nullptr, model, listing, tracks, result);
}

}  // namespace

void card_reader_services_install() {
  peripheral_services_t table = *peripheral_services();
  table.card_reader_translate = translate;
  table.card_record_from_rom = record;
  peripheral_services_install(&table);
}
