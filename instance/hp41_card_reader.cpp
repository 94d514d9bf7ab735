/*
 * Passes card tracks through the simulated HP-41 card reader: a track is inserted, the simulator
 * is advanced in bounded steps, and the outcome is judged from the reader's state and the display
 * text. hp41_data_track checks for the reader and a usable file or prompt, then holds a
 * run_guard_t while a track is recorded to a file or read by hp41_reader_read_track. The outcome
 * comes back as a return value with a text for the user.
 */
#include "instance/hp41_card_reader.h"

#include <cstdio>
#include <cstring>

#include "core/cards/card_image.h"
#include "core/chips/chip.h"
#include "core/modules/plugged_module.h"
#include "core/nut/hyster_card_reader.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "instance/calc.h"
#include "instance/calc_display.h"
#include "peripherals/cards/hp41_card_preview.h"
#include "peripherals/cards/hp41_reader_display.h"
#include "peripherals/cards/magcard_file.h"
#include "programs/keycode/listing_result.h"

namespace {

// Together the first two bound the wait for one track: 2800 steps of 512, or 1,433,600
// instructions, so a machine that never finishes cannot hang the caller.
enum {
  READ_STEP_INSTRUCTIONS = 512,
  READ_STEPS_MAX = 2800,
  AFTER_RECORD_INSTRUCTIONS = 10000,
  HEADER_HP41_DATA = 5,
};

// The owner is the calculator that hp41_calc_of stored in the view, which makes this cast valid.
void release_keys(void* owner) { calc_release_all_keys(static_cast<calc_t*>(owner)); }

const hp41_host_ops_t host_ops = {.release_all_keys = release_keys};

bool is_hp41(const calc_t* calc) { return calc_has_sim(calc) && calc->sim->platform == PLATFORM_COCONUT; }

// A card track is in the reader or its motor runs.
bool reader_busy(const hyster_t* reader) { return reader && (reader->inserted || reader->motor); }

// True only when the register was read and is 0; a missing chip or register counts as not asleep.
bool processor_asleep(sim_t* sim) {
  chip_t* cpu = sim_get_next_chip(sim, nullptr);
  int reg = cpu ? sim_find_chip_register(sim, cpu, "awake") : -1;
  uint64_t awake = 1;
  return reg >= 0 && sim_read_register(sim, cpu, reg, 0, &awake) && awake == 0;
}

// Starts the simulator for the duration of a reader job and stops it again
// when it was not running before.
struct run_guard_t {
  sim_t* sim;
  bool was_running;
  explicit run_guard_t(calc_t* calc) : sim(calc->sim), was_running(sim_running(calc->sim)) {
    if (!was_running) sim_start(sim);
    calc_release_all_keys(calc);
  }
  ~run_guard_t() {
    // Runs on every way out of the job, so early returns also restore the stopped state. Copying
    // is deleted because a second guard would stop the simulator twice.
    if (!was_running) sim_stop(sim);
  }
  run_guard_t(const run_guard_t&) = delete;
  run_guard_t& operator=(const run_guard_t&) = delete;
};

// The constant false lets a failing function write its text and return in one statement.
bool say(char* message, size_t size, const char* text) {
  snprintf(message, size, "%s", text);
  return false;
}

bool record_data_track(calc_t* calc, const char* path, char* message, size_t size) {
  const char* display = calc_display_text(calc);
  if (!display || !strstr(display, "RDY "))
    return say(message, size, "Run the program to its WDTA prompt before recording a blank track.");
  run_guard_t run(calc);
  // Set in advance as the text for the plain false returns below; success or a failed save
  // overwrites it.
  say(message, size, "WDTA did not record a data track. Check the calculator display.");
  // No words are given, so the reader gets a blank track, and it is writable.
  if (!insert_card_track(calc->sim, nullptr, HYSTER_TRACK_WORDS, true)) return false;
  for (int i = 0; i < READ_STEPS_MAX && reader_busy(reader_chip_state(calc->sim)); i++)
    sim_advance(calc->sim, READ_STEP_INSTRUCTIONS);
  const hyster_t* reader = reader_chip_state(calc->sim);
  // Accepted only if the reader has stopped and its position is at the track's end; a timeout or a
  // partly written track fails here.
  if (!reader || reader_busy(reader) || !reader->writable || reader->position != HYSTER_TRACK_WORDS) return false;
  card_image_t track{};
  memcpy(track.words, reader->word, sizeof track.words);
  if (card_track_header(&track) != HEADER_HP41_DATA) return false;
  if (!magcard_write(path, &track, nullptr))
    return say(message, size, "The track was recorded but the file could not be saved.");
  // The file is already saved; the machine runs on a little before its display is quoted in the
  // message.
  sim_advance(calc->sim, AFTER_RECORD_INSTRUCTIONS);
  snprintf(message, size, "Data track recorded. %s", calc_display_text(calc));
  return true;
}

}  // namespace

plugged_module_t* hp41_card_reader_module(const calc_t* calc) {
  // Looks for the module in port 4, whereas hp41_has_card_reader looks for the chip itself.
  if (!is_hp41(calc)) return nullptr;
  for (plugged_module_t* m = sim_get_next_module(calc->sim, nullptr); m; m = sim_get_next_module(calc->sim, m))
    if (m->port == 4 && module_hardware(m) == MOD_HW_CARD_READER) return m;
  return nullptr;
}

bool hp41_has_card_reader(const calc_t* calc) {
  return is_hp41(calc) && sim_find_chip(calc->sim, "Hyster card reader") != nullptr;
}

hp41_calc_t hp41_calc_of(calc_t* calc) {
  hp41_calc_t out;
  // A null calculator gives a view with a null simulator.
  out.sim = calc ? calc->sim : nullptr;
  out.owner = calc;
  out.host = &host_ops;
  return out;
}

// A first word of 0x05000000 gives 5.
int card_track_header(const card_image_t* track) { return (int)((track->words[0] >> 24) & 15); }

// Does not start the simulator itself; hp41_data_track does that through run_guard_t before
// calling.
int hp41_reader_read_track(calc_t* calc, const card_image_t* track, listing_result_t* result) {
  char before[64];
  snprintf(before, sizeof before, "%s", calc ? calc_display_text(calc) : "");
  if (!calc_has_sim(calc) || !track || !insert_card_track(calc->sim, track->words, CARD_TRACK_WORDS, false)) {
    listing_result_set(result, 6, "The HP-41 card reader is unavailable or busy.");
    return HP41_TRACK_FAILED;
  }
  for (int i = 0; i < READ_STEPS_MAX; i++) {
    sim_advance(calc->sim, READ_STEP_INSTRUCTIONS);
    const char* display = calc_display_text(calc);
    if (const char* error = hp41_reader_display_error(display)) {
      listing_result_set(result, 5, "%s", error);
      return HP41_TRACK_FAILED;
    }
    const hyster_t* reader = reader_chip_state(calc->sim);
    // The track has not yet passed through completely, so the display cannot give the result yet.
    if (reader_busy(reader) || (reader && reader->position < HYSTER_TRACK_WORDS)) continue;
    bool asleep = processor_asleep(calc->sim);
    // An unchanged display on a waking processor means the machine has not reacted yet. The last
    // step skips this wait so that the checks below get one final try.
    if (strcmp(display, before) == 0 && !asleep && i + 1 < READ_STEPS_MAX) continue;
    unsigned side = 0, count = 0;
    if (hp41_reader_display_ready(display, &side, &count)) {
      listing_result_set(result, 0, "Insert card side %u of %u.", side, count);
      return HP41_TRACK_NEXT_SIDE;
    }
    // Asleep with neither an error nor a request for another side means the read is done.
    if (asleep) {
      listing_result_set(result, 0, "Card read complete.");
      return HP41_TRACK_COMPLETE;
    }
  }
  listing_result_set(result, 5, "The HP-41 did not finish reading this card side.");
  return HP41_TRACK_FAILED;
}

bool hp41_data_track(calc_t* calc, const char* path, bool record, char* message, size_t size) {
  if (!hp41_has_card_reader(calc)) return say(message, size, "Install the 82104A Card Reader in port 4.");
  if (record) return record_data_track(calc, path, message, size);
  card_image_t track{};
  int header = 0;
  if (magcard_read_image(path, true, &track)) header = card_track_header(&track);
  // A file that could not be read leaves the header at 0 and is refused here, as are the program
  // sides 3 and 4.
  if (header != 1 && header != 2 && header != HEADER_HP41_DATA)
    return say(message, size, "Choose an HP-41 or HP-67/97 data track XML file.");
  run_guard_t run(calc);
  listing_result_t result;
  listing_result_clear(&result);
  int read = hp41_reader_read_track(calc, &track, &result);
  snprintf(message, size, "%s", result.message);
  // A request for the next side is also a success; the message then names the side to insert.
  return read == HP41_TRACK_COMPLETE || read == HP41_TRACK_NEXT_SIDE;
}

uint64_t hp41_reader_context_key(calc_t* calc) {
  plugged_module_t* reader = hp41_card_reader_module(calc);
  if (!reader) return 0;
  hp41_calc_t view = hp41_calc_of(calc);
  hp41_memory_info_t info{};
  // A failed call may have filled in part of the record, so it is cleared to give the same key
  // each time.
  if (!hp41_memory_info(&view, 0, &info)) info = hp41_memory_info_t{};
  // The simulator's address serves as its identity and is not followed.
  return hp41_reader_context_value((uint64_t)(uintptr_t)calc->sim, reader->digest, info.data_registers,
                                   info.free_bytes);
}
