/*
 * Reads HP-67/97 tracks through the 82104A of a throwaway copy and carries the outcome over to the
 * live calculator. A data track is read on a copy given the same SIZE and data registers, and
 * whatever differs afterwards is the card's effect. A program track, joined by its other side when
 * needed, is translated on a copy, given a global label and tried against free memory. Without
 * append both routes just describe the outcome; with it they write the registers or append the
 * program.
 */
#include "instance/hp41_library_card.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/cards/card_image.h"
#include "core/sim/sim.h"
#include "instance/calc.h"
#include "instance/calc_key_calc.h"
#include "instance/hp41_card_reader.h"
#include "instance/hp41_reader_copy.h"
#include "peripherals/cards/card_collection.h"
#include "peripherals/cards/card_global_label.h"
#include "peripherals/cards/magcard_file.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/keycode/listing_result.h"
#include "programs/keyrun/key_script.h"

namespace {

enum {
  SIZE_FOR_CARDS = 26,
  // Also the length of the after array in hp41_read_data_card, so a larger SIZE must be refused
  // before that array is filled.
  SIZE_MAX_DATA = 319,
  DATA_BASE_MIN = 192,
  DATA_BASE_MAX = 512,
};
constexpr size_t TRANSLATION_MAX = 8181;

// The absolute register of R00, -1 when it cannot be read or is out of range.
int data_base(sim_t* sim) {
  uint64_t c = 0;
  if (!sim_read_ram(sim, HP41_REG_CHAIN, &c)) return -1;
  // The field is 12 bits wide and can hold values up to 4095, so the range test catches a register
  // that does not hold a sensible layout.
  int base = (int)((c >> 12) & 0xFFF);
  return base >= DATA_BASE_MIN && base <= DATA_BASE_MAX ? base : -1;
}

bool memory_figures(calc_t* calc, hp41_memory_info_t* info) {
  hp41_calc_t view = hp41_calc_of(calc);
  return hp41_memory_info(&view, 0, info);
}

// Runs the copy through its SIZE, data registers and the track; the copy's
// registers after the read into after.
bool read_on_copy(calc_t* calc, const card_image_t* track, int base, int size, uint64_t* after,
                  listing_result_t* result) {
  calc_t* copy = calc_clone_for_reader(calc);
  if (!copy) {
    listing_result_set(result, 6, "Could not start the HP-41 card reader preview.");
    return false;
  }
  bool ok = hp41_reader_prepare(copy, false, result);
  if (ok) {
    char script[64];
    // SIZE takes three digits, so 26 is keyed as 0 2 6 and 126 as 1 2 6.
    snprintf(script, sizeof script, "xeq: SIZE\nkeys: %d %d %d\n", size / 100, size / 10 % 10, size % 10);
    key_calc_t keys = calc_key_calc(copy);
    auto run = std::make_unique<key_script_result_t>();
    // R00 must lie at the same register in both machines; otherwise base + i would address
    // something else in the copy.
    ok = key_script_run(&keys, script, run.get()) == 0 && data_base(copy->sim) == base;
  }
  // The copy starts with the live values, so registers that the card does not carry come out equal
  // and are not counted as changes.
  for (int i = 0; ok && i < size; i++) {
    uint64_t value = 0;
    ok = sim_read_ram(calc->sim, base + i, &value) && sim_write_ram_logged(copy->sim, base + i, &value);
  }
  if (ok) ok = hp41_reader_read_track(copy, track, result) == HP41_TRACK_COMPLETE;
  for (int i = 0; ok && i < size; i++) ok = sim_read_ram(copy->sim, base + i, &after[i]);
  calc_destroy(copy);
  // A failed key script or register access leaves no reason in result, so a general one is filled
  // in here.
  if (!ok && (result->status == 0 || !result->message[0]))
    listing_result_set(result, 5, "The HP-41 data-card preview did not complete.");
  return ok;
}

bool fail(char* message, size_t size, const char* text) {
  snprintf(message, size, "%s", text);
  return false;
}

}  // namespace

bool hp41_read_data_card(calc_t* calc, const card_image_t* track, bool apply, listing_result_t* result) {
  hp41_memory_info_t info{};
  // Without a simulator the base is -1, which lets the one test below refuse that case too.
  int base = calc_has_sim(calc) ? data_base(calc->sim) : -1;
  if (base < 0 || !memory_figures(calc, &info) || info.data_registers < SIZE_FOR_CARDS ||
      info.data_registers > SIZE_MAX_DATA) {
    listing_result_set(result, 6, "Set SIZE 026 or higher before reading a 67/97 data card.");
    return false;
  }
  int size = info.data_registers;
  uint64_t after[SIZE_MAX_DATA];
  if (!read_on_copy(calc, track, base, size, after, result)) return false;
  int changed = 0, first = -1, last = -1;
  for (int i = 0; i < size; i++) {
    uint64_t now = 0;
    sim_read_ram(calc->sim, base + i, &now);
    // Equal registers are neither counted nor written. If just R03 and R05 differ, changed is 2
    // and the text names R03–R05, although R04 keeps its value.
    if (now == after[i]) continue;
    changed++;
    if (first < 0) first = i;
    last = i;
    if (apply) sim_write_ram_logged(calc->sim, base + i, &after[i]);
  }
  if (apply) {
    if (changed) calc->repaint = 1;
    listing_result_set(result, 0, "The 82104A restored the data registers from this card.");
  } else if (changed) {
    listing_result_set(result, 0, "Read a data track through the 82104A. This changes %d data register%s in R%02d\u2013R%02d.",
                       changed, changed == 1 ? "" : "s", first, last);
  } else {
    listing_result_set(result, 0, "Read a data track through the 82104A. The card values match the current data registers.");
  }
  return true;
}

bool hp41_read_library_card(calc_t* calc, const card_collection_t* collection, int card, const char* path,
                            bool append, char* message, size_t size, bool* fixable) {
  *fixable = false;
  // This text stands for the early return just below; later outcomes replace it.
  snprintf(message, size, "Could not read this card side.");
  card_image_t side{};
  if (!calc_has_sim(calc) || !path || !magcard_read_image(path, true, &side)) return false;
  int header = card_track_header(&side);
  listing_result_t result;
  listing_result_clear(&result);
  if (header == 1 || header == 2) {
    hp41_memory_info_t info{};
    // hp41_read_data_card repeats this test and supplies the message; here it decides whether the
    // user can fix the refusal.
    if (!memory_figures(calc, &info) || info.data_registers < SIZE_FOR_CARDS) *fixable = true;
    bool ok = hp41_read_data_card(calc, &side, append, &result);
    snprintf(message, size, "%s", result.message);
    return ok;
  }
  if (header != 3 && header != 4)
    return fail(message, size, "This side is not a recognized HP-67/97 program or data track.");
  hp41_memory_info_t info{};
  if (!memory_figures(calc, &info) || info.data_registers < SIZE_FOR_CARDS) {
    *fixable = true;
    return fail(message, size, "Set SIZE 026 or higher before reading a 67/97 program card.");
  }
  card_image_t tracks[CARD_TRACKS_MAX]{};
  int count = 1;
  tracks[0] = side;
  // Side 2 cannot be read by itself. Its side 1 is looked up in the collection and put first,
  // since the tracks are fed to the reader in list order.
  if (header == 4) {
    if (!card_find_program_side(collection, card, 1, &tracks[0]))
      return fail(message, size,
                  "The 82104A needs a matching side 1. It cannot merge HP-67/97 program tracks into a program "
                  "already in memory.");
    tracks[1] = side;
    count = 2;
  }
  const card_image_t* list[CARD_TRACKS_MAX] = {&tracks[0], &tracks[1]};
  auto program = std::make_unique<uint8_t[]>(size_t{CARD_LABEL_ROOM} + TRANSLATION_MAX);
  size_t length = 0;
  bool ok = card_reader_translate(calc, list, count, program.get() + CARD_LABEL_ROOM, TRANSLATION_MAX, &length,
                                  nullptr, &result);
  // That a lone side 1 is half a program shows up when the reader asks for side 2. Both tracks are
  // then translated from the start on a new copy; if no side 2 is found, the request itself
  // becomes the message. The test depends on the wording of that message.
  if (!ok && count == 1 && strstr(result.message, "Insert card side 2") &&
      card_find_program_side(collection, card, 2, &tracks[1])) {
    count = 2;
    listing_result_clear(&result);
    ok = card_reader_translate(calc, list, count, program.get() + CARD_LABEL_ROOM, TRANSLATION_MAX, &length,
                               nullptr, &result);
  }
  if (!ok) return fail(message, size, result.message);
  const char* keys = hp41_label_keys_text(program.get() + CARD_LABEL_ROOM, length);
  hp41_calc_t view = hp41_calc_of(calc);
  char label[8];
  const card_library_entry_t* entry = card_collection_entry(collection, card);
  // The seed comes from side 1, so it is the same whichever side of the card was picked.
  length = card_title_global_label(&view, entry ? card_display_name(entry) : "", tracks[0].words[CARD_TRACK_WORDS - 1],
                                   program.get(), length, label);
  char refusal[256];
  // A trial run, made for previews and appends alike. Its own refusal text gives way to one with
  // the byte counts.
  if (!hp41_append_program(&view, program.get(), length, false, refusal, sizeof refusal)) {
    *fixable = true;
    snprintf(message, size,
             "The program needs %zu bytes and %d are free. Remove programs or reduce SIZE to at least 026.", length,
             info.free_bytes);
    return false;
  }
  const char* plural = count == 2 ? "s" : "";
  if (append) {
    if (!hp41_append_program(&view, program.get(), length, true, refusal, sizeof refusal))
      return fail(message, size, refusal);
    snprintf(message, size, "The 82104A read %d track%s and appended the program. Position with GTO \"%s\".", count,
             plural, label);
    return true;
  }
  snprintf(message, size,
           "Append %zu bytes translated by the 82104A from %d track%s (%d bytes free). Keep SIZE at 026 or higher. "
           "Running it can change registers and flags. To use it, GTO \"%s\", turn on USER, and press %s.",
           length, count, plural, info.free_bytes, label, keys);
  return true;
}
