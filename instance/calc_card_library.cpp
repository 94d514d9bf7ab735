/*
 * Decides which library cards a calculator can show or load, and carries out both. Showing writes
 * only the slot's `shown` description, while loading sends the card through card_insert, advances
 * the simulator until the card is back and then gives `inserted` the library's identity. An HP-41
 * with a card reader leaves early through its own read function. In the clipped masks built here
 * bit 1 is side 1 and bit 2 is side 2.
 */
#include "instance/calc_card_library.h"

#include <cstdio>
#include <cstring>

#include "core/sim/sim.h"
#include "instance/calc.h"
#include "instance/calc_card.h"
#include "instance/calc_skin.h"
#include "instance/hp41_library_card.h"
#include "peripherals/cards/card_collection.h"
#include "peripherals/cards/magcard_file.h"

// Together these bound the wait for a card at 10000 * 400 = 4,000,000 instructions; the loop ends
// earlier once the card stops moving.
enum { LOAD_STEP_INSTRUCTIONS = 10000, LOAD_STEPS_MAX = 400 };

static bool model_is(const calc_t* calc, const char* model) {
  const char* mine = calc_skin_model(calc);
  return mine && strcmp(mine, model) == 0;
}

static bool is_hp41(const calc_t* calc) { return calc_has_sim(calc) && calc->sim->platform == PLATFORM_COCONUT; }

static bool has_card_reader_module(const calc_t* calc) {
  return is_hp41(calc) && sim_find_chip(calc->sim, "Hyster card reader") != nullptr;
}

// HP-65 cards load on the HP-65 alone. Every other kind takes the second test, where an HP-41
// counts only with its reader module.
bool card_loadable(const calc_t* calc, const card_library_entry_t* entry) {
  if (!calc || !entry) return false;
  if (entry->kind == CARD_KIND_HP65) return model_is(calc, "65");
  return model_is(calc, "67") || model_is(calc, "97") || has_card_reader_module(calc);
}

// Unlike loading, this asks for no reader module, so an HP-41 without one still qualifies.
bool card_translatable(const calc_t* calc, const card_library_entry_t* entry) {
  return calc && entry && entry->kind == CARD_KIND_HP65 &&
         (model_is(calc, "67") || model_is(calc, "97") || is_hp41(calc));
}

// Judges the shown card ahead of the one in the slot, because card_slot_info prefers it. With
// clipped = 2, side 1 gives 2 & 1 = 0 and is writable, while side 2 gives 2 and is not.
bool card_side_writable(const calc_t* calc) {
  const card_info_t* info = card_slot_info(calc);
  const int side_bit = info && info->side == 2 ? 2 : 1;
  return info && !(info->clipped & side_bit);
}

bool card_showable(const calc_t* calc, const card_library_entry_t* entry) {
  if (!calc || !entry || is_hp41(calc)) return false;
  if (entry->kind == CARD_KIND_HP67) return card_loadable(calc, entry);
  return card_loadable(calc, entry) || card_translatable(calc, entry);
}

// A card is exempt if its pac is "user-created" or the whole collection is the user's; one of the
// two is enough.
static bool library_card_protected(const card_collection_t* collection, const card_library_entry_t* entry) {
  return strcmp(entry->pac, "user-created") != 0 && !card_collection_is_user(collection);
}

// The write protection of a card's file, 0 when its path cannot be formed.
static int file_protection(const card_collection_t* collection, int index, int kind, int fallback) {
  char path[CARD_PATH_MAX];
  // Starts as the fallback, which is what comes back when no path can be formed. Callers shift the
  // result into a mask, so the fallback must be 0 or 1.
  int out = fallback;
  if (card_entry_path(collection, index, path, sizeof path)) magcard_probe_protect(path, kind, &out);
  return out;
}

static void copy_identity(card_info_t* info, const card_library_entry_t* entry) {
  snprintf(info->pac, sizeof info->pac, "%s", entry->pac);
  snprintf(info->id, sizeof info->id, "%s", entry->id);
  snprintf(info->file, sizeof info->file, "%s", entry->file);
  snprintf(info->name, sizeof info->name, "%s", card_display_name(entry));
}

// Kept apart from copy_identity because a loaded card with a label of its own takes the library's
// identity but not its labels.
static void copy_labels(card_info_t* info, const card_library_entry_t* entry) {
  snprintf(info->title, sizeof info->title, "%s", entry->title);
  for (int i = 0; i < CARD_LABELS; i++) snprintf(info->labels[i], sizeof info->labels[i], "%s", entry->labels[i]);
}

bool card_show_library(calc_t* calc, const card_collection_t* collection, int index, char* message, size_t size) {
  const card_library_entry_t* entry = card_collection_entry(collection, index);
  snprintf(message, size, "This calculator cannot show that card.");
  if (!entry || !card_showable(calc, entry)) return false;
  card_info_t info;
  memset(&info, 0, sizeof info);
  copy_identity(&info, entry);
  copy_labels(&info, entry);
  info.side = 1;
  // Set only away from the HP-65, where card_is_hp65_kind could not tell from the model that HP-65
  // label rules apply.
  info.from_hp65 = entry->kind == CARD_KIND_HP65 && !model_is(calc, "65");
  int side = 1;
  int partner = card_side_partner(collection, index, &side);
  if (partner >= 0) info.side = side;
  if (library_card_protected(collection, entry)) {
    info.clipped = 3;
  } else {
    int mine = file_protection(collection, index, entry->kind, 0);
    int other = partner >= 0 ? file_protection(collection, partner, entry->kind, 0) : 0;
    // `2 - side` is the shift of the opposite side. For side 2, a protected file of its own gives
    // 1 << 1 = 2 and a protected partner 1 << 0 = 1; for side 1 the two swap.
    info.clipped = (mine ? 1 << (info.side - 1) : 0) | (other ? 1 << (2 - info.side) : 0);
  }
  calc->card_slot.shown = info;
  calc->repaint = 1;
  snprintf(message, size,
           "%s is shown above A\u2013E. Memory is unchanged. It stays shown while you load cards from the same program.",
           info.name);
  return true;
}

// The W/PRGM-RUN switch stands at RUN (position 0 on the HP-65, 1 on the HP-67 and HP-97).
static bool switch_at_run(calc_t* calc, int kind) {
  uint8_t position = 0;
  if (kind == CARD_KIND_HP65) return model_is(calc, "65") && sim_get_switch(calc->sim, 1, &position) && position == 0;
  int number = model_is(calc, "97") ? 2 : 1;
  return sim_get_switch(calc->sim, number, &position) && position == 1;
}

bool card_load_library(calc_t* calc, const card_collection_t* collection, int index, char* message, size_t size) {
  snprintf(message, size, "Card load failed. Check RUN mode and the card reader.");
  const card_library_entry_t* entry = card_collection_entry(collection, index);
  char path[CARD_PATH_MAX];
  if (!calc_has_sim(calc) || !entry || !card_entry_path(collection, index, path, sizeof path) ||
      card_slot_moving(calc) || !card_loadable(calc, entry))
    return false;
  // On an HP-41 the 82104A reads the card side: a program is appended, a
  // data track restores the data registers.
  if (has_card_reader_module(calc)) {
    bool fixable = false;
    return hp41_read_library_card(calc, collection, index, path, true, message, size, &fixable);
  }
  if (!switch_at_run(calc, entry->kind)) {
    snprintf(message, size, "Switch to RUN before loading a library card.");
    return false;
  }
  card_slot_t* slot = &calc->card_slot;
  // The switch test alone cannot show that a card was read, so the count is noted here. On the
  // HP-65 it has already advanced when card_insert returns and the wait loop does not run.
  uint32_t passes = slot->output_count;
  // A copy is needed because a successful card_insert clears `shown`; the failure exits put it
  // back.
  card_info_t shown = slot->shown;
  bool protect = library_card_protected(collection, entry);
  if (!card_insert(calc, path, false, protect)) {
    slot->shown = shown;
    return false;
  }
  for (int i = 0; i < LOAD_STEPS_MAX && slot->moving; i++) sim_advance(calc->sim, LOAD_STEP_INSTRUCTIONS);
  // Either the card is still travelling after the whole budget, or it stopped without a completed
  // pass.
  if (slot->moving || slot->output_count == passes) {
    slot->shown = shown;
    return false;
  }
  if (slot->card && slot->card->blocked) {
    slot->shown = shown;
    snprintf(message, size, "The calculator tried to record on the write-protected library card.");
    return false;
  }
  // The shown card survives only when it belongs to the same program as the loaded one; otherwise
  // it stays cleared.
  if (shown.id[0] && card_same_program(&shown, entry)) slot->shown = shown;
  card_info_t* info = &slot->inserted;
  copy_identity(info, entry);
  if (!info->labelled) copy_labels(info, entry);
  int side = 1;
  int partner = card_side_partner(collection, index, &side);
  if (protect) {
    info->clipped = 3;
  } else if (partner >= 0) {
    // Both bits must be read before `side` changes, as they are found relative to the old side. A
    // card read as side 1 with clipped = 1 whose library side is 2 gives old_bit 1 and other_old
    // 0; with an unprotected partner the mask becomes (1 << 1) | (0 << 0) = 2.
    int old_bit = (info->clipped >> (info->side - 1)) & 1;
    int other_old = (info->clipped >> (2 - info->side)) & 1;
    info->side = side;
    int other = file_protection(collection, partner, entry->kind, other_old);
    info->clipped = (old_bit << (side - 1)) | (other << (2 - side));
  }
  calc->repaint = 1;
  bool still_shown = slot->shown.id[0] != 0;
  snprintf(message, size, "Loaded %s%s.%s%s%s", info->name, protect ? " (write-protected)" : "", still_shown ? " " : "",
           still_shown ? slot->shown.name : "", still_shown ? " stays shown above A\u2013E." : "");
  return true;
}
