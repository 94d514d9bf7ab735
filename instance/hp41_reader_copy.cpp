/*
 * Runs hidden calculators that do the card work in place of the user's machine. An HP-41 copy gets
 * the original's modules and memory regions, is brought to a usable state and is fed tracks until
 * its 82104A has built a program, which is then taken from its memory. In the other direction an
 * HP-67 or HP-97 is loaded with a listing and records it on new cards. card_reader_translate and
 * card_record_from_rom also open and close their machine; a clone or sibling handed to a caller is
 * the caller's to release.
 */
#include "instance/hp41_reader_copy.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/modules/plugged_module.h"
#include "core/sim/sim.h"
#include "instance/calc.h"
#include "instance/calc_card.h"
#include "instance/calc_display.h"
#include "instance/calc_key_calc.h"
#include "instance/calc_skin.h"
#include "instance/hp41_card_reader.h"
#include "peripherals/modules/module_load.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/keycode/listing_result.h"
#include "programs/keycode/listing_text.h"
#include "programs/keyrun/key_script.h"
#include "programs/keyrun/listing_load.h"
#include "programs/peripheral_services.h"

namespace {

enum {
  SETTLE_INSTRUCTIONS = 100000,
  RECORD_STEP_INSTRUCTIONS = 10000,
  // 400 rounds of 10000 instructions limit one recording to 4,000,000, so a card that keeps moving
  // ends in an error and not in an endless loop.
  RECORD_STEPS_MAX = 400,
  TRACK_STEPS = 112,
  SIZE_FOR_CARDS = 26,
};

bool copy_modules(sim_t* sim, calc_t* copy) {
  for (plugged_module_t* m = sim_get_next_module(sim, nullptr); m; m = sim_get_next_module(sim, m)) {
    // A module without a file cannot be loaded again, so it is passed over and the clone goes on
    // without it.
    if (m->port < 1 || m->port > 4 || !m->path) continue;
    if (!module_load(copy->sim, m->path, m->port)) return false;
  }
  // Taken after the modules are in, so regions they brought along are not created twice. If the
  // original has bits 0110 and the copy 0010, 0100 is left and region 2 is created.
  uint32_t missing = memory_regions_installed(sim) & ~memory_regions_installed(copy->sim);
  for (int i = 0; i < MEMORY_REGION_COUNT; i++)
    if ((missing & (1u << i)) && !sim_create_ram(copy->sim, memory_regions[i].first, memory_regions[i].count))
      return false;
  return true;
}

bool run_script(calc_t* calc, const char* script, listing_result_t* result) {
  key_calc_t keys = calc_key_calc(calc);
  auto run = std::make_unique<key_script_result_t>();
  if (key_script_run(&keys, script, run.get()) == 0) return true;
  listing_result_set(result, 6, "%s", run->message);
  return false;
}

// What the program uses: the printer, data-card writing.
uint32_t program_uses(calc_t* copy) {
  hp41_calc_t view = hp41_calc_of(copy);
  auto listing = std::make_unique<hp41_listing_t>();
  // A program that cannot be listed reports no uses, the same as one that has none.
  if (hp41_program_listing(&view, 0, listing.get()) < 0) return 0;
  uint32_t uses = 0;
  // The second bound keeps the walk inside the lines array should line_count be larger.
  for (uint32_t i = 0; i < listing->line_count && i < HP41_LISTING_LINES; i++) {
    const char* text = listing->lines[i].text;
    if (strcmp(text, "7PRTX") == 0 || strcmp(text, "ADV") == 0) uses |= CARD_TRANSLATED_PRINTS;
    if (strcmp(text, "WDTA") == 0) uses |= CARD_TRANSLATED_WRITES_DATA;
  }
  return uses;
}

bool model_is(const calc_t* calc, const char* model) {
  const char* mine = calc_skin_model(calc);
  return mine && strcmp(mine, model) == 0;
}

// Steps the tracks must hold: a final R/S (84 on the HP-67, 51 on the
// HP-97) beyond one track's worth does not count.
int steps_to_record(const program_listing_t* listing, bool hp97) {
  int steps = listing->step_count;
  const char* stop = hp97 ? "51" : "84";
  // 113 steps ending in R/S come down to 112 and fit one track; 113 with another last step need
  // two. A listing of 112 or fewer is left as it is.
  while (steps > TRACK_STEPS) {
    const listing_step_t* last = &listing->steps[steps - 1];
    if (last->code_count != 1 || strcmp(last->codes[0], stop) != 0) break;
    steps--;
  }
  return steps;
}

}  // namespace

calc_t* calc_clone_for_reader(calc_t* calc) {
  return calc_has_sim(calc) ? sim_clone_for_reader(calc->sim, calc->skin) : nullptr;
}

calc_t* sim_clone_for_reader(sim_t* sim, kml_skin_t* skin) {
  const char* definition = sim ? sim_get_definition_path(sim) : nullptr;
  calc_t* copy = definition ? calc_open_definition(definition) : nullptr;
  if (!copy) return nullptr;
  // The skin is shared by pointer and not copied, so it must outlive the copy.
  copy->skin = skin;
  copy->hidden = 1;
  copy->speed = 1;
  sim_stop(copy->sim);
  if (!copy_modules(sim, copy)) {
    calc_destroy(copy);
    return nullptr;
  }
  calc_bind_chips(copy);
  // Modules and regions were carried over, but no register contents, so the copy starts without
  // the user's programs. read_on_copy writes the data registers itself.
  sim_reset(copy->sim);
  sim_start(copy->sim);
  return copy;
}

calc_t* calc_open_sibling_model(const char* beside, const char* model) {
  if (!beside || !model) return nullptr;
  const char* slash = strrchr(beside, '/');
  const char* back = strrchr(beside, '\\');
  // The later of the two separators ends the folder. With kml/41/41cx.kml and model 67 the folder
  // is 7 characters long and the first try is kml/41/../67/67.kml.
  if (back && (!slash || back > slash)) slash = back;
  int folder = slash ? (int)(slash - beside + 1) : 0;
  static const char* const patterns[] = {"%.*s../%s/%s.kml", "%.*s../%s-adaptive/%s.kml",
                                         "%.*s../../faceplates/%s-adaptive/%s.kml"};
  char path[CALC_PATH_MAX];
  for (const char* pattern : patterns) {
    // snprintf returns the length it wanted, so a path that was cut off is skipped rather than
    // opened.
    if (snprintf(path, sizeof path, pattern, folder, beside, model, model) >= (int)sizeof path) continue;
    if (calc_t* sibling = calc_open_hidden(path)) return sibling;
  }
  return nullptr;
}

bool hp41_reader_prepare(calc_t* calc, bool user_mode, listing_result_t* result) {
  if (!hp41_has_card_reader(calc)) {
    listing_result_set(result, 1, "Install the 82104A Card Reader in HP-41 port 4.");
    return false;
  }
  // A machine fresh from its reset needs time to start up before its registers and display mean
  // anything.
  sim_advance(calc->sim, SETTLE_INSTRUCTIONS);
  hp41_calc_t view = hp41_calc_of(calc);
  hp41_memory_info_t info{};
  if (!hp41_memory_info(&view, 0, &info)) {
    listing_result_set(result, 5, "The HP-41 memory layout could not be read.");
    return false;
  }
  const char* display = calc_display_text(calc);
  // The message is cleared with a key press first, so that the SIZE script below does not start on
  // top of it.
  if (display && strstr(display, "MEMORY LOST") && !run_script(calc, "keys: #44\n", result)) return false;
  // SIZE is raised to 026 when it is too small; a larger one is kept.
  if (info.data_registers < SIZE_FOR_CARDS && !run_script(calc, "xeq: SIZE\nkeys: 0 2 6\n", result)) return false;
  if (user_mode && !run_script(calc, "keys: USER #31 #34 . .\n", result)) return false;
  return true;
}

bool hp41_reader_read_tracks(calc_t* copy, const card_image_t* const* tracks, int count, uint8_t* out,
                             size_t capacity, size_t* length, uint32_t* uses, listing_result_t* result) {
  *length = 0;
  if (uses) *uses = 0;
  if (!copy) {
    listing_result_set(result, 6, "Could not start the HP-41 card reader preview.");
    return false;
  }
  if (!hp41_reader_prepare(copy, true, result)) return false;
  for (int i = 0; i < count; i++) {
    int read = hp41_reader_read_track(copy, tracks[i], result);
    // The one accepted course is a request for the next side after each track but the last, and
    // completion on the last. A program complete after side 1 while side 2 still waits is
    // therefore a failure.
    if (read == HP41_TRACK_NEXT_SIDE && i + 1 < count) continue;
    if (read == HP41_TRACK_COMPLETE && i + 1 == count) {
      hp41_calc_t view = hp41_calc_of(copy);
      program_entry_t entries[2];
      // Two entries are asked for so that a second program would show: the bytes are taken when
      // the reader's program is the sole one.
      if (hp41_list_programs(&view, entries, 2) == 1) *length = hp41_program_bytes(&view, 0, out, capacity);
      if (*length == 0) {
        listing_result_set(result, 5, "The 82104A did not produce a program.");
        return false;
      }
      if (uses) *uses = program_uses(copy);
      return true;
    }
    break;
  }
  // A track that ended the loop without an error of its own would otherwise leave status 0, which
  // reads as success.
  if (result->status == 0) result->status = 5;
  return false;
}

bool card_reader_translate(calc_t* calc, const card_image_t* const* tracks, int count, uint8_t* out,
                           size_t capacity, size_t* length, uint32_t* uses, listing_result_t* result) {
  calc_t* copy = calc_clone_for_reader(calc);
  // A copy that could not be made is passed on as null, and hp41_reader_read_tracks reports it.
  bool ok = hp41_reader_read_tracks(copy, tracks, count, out, capacity, length, uses, result);
  if (copy) calc_destroy(copy);
  return ok;
}

int card_record_tracks(calc_t* source, const program_listing_t* listing, card_image_t tracks[CARD_TRACKS_MAX],
                       listing_result_t* result) {
  bool hp97 = model_is(source, "97");
  if (!calc_has_sim(source) || !source->card_reader_chip || !(hp97 || model_is(source, "67"))) {
    listing_result_set(result, 1, "A source HP-67 or HP-97 is needed to record the program.");
    return 0;
  }
  key_calc_t keys = calc_key_calc(source);
  if (load_listing(&keys, listing, nullptr, result) != 0) return 0;
  sim_set_switch(source->sim, hp97 ? 2 : 1, 0);
  // The ROM gets time to notice the switch before the first card goes in.
  sim_advance(source->sim, RECORD_STEP_INSTRUCTIONS);
  int count = steps_to_record(listing, hp97) > TRACK_STEPS ? 2 : 1;
  for (int t = 0; t < count; t++) {
    uint32_t passes = source->card_slot.output_count;
    bool inserted = card_insert(source, nullptr, true, false);
    for (int i = 0; inserted && i < RECORD_STEPS_MAX && source->card_slot.moving; i++)
      sim_advance(source->sim, RECORD_STEP_INSTRUCTIONS);
    const card_image_t* card = source->card_slot.card;
    // A good recording is exactly one more output pass than before the insert, with a written card
    // at rest. The header must be 3 for the first track and 4 for the second.
    if (!inserted || !card || source->card_slot.moving || source->card_slot.output_count != passes + 1 ||
        !card->dirty || card_track_header(card) != 3 + t) {
      listing_result_set(result, 5, "The source ROM could not record the program card.");
      return 0;
    }
    // Copied by value, because card_record_from_rom frees the source calculator before its caller
    // uses the tracks.
    tracks[t] = *card;
  }
  return count;
}

int card_record_from_rom(const char* beside, const char* model, const program_listing_t* listing,
                         card_image_t tracks[CARD_TRACKS_MAX], listing_result_t* result) {
  calc_t* source = nullptr;
  if (model && (strcmp(model, "67") == 0 || strcmp(model, "97") == 0))
    source = calc_open_sibling_model(beside, model);
  if (!source) {
    listing_result_set(result, 1, "The bundled HP-67 or HP-97 source ROM could not be opened.");
    return 0;
  }
  int count = card_record_tracks(source, listing, tracks, result);
  calc_free(source);
  return count;
}
