/*
 * Drives a calculator's card slot: it puts cards in, takes them out, records on them, labels them
 * and turns them into files or state elements. The slot holds an image or, for the HP-65, a text
 * listing; `inserted` describes that card and `shown` one that is merely displayed. card_insert
 * splits by model: the HP-65 path finishes within the call, while the other hands an image to the
 * reader chip and sets `moving`, during which removal and another pass are refused. Pointers given
 * to the slot or accepted by the reader change owner, so a refused hand-over leaves the freeing to
 * the caller.
 */
#include "instance/calc_card.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/cards/card_image.h"
#include "core/chips/chip.h"
#include "programs/hp65/hp65_program.h"
#include "core/sim/sim.h"
#include "core/util/file_read.h"
#include "core/util/save_temp.h"
#include "instance/calc.h"
#include "instance/calc_skin.h"
#include "peripherals/cards/card_slot_element.h"
#include "peripherals/cards/card_text.h"
#include "peripherals/cards/hp65_card.h"
#include "peripherals/cards/magcard_file.h"

static const char protect_line[] = "PROTECT\n";
static const char label_line[] = "CARD VL-LABEL\n";

static bool model_is(const calc_t* calc, const char* model) {
  const char* mine = calc_skin_model(calc);
  return mine && strcmp(mine, model) == 0;
}

static bool is_hp65(const calc_t* calc) { return model_is(calc, "65"); }

// `moving` counts as a card because card_reinsert clears `card` while the reader holds it;
// `inserted` still describes the card during that time.
static bool has_card(const calc_t* calc) {
  const card_slot_t* slot = &calc->card_slot;
  return slot->card || slot->hp65_text || slot->moving;
}

// The card's bit in the `clipped` mask: side 1 gives 1 << 0 = 1 and side 2 gives 1 << 1 = 2. An
// unset side of 0 is treated as side 1.
static uint8_t side_bit(const card_info_t* info) { return (uint8_t)(1u << ((info->side == 2 ? 2 : 1) - 1)); }

// The W/PRGM-RUN switch of the model: its number and its W/PRGM position.
static bool program_switch(const calc_t* calc, int* number, uint8_t* wprgm) {
  // The HP-65 has its positions the other way round from the other two, so callers compare with
  // `wprgm` and not with a fixed position.
  if (is_hp65(calc)) *number = 1, *wprgm = 1;
  else if (model_is(calc, "67")) *number = 1, *wprgm = 0;
  else if (model_is(calc, "97")) *number = 2, *wprgm = 0;
  else return false;
  return true;
}

// Also false when the model has no such switch or the simulator cannot report it. hp65_card_pass
// then takes its loading branch, and card_reinsert refuses.
static bool switch_at_wprgm(const calc_t* calc) {
  int number = 0;
  uint8_t wprgm = 0, position = 0;
  return program_switch(calc, &number, &wprgm) && sim_get_switch(calc->sim, number, &position) && position == wprgm;
}

const card_info_t* card_slot_info(const calc_t* calc) {
  if (!calc) return nullptr;
  // A non-empty id is what marks a shown card as present. The inserted card may well have no id,
  // so has_card decides for it instead.
  if (calc->card_slot.shown.id[0]) return &calc->card_slot.shown;
  return has_card(calc) ? &calc->card_slot.inserted : nullptr;
}

// Besides the HP-65 itself this covers another model that has an HP-65 card shown, since
// card_show_library sets from_hp65 there.
bool card_is_hp65_kind(const calc_t* calc) {
  const card_info_t* info = card_slot_info(calc);
  return is_hp65(calc) || (info && info->from_hp65);
}

bool card_slot_moving(const calc_t* calc) { return calc && calc->card_slot.moving; }

card_info_t card_info_of_track(const card_image_t* card) {
  card_info_t info;
  memset(&info, 0, sizeof info);
  // The code sits in bits 24 to 27 of the first word: 0x04000000 gives 4, so side 2, and a
  // write-protected track then gets clipped = 2. The side has to be set before side_bit reads it.
  uint32_t header = (card->words[0] >> 24) & 15;
  info.side = (header == 2 || header == 4) ? 2 : 1;
  info.clipped = card->write_protect ? side_bit(&info) : 0;
  return info;
}

// --- HP-65 ---

bool hp65_card_set_text(calc_t* calc, char* text, bool protect) {
  if (!calc || !text) {
    free(text);
    return false;
  }
  if (protect) {
    // sizeof counts the terminating NUL, so nothing more is added: "PROTECT\n" gives 9 and "PROG
    // 0\n" has 7 characters, making 16 bytes for 15 characters and the NUL.
    size_t n = strlen(text) + sizeof protect_line;
    char* joined = (char*)malloc(n);
    if (!joined) {
      free(text);
      return false;
    }
    snprintf(joined, n, "%s%s", protect_line, text);
    free(text);
    text = joined;
  }
  card_slot_take_text(&calc->card_slot, text);
  return true;
}

bool hp65_card_load_file(calc_t* calc, const char* path) {
  char* data = nullptr;
  size_t size = 0;
  if (!calc_has_sim(calc) || file_read_all(path, HP65_CARD_TEXT_MAX, &data, &size) != FILE_READ_OK) return false;
  uint8_t codes[HP65_CARD_STEPS];
  int count = 0;
  // The parser receives no length, so a NUL inside the file would hide everything after it; such a
  // file is refused first. Program memory is touched only once the whole listing has parsed.
  bool ok = memchr(data, 0, size) == nullptr && parse_card_listing(data, codes, &count, CARD_LISTING_STRICT) &&
            apply_hp65_program(calc->sim, codes, count);
  free(data);
  return ok;
}

// Whichever way the pass goes, the card text is made from program memory or is the empty program.
// After a file load it is therefore a fresh listing and not the file's own bytes, which is why
// hp65_insert keeps the label separately in `inserted`.
bool hp65_card_pass(calc_t* calc, const char* path, bool blank, bool protect) {
  if (!calc_has_sim(calc)) return false;
  char* text = nullptr;
  if (switch_at_wprgm(calc)) {
    if (protect) return false;
    text = hp65_program_text(calc->sim);
    protect = false;
  } else if (blank || !path) {
    // The text must come from the heap, because hp65_card_set_text takes it over and may free it.
    text = apply_hp65_program(calc->sim, nullptr, 0) ? strdup("PROG 0\n") : nullptr;
  } else {
    text = hp65_card_load_file(calc, path) ? hp65_program_text(calc->sim) : nullptr;
  }
  if (!text || !hp65_card_set_text(calc, text, protect)) return false;
  // card_load_library compares this count before and after an insert to learn whether a pass was
  // completed, so it advances only on success.
  calc->card_slot.output_count++;
  return true;
}

static bool hp65_insert(calc_t* calc, const char* path, bool blank, bool protect) {
  card_info_t info;
  memset(&info, 0, sizeof info);
  info.side = 1;
  // The label is read before the pass, so a file whose label cannot be read fails while program
  // memory is still untouched.
  if (!blank && path && !hp65_card_read_label(path, &info)) return false;
  // Protection can come from the caller or from the file's label. An HP-65 card is side 1 here, so
  // either source sets bit 1, and that bit decides what the pass is told.
  if (protect) info.clipped |= side_bit(&info);
  if (!hp65_card_pass(calc, path, blank, (info.clipped & side_bit(&info)) != 0)) return false;
  calc->card_slot.inserted = info;
  memset(&calc->card_slot.shown, 0, sizeof calc->card_slot.shown);
  calc->repaint = 1;
  return true;
}

bool hp65_card_save(calc_t* calc, const char* path) {
  if (!calc || !calc->card_slot.hp65_text || !path || !*path) return false;
  const char* text = calc->card_slot.hp65_text;
  // Skips the 8 characters of the line without its NUL. The protection is not lost, as the clipped
  // mask goes into the element below.
  if (!strncmp(text, protect_line, sizeof protect_line - 1)) text += sizeof protect_line - 1;
  const card_info_t* info = &calc->card_slot.inserted;
  // A card with no label, id or clipped side has nothing to describe and is saved as the bare
  // listing.
  if (!info->labelled && !info->id[0] && !info->clipped) return save_file_atomic(path, text, strlen(text));
  char* element = card_slot_xml(calc, false);
  if (!element) return false;
  // The extra 2 are the newline after the element and the NUL: a text of 7, the label line of 14
  // and an element of 50 need 73 bytes.
  size_t n = strlen(text) + strlen(label_line) + strlen(element) + 2;
  char* file = (char*)malloc(n);
  bool ok = file != nullptr;
  if (ok) {
    snprintf(file, n, "%s%s%s\n", text, label_line, element);
    ok = save_file_atomic(path, file, strlen(file));
  }
  free(file);
  free(element);
  return ok;
}

// Every element of the named registers of the processor chip, read once so
// that a failed write can put them back.
struct hp65_registers_t {
  uint64_t values[HP65_STEPS * 2];
  int count;
};

static const char* const hp65_register_names[] = {"hp65_program", "hp65_length", "hp65_end", "hp65_busy",
                                                  "hp65_buffer",  "hp65_flags"};

// Reading and writing walk the same names in the same order, so values[n] means the same register
// element both times; the order of the names must not differ between the two. A missing register
// or a full array ends the copy with false, and a write that fails midway leaves the earlier
// elements written.
static bool hp65_registers_copy(sim_t* sim, chip_t* cpu, hp65_registers_t* saved, bool write) {
  int n = 0;
  for (const char* name : hp65_register_names) {
    int reg = sim_find_chip_register(sim, cpu, name);
    const register_descriptor_t* rd = reg >= 0 ? sim_get_register_info(sim, cpu, reg) : nullptr;
    if (!rd) return false;
    for (int e = 0; e < rd->element_count; e++, n++) {
      if (n >= (int)(sizeof saved->values / sizeof saved->values[0])) return false;
      bool ok = write ? sim_write_register(sim, cpu, reg, e, &saved->values[n])
                      : sim_read_register(sim, cpu, reg, e, &saved->values[n]);
      if (!ok) return false;
    }
  }
  saved->count = n;
  return true;
}

bool hp65_prog_listing_load(calc_t* calc, const char* text, char* message, size_t size) {
  uint8_t codes[HP65_CARD_STEPS];
  int count = 0;
  uint8_t position = 1;
  if (!calc_has_sim(calc) || !parse_card_listing(text, codes, &count, CARD_LISTING_STRICT) ||
      !sim_get_switch(calc->sim, 1, &position) || position != 0 || calc->card_slot.moving) {
    snprintf(message, size, "Use a valid HP-65 PROG listing with the calculator in RUN and the card reader idle.");
    return false;
  }
  // Set before the failures below can occur, so both return with this message. The return value,
  // not the text, tells success.
  snprintf(message, size, "Could not update HP-65 program memory.");
  chip_t* cpu = classic_cpu_chip(calc->sim);
  hp65_registers_t saved;
  // The snapshot must be complete before the program is applied, since it is the only way back
  // when that fails partway.
  if (!cpu || !hp65_registers_copy(calc->sim, cpu, &saved, false)) return false;
  if (!apply_hp65_program(calc->sim, codes, count)) {
    hp65_registers_copy(calc->sim, cpu, &saved, true);
    return false;
  }
  calc->repaint = 1;
  return true;
}

// --- HP-67 and HP-97 ---

static bool reader_insert(calc_t* calc, const char* path, bool blank, bool protect) {
  card_slot_t* slot = &calc->card_slot;
  if (!calc->card_reader_chip || slot->moving) return false;
  card_image_t* image = card_image_new();
  if (!image) return false;
  card_info_t info;
  memset(&info, 0, sizeof info);
  info.side = 1;
  image->write_protect = protect ? 1 : 0;
  if (!blank && !magcard_read(path, protect, image, &info)) {
    free(image);
    return false;
  }
  uint32_t header = (image->words[0] >> 24) & 15;
  // Without a label or id the track itself tells the side; otherwise the side found by
  // magcard_read stands.
  if (!info.labelled && !info.id[0] && (header == 2 || header == 4)) info.side = 2;
  // The image has the last word on its own side and the other side's bit is kept: side 2 with
  // clipped = 3 and an unprotected image gives (3 & ~2) | 0 = 1.
  info.clipped = (info.clipped & ~side_bit(&info)) | (image->write_protect ? side_bit(&info) : 0);
  // The reader takes the card, or refuses it while it holds one or its motor
  // runs; then the card stays ours and the slot keeps what it held.
  if (sim_event(calc->sim, calc->card_reader_chip, EVENT_CARD_INSERTED, 0, 0, image) != 0) {
    free(image);
    slot->moving = 0;
    return false;
  }
  card_slot_take(slot, nullptr);
  // card_slot_restore takes this flag as a travelling card that came back with a loaded state,
  // which this one did not.
  slot->card_copy = 0;
  slot->inserted = info;
  memset(&slot->shown, 0, sizeof slot->shown);
  slot->moving = 1;
  calc->repaint = 1;
  return true;
}

bool card_insert(calc_t* calc, const char* path, bool blank, bool protect) {
  if (!calc_has_sim(calc) || (!blank && (!path || !*path))) return false;
  // Held keys are let go before the card goes in, and stay released even when the insert then
  // fails.
  calc_release_all_keys(calc);
  return is_hp65(calc) ? hp65_insert(calc, path, blank, protect) : reader_insert(calc, path, blank, protect);
}

// Drops the image or text and both descriptions, leaving program memory alone. A moving card
// belongs to the reader, so the slot has nothing to release then.
bool card_remove(calc_t* calc) {
  if (!calc || calc->card_slot.moving) return false;
  card_slot_t* slot = &calc->card_slot;
  card_slot_take(slot, nullptr);
  card_slot_take_text(slot, nullptr);
  memset(&slot->inserted, 0, sizeof slot->inserted);
  memset(&slot->shown, 0, sizeof slot->shown);
  calc->repaint = 1;
  return true;
}

bool card_reinsert(calc_t* calc) {
  if (!calc_has_sim(calc)) return false;
  card_slot_t* slot = &calc->card_slot;
  const card_info_t* info = &slot->inserted;
  // A side of 0 means that no card is described, as after card_remove. Only the current side's bit
  // matters: side 1 with clipped = 2 can still be recorded.
  if (slot->moving || !info->side || (info->clipped & side_bit(info)) || !switch_at_wprgm(calc)) return false;
  // The switch was just found at W/PRGM, so the pass records memory and uses neither the null path
  // nor the blank flag.
  if (is_hp65(calc)) return slot->hp65_text && hp65_card_pass(calc, nullptr, true, false);
  if (!slot->card || !calc->card_reader_chip) return false;
  calc_release_all_keys(calc);
  if (sim_event(calc->sim, calc->card_reader_chip, EVENT_CARD_INSERTED, 0, 0, slot->card) != 0) return false;
  slot->card = nullptr;  // the reader holds it until it hands it back
  slot->moving = 1;
  return true;
}

bool card_save_returned(calc_t* calc, const char* path) {
  if (!calc || !path || !*path) return false;
  if (is_hp65(calc)) return hp65_card_save(calc, path);
  card_slot_t* slot = &calc->card_slot;
  if (!slot->card || slot->moving) return false;
  const card_info_t* info = &slot->inserted;
  char* element = nullptr;
  if (info->labelled || info->id[0] || info->clipped) {
    element = card_slot_xml(calc, false);
    // Fails here so that the card is not written without its label.
    if (!element) return false;
  }
  bool ok = magcard_write(path, slot->card, element);
  free(element);
  return ok;
}

bool card_set_labels(calc_t* calc, const char* title, const char* const labels[CARD_LABELS]) {
  if (!calc || !labels) return false;
  card_info_t* target = calc->card_slot.shown.id[0] ? &calc->card_slot.shown
                        : has_card(calc)             ? &calc->card_slot.inserted
                                                     : nullptr;
  if (!target || !utf8_text_valid(title, sizeof target->title, false)) return false;
  bool hp65 = card_is_hp65_kind(calc);
  // All labels are checked before the first field is written, so one bad label leaves the title
  // and the other labels as they were.
  for (int i = 0; i < CARD_LABELS; i++)
    if (!card_label_valid(labels[i], hp65)) return false;
  snprintf(target->title, sizeof target->title, "%s", title);
  for (int i = 0; i < CARD_LABELS; i++) snprintf(target->labels[i], sizeof target->labels[i], "%s", labels[i]);
  target->labelled = 1;
  calc->repaint = 1;
  return true;
}

// --- state files ---

char* card_slot_xml(const calc_t* calc, bool with_image) {
  const char* model = calc ? calc_skin_model(calc) : nullptr;
  if (!model || !has_card(calc)) return nullptr;
  const card_slot_t* slot = &calc->card_slot;
  card_info_t info = slot->inserted;
  // A side of 0 means the card came without a description, so one is derived from its track.
  if (!info.side && slot->card) info = card_info_of_track(slot->card);
  // While a card moves the slot's image is not its own to write out, so the element carries the
  // description alone.
  bool image = with_image && !slot->moving;
  if (is_hp65(calc)) return card_slot_element(model, &info, nullptr, false, image ? slot->hp65_text : nullptr);
  return card_slot_element(model, &info, image ? slot->card : nullptr, false);
}

char* card_shown_xml(const calc_t* calc) {
  const char* model = calc ? calc_skin_model(calc) : nullptr;
  if (!model || !calc->card_slot.shown.id[0]) return nullptr;
  return card_slot_element(model, &calc->card_slot.shown, nullptr, true);
}

void card_slot_restore(calc_t* calc, card_state_t* state) {
  card_slot_t* slot = &calc->card_slot;
  slot->inserted = state->inserted;
  slot->shown = state->shown;
  if (slot->card_copy) {
    // A card still travelling: the reader works on the card it restored.
    if (!slot->inserted.side && calc->card_copy) slot->inserted = card_info_of_track(calc->card_copy);
  } else if (state->image) {
    card_slot_take(slot, state->image);
    // The slot owns the image now; clearing the pointer keeps the state from holding it as well.
    // The text below is handed over the same way.
    state->image = nullptr;
  }
  if (state->hp65_text) {
    card_slot_take_text(slot, state->hp65_text);
    state->hp65_text = nullptr;
  }
}
