/*
 * Carries a calculator's machine, slot card and overlay to a state file and back. Saving gathers
 * the card and overlay texts first and hands them to the state writer in one call. Loading runs
 * through calc_rebuild_sim, which is given fill_from_file and a load_context_t that takes the
 * paths in and brings the card, overlay and message out. The definition path changes before the
 * rebuild and is put back when it fails; card and overlay reach the window only after it succeeds.
 */
#include "instance/calc_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/state/state_modules.h"
#include "core/state/state_reader.h"
#include "core/state/state_writer.h"
#include "instance/calc.h"
#include "instance/calc_card.h"
#include "instance/calc_skin.h"
#include "instance/calc_variant.h"
#include "instance/face_skin/skin_state.h"
#include "instance/overlay/overlay_select.h"
#include "peripherals/cards/card_slot_element.h"
#include "peripherals/modules/module_state.h"
#include "skins/slide_switch.h"

bool state_save(calc_t* calc, const char* path) {
  if (!calc || !calc->sim || !path || !*path) return false;
  // Comes before the write, so the file holds the machine with its keys up.
  calc_release_all_keys(calc);
  state_set_module_ops(module_state_ops());
  // A card in the slot or shown above the keys whose element cannot be
  // built fails the save.
  const card_slot_t* slot = &calc->card_slot;
  // HP-65 text alone or a card still moving also counts as a card in the slot.
  bool in_slot = slot->card || slot->hp65_text || slot->moving, shows = slot->shown.id[0] != 0;
  char* inserted = in_slot ? card_slot_xml(calc, true) : nullptr;
  char* shown = shows ? card_shown_xml(calc) : nullptr;
  bool ok = false;
  // A null text is an error only where one was expected: with in_slot true and inserted null the
  // write is skipped and ok stays false, while an empty slot passes null on.
  if ((inserted || !in_slot) && (shown || !shows)) {
    // The overlay is kept only for a calculator shown from a face.
    const bool face = skin_has_face(calc);
    state_write_extras_t extras{face ? overlay_state_name(calc) : nullptr, face ? overlay_state_text(calc) : nullptr,
                                inserted, shown};
    ok = state_write(calc->sim, path, &extras);
  }
  free(inserted);
  free(shown);
  return ok;
}

// The first three pointers are borrowed and go in; the rest is filled by fill_from_file. The two
// flags keep an overlay entry that is absent apart from one that is empty.
struct load_context_t {
  const char* path;
  const char* chosen_path;
  const char* model;
  card_state_t cards;
  char message[STATE_MESSAGE_MAX];
  std::string overlay_name, overlay_text;
  bool has_overlay_name, has_overlay_text;
};

static bool fill_from_file(sim_t* fresh, void* data) {
  load_context_t* ctx = (load_context_t*)data;
  // Drops whatever an earlier fill left in the context, so a second call starts from an empty card
  // record.
  card_state_free(&ctx->cards);
  memset(&ctx->cards, 0, sizeof ctx->cards);
  ctx->cards.model = ctx->model;
  state_card_reader_t reader;
  card_state_reader(&ctx->cards, &reader);
  state_read_result_t result;
  bool ok = state_read_copy(fresh, ctx->path, ctx->chosen_path, ctx->model, &reader, &result);
  // The slide switches follow the processor's flag (the LP board keeps its own).
  if (ok && !fresh->lp_board) switch_sync_from_ext_flag(fresh);
  snprintf(ctx->message, sizeof ctx->message, "%s", ok ? "" : result.message);
  ctx->has_overlay_name = ok && result.overlay_name;
  ctx->has_overlay_text = ok && result.overlay_text;
  // The strings are copied because the result that owns them is freed just below.
  ctx->overlay_name = ctx->has_overlay_name ? result.overlay_name : "";
  ctx->overlay_text = ctx->has_overlay_text ? result.overlay_text : "";
  state_read_result_free(&result);
  return ok;
}

bool state_load_copy(calc_t* calc, const char* path, const char* chosen_path, state_load_result_t* result) {
  if (result) result->message[0] = 0;
  if (!calc || !path || !chosen_path) return false;
  char previous[CALC_PATH_MAX];
  snprintf(previous, sizeof previous, "%s", calc->definition_path);
  char variant[CALC_PATH_MAX];
  // A file saved with a sibling variant needs that variant's definition, so the path is exchanged
  // before the rebuild; previous keeps the way back.
  bool switched = variant_of_state_file(calc, path, variant, sizeof variant);
  if (switched) snprintf(calc->definition_path, sizeof calc->definition_path, "%s", variant);
  load_context_t ctx{};
  ctx.path = path;
  ctx.chosen_path = chosen_path;
  state_set_module_ops(module_state_ops());
  ctx.model = calc_skin_model(calc);
  bool ok = calc_rebuild_sim(calc, fill_from_file, &ctx);
  if (!ok) {
    if (switched) snprintf(calc->definition_path, sizeof calc->definition_path, "%s", previous);
    // The message is still empty when the rebuild failed outside the callback, or after a callback
    // that succeeded, so a general sentence stands in.
    if (!ctx.message[0]) snprintf(ctx.message, sizeof ctx.message, "The calculator could not be rebuilt.");
    if (result) snprintf(result->message, sizeof result->message, "%s", ctx.message);
  } else {
    card_slot_restore(calc, &ctx.cards);
    // Null tells overlay_restore that the file had no such entry; an empty string means it had an
    // empty one.
    overlay_restore(calc, ctx.has_overlay_name ? ctx.overlay_name.c_str() : nullptr,
                    ctx.has_overlay_text ? ctx.overlay_text.c_str() : nullptr);
  }
  // Runs after success and failure alike, since a failed fill may already have read cards.
  card_state_free(&ctx.cards);
  return ok;
}

bool state_load(calc_t* calc, const char* path, state_load_result_t* result) {
  return state_load_copy(calc, path, path, result);
}
