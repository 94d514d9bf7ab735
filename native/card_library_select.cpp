/*
 * Decides what the selected card can do on the current calculator and carries out the confirmed
 * HP-65 translation. card_library_evaluate picks one of three routes: the HP-41 preview, the
 * translation preview, or a plain loadable test. A preview yields a key, and card_translation_load
 * accepts only that key, so what is loaded is what was confirmed. The HP-41 work is passed on to
 * the hp41_ functions; for the other models the translated listing is keyed in here.
 */
#include "native/card_library_select.h"

#include <cstdio>

#include "instance/calc.h"
#include "instance/calc_card_library.h"
#include "instance/calc_skin.h"
#include "instance/hp41_card_reader.h"
#include "instance/hp41_hp65_card.h"
#include "native/capabilities.h"
#include "native/capability_word.h"
#include "peripherals/cards/card_collection.h"
#include "peripherals/cards/hp41_card_preview.h"
#include "peripherals/cards/hp65_card_translate.h"
#include "programs/keycode/listing_text.h"
#include "programs/keyrun/listing_load.h"
#include "instance/calc_card.h"
#include "instance/calc_key_calc.h"
#include "core/sim/sim.h"

#include <cstring>
#include <memory>

namespace {

void button(card_selection_view_t* out, const char* text, bool enabled) {
  snprintf(out->button, sizeof out->button, "%s", text);
  out->button_enabled = enabled;
}

void status(card_selection_view_t* out, const char* text) { snprintf(out->status, sizeof out->status, "%s", text); }

}  // namespace

// Both routes build the whole translation and throw it away; the caller keeps only the key, the
// message and whether it succeeded. The key is emptied first, so a route that fails early does not
// leave an old one behind.
bool card_translation_preview(calc_t* calc, const card_collection_t* collection, int card, bool listed,
                              const char* preview, char key[65], char* message, size_t size) {
  key[0] = 0;
  if (calc_capabilities(calc) & CAP_HP41) {
    // The program buffer and the listing below live on the heap and are freed on return, whatever
    // the outcome.
    auto program = std::make_unique<uint8_t[]>(HP41_CARD_PROGRAM_ROOM);
    size_t length = 0;
    return hp41_translate_hp65_card(calc, collection, card, listed, preview, program.get(), &length, key, message,
                                    size) == CARD_READ_READY;
  }
  auto listing = std::make_unique<program_listing_t>();
  const char* model = calc_skin_model(calc);
  // calc_has_sim must come first, because calc->sim is read right behind it.
  return calc_has_sim(calc) && hp65_card_translate_preview(calc->sim, model ? model : "", collection, card, listed,
                                                           listing.get(), key, message, size);
}

// The checks run from cheap to costly, and each refusal returns before a key is pressed or the
// card slot is touched.
bool card_translation_load(calc_t* calc, const card_collection_t* collection, int card, bool listed, const char* key,
                           char* message, size_t size) {
  const card_library_entry_t* entry = card_collection_entry(collection, card);
  if (calc_capabilities(calc) & CAP_HP41) return hp41_translate_apply(calc, collection, card, listed, nullptr, key, message, size);
  if (!entry || !card_translatable(calc, entry)) {
    snprintf(message, size, "This card is incompatible with the current calculator.");
    return false;
  }
  const char* model = calc_skin_model(calc);
  const bool hp97 = model && strcmp(model, "97") == 0;
  uint8_t position = 0;
  // The switch is number 2 on the HP-97 and number 1 on the other model, and has to stand at
  // position 1. A switch that cannot be read is refused in the same way.
  if (!sim_get_switch(calc->sim, hp97 ? 2 : 1, &position) || position != 1) {
    snprintf(message, size, "Switch to RUN before loading the translation.");
    return false;
  }
  if (card_slot_moving(calc)) {
    snprintf(message, size, "Wait for the card reader to finish.");
    return false;
  }
  auto listing = std::make_unique<program_listing_t>();
  char again[65];
  char note[CARD_SELECTION_TEXT];
  // Translates again and compares the new key with the confirmed one. The listing keyed in below
  // is the one built here, so this comparison ties it to what the user saw. A null key is refused
  // too.
  if (!hp65_card_translate_preview(calc->sim, model, collection, card, listed, listing.get(), again, note,
                                   sizeof note) ||
      !key || strcmp(again, key) != 0) {
    snprintf(message, size, "The card or program memory changed. Preview the translation again.");
    return false;
  }
  // Keys still held down would mix with the ones load_listing is about to press.
  calc_release_all_keys(calc);
  const bool was_running = sim_running(calc->sim);
  // Starts a stopped simulator for the key entry. It is stopped again before the status is tested,
  // so success and failure both leave it as it was found.
  if (!was_running) sim_start(calc->sim);
  key_calc_t keys = calc_key_calc(calc);
  listing_result_t result;
  listing_result_clear(&result);
  const uint32_t status = load_listing(&keys, listing.get(), nullptr, &result);
  if (!was_running) sim_stop(calc->sim);
  if (status != 0) {
    snprintf(message, size, "%s", result.message);
    return false;
  }
  // An empty id means that no card is shown.
  const card_info_t* shown = calc->card_slot.shown.id[0] ? &calc->card_slot.shown : nullptr;
  // Compared before card_remove, because shown points into the slot's own record and may not
  // describe the old card afterwards.
  const bool same = shown && card_same_program(shown, entry);
  if (card_slot_info(calc) && !card_slot_moving(calc)) card_remove(calc);
  char ignored[320];
  // The translated program is already loaded at this point, so the text of card_show_library goes
  // to a throwaway buffer and does not replace the success message.
  if (!same) card_show_library(calc, collection, card, ignored, sizeof ignored);
  snprintf(message, size, "Translated card loaded.");
  return true;
}

// No HP-41 test is needed, since capability_word sets CAP_CARD_MODULE only together with CAP_HP41.
bool card_library_wants_job(calc_t* calc, const card_collection_t* collection, int card, bool listed) {
  const card_library_entry_t* entry = card_collection_entry(collection, card);
  return entry && !listed && entry->kind == CARD_KIND_HP65 && (calc_capabilities(calc) & CAP_CARD_MODULE);
}

// Starts from an empty view, so a missing entry leaves both buttons disabled and the texts empty.
// Show card is decided apart from the load button and stays available for an incompatible card.
void card_library_evaluate(calc_t* calc, const card_collection_t* collection, int card, bool listed, bool job,
                           bool job_done, const char* job_result, card_selection_view_t* out) {
  *out = card_selection_view_t{};
  const card_library_entry_t* entry = card_collection_entry(collection, card);
  if (!entry) return;
  out->show_enabled = card_showable(calc, entry);
  uint32_t caps = calc_capabilities(calc);
  if (caps & CAP_HP41) {
    const char* text = card_needs_translation(collection, card) ? "Translate card" : "Load card";
    // While the job runs its result is not there yet, so the preview is not asked and the button
    // stays disabled.
    if (job && !job_done) {
      button(out, "Validating...", false);
      status(out, entry->provenance);
      return;
    }
    char key[65];
    // The preview gets the status line as its message buffer. When the card is ready the
    // provenance replaces that text; otherwise it stays as the reason for the refusal.
    int code = hp41_read_card_preview(calc, collection, card, listed, job ? job_result : nullptr, key, out->status,
                                      sizeof out->status);
    if (code == CARD_READ_READY) {
      button(out, text, true);
      status(out, entry->provenance);
    } else {
      // Only CARD_READ_INCOMPATIBLE changes the label. Other refusals keep the name of the action
      // on a disabled button.
      button(out, code == CARD_READ_INCOMPATIBLE ? "Incompatible" : text, false);
    }
    return;
  }
  if (card_translatable(calc, entry)) {
    char key[65];
    // The preview text is null because only the HP-41 route reads it, and that route has returned
    // above.
    if (card_translation_preview(calc, collection, card, listed, nullptr, key, out->status, sizeof out->status)) {
      status(out, entry->provenance);
      button(out, "Translate card", true);
    } else {
      button(out, "Incompatible", false);
    }
    return;
  }
  if (card_loadable(calc, entry)) {
    button(out, "Load card", true);
    status(out, entry->provenance);
  } else {
    button(out, "Incompatible", false);
    status(out, "This card is incompatible with the current calculator.");
  }
}
