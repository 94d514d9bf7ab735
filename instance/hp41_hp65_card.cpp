/*
 * Turns an HP-65 card's text into HP-41 code and appends it to the user's calculator. A job
 * translates the listing for an HP-67, lets a hidden HP-67 record it and a hidden HP-41 read the
 * tracks, and leaves a text tied to the digests of card and reader. That text, or an audited
 * translation for a listed card, is later decoded, labelled and checked against memory without
 * changing it. The check yields a key; applying repeats the whole check and appends if the key
 * still matches. Library cards of other kinds go to hp41_read_library_card.
 */
#include "instance/hp41_hp65_card.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/cards/card_image.h"
#include "core/modules/plugged_module.h"
#include "core/sim/sim.h"
#include "core/util/file_read.h"
#include "core/util/sha256.h"
#include "instance/calc.h"
#include "instance/hp41_card_reader.h"
#include "instance/hp41_library_card.h"
#include "instance/hp41_reader_copy.h"
#include "peripherals/cards/card_collection.h"
#include "peripherals/cards/card_global_label.h"
#include "peripherals/cards/hp41_audited_translations.h"
#include "peripherals/cards/hp41_card_preview.h"
#include "peripherals/cards/hp65_card_translate.h"
#include "peripherals/cards/magcard_file.h"
#include "peripherals/modules/module_load.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/keycode/listing_result.h"
#include "programs/keycode/listing_text.h"

// The result text doubles as the job's state: one set while preparing is a failure that the run
// returns as it is, and an empty one means both calculators are ready. The job owns hp67 and hp41
// until hp41_translate_job_free.
struct hp41_translate_job_t {
  calc_t* hp67 = nullptr;
  calc_t* hp41 = nullptr;
  program_listing_t listing{};
  char result[CARD_PREVIEW_TEXT_MAX + 1] = {};
  char card_digest[65] = {};
  char reader_digest[65] = {};
};

namespace {

// 26 registers are R00 to R25, the ones a translated program may change. MAIN_LAST bounds the
// register walk in append_key, because the 12-bit base it is given could be as high as 4095.
enum { SIZE_FOR_CARDS = 26, JOB_CODE_MAX = 8192, MAIN_LAST = 511 };
constexpr size_t APPEND_CODE_MAX = 8181;
constexpr size_t PROGRAM_ROOM = HP41_CARD_PROGRAM_ROOM;
// 8192 less 8181 leaves 11 bytes for the label.
static_assert(PROGRAM_ROOM == CARD_LABEL_ROOM + APPEND_CODE_MAX, "label and code fill the room");

const char* const NO_READER = "Plug the HP-41 Card Reader into port 4.";

// Hands back the given code, so a refusal is a single return statement. The text is printed
// through %s, which keeps a percent sign in it literal.
int say(char* message, size_t size, int code, const char* text) {
  snprintf(message, size, "%s", text);
  return code;
}

// The SHA-256 over the card, the reader, the code and the registers that
// place it: status register 13 and the registers from 192 up to R00.
void append_key(calc_t* calc, const char* card_digest, const char* reader_digest, const uint8_t* code, size_t length,
                uint64_t chain, int base, char key[65]) {
  uint8_t digest[32];
  sha256_t ctx;
  sha256_init(&ctx, digest);
  sha256_update(&ctx, card_digest, strlen(card_digest));
  sha256_update(&ctx, reader_digest, strlen(reader_digest));
  sha256_update(&ctx, code, length);
  sha256_update(&ctx, &chain, sizeof chain);
  // With R00 at register 486 this covers 192 to 485, so a change to the programs stored there
  // gives another key. A register that cannot be read adds nothing to the hash.
  for (int reg = HP41_MAIN_FIRST; reg < base && reg <= MAIN_LAST; reg++) {
    uint64_t value = 0;
    if (sim_read_unchecked_ram(calc->sim, reg, &value)) sha256_update(&ctx, &value, sizeof value);
  }
  sha256_final(&ctx);
  sha256_hex(digest, key);
}

}  // namespace

bool card_text_digest(const char* path, char* buffer, size_t* length, char digest[65]) {
  char* data = nullptr;
  size_t size = 0;
  if (!path || file_read_all(path, CARD_TEXT_MAX, &data, &size) != FILE_READ_OK) return false;
  // A NUL would cut the text short for anything that reads it as a string, so such a file is
  // refused whole, with buffer, length and digest left unwritten.
  bool ok = memchr(data, 0, size) == nullptr;
  if (ok) {
    memcpy(buffer, data, size);
    buffer[size] = 0;
    *length = size;
    uint8_t raw[32];
    // The digest covers the bytes as stored: even a changed line ending makes it a different card.
    sha256_digest(raw, data, size);
    sha256_hex(raw, digest);
  }
  free(data);
  return ok;
}

// Takes what it needs from the live calculator now, so that the run can work from the job alone. A
// failed step still returns a job, with the reason in its result.
hp41_translate_job_t* hp41_translate_job_new(calc_t* calc, const char* card_path) {
  auto* job = new (std::nothrow) hp41_translate_job_t;
  if (!job) return nullptr;
  plugged_module_t* reader = hp41_card_reader_module(calc);
  if (!reader) {
    // A leading CR goes with trouble in the reader or the start of the preview, a leading LF with
    // a card that could not be translated.
    snprintf(job->result, sizeof job->result, "\r%s", NO_READER);
    return job;
  }
  auto text = std::make_unique<char[]>(CARD_TEXT_MAX + 1);
  size_t length = 0;
  if (!card_text_digest(card_path, text.get(), &length, job->card_digest)) {
    snprintf(job->result, sizeof job->result, "\nThe card does not contain a readable HP-65 program.");
    return job;
  }
  const hp41_audited_translation_t* row = hp41_audited_find(job->card_digest);
  // An audited row with status 0 ends the job with the row's own message before any calculator is
  // opened.
  if (row && row->status == 0) {
    snprintf(job->result, sizeof job->result, "\n%s", row->message);
    return job;
  }
  listing_result_t result;
  if (!hp65_card_translate(text.get(), length, false, "67", 0, &job->listing, &result)) {
    snprintf(job->result, sizeof job->result, "\n%s", result.message);
    return job;
  }
  job->hp67 = calc_open_sibling_model(calc->definition_path, "67");
  job->hp41 = calc_open_definition(calc->definition_path);
  if (job->hp41) job->hp41->hidden = 1;
  // The reader goes into the port it has here (4), where the copy's reader is looked for.
  bool plugged = false;
  if (job->hp41 && reader->path) {
    // The module goes in while the machine is stopped, and the reset follows the load so that the
    // machine starts up with the reader in place.
    sim_stop(job->hp41->sim);
    plugged = module_load(job->hp41->sim, reader->path, reader->port) != nullptr;
    calc_bind_chips(job->hp41);
    sim_reset(job->hp41->sim);
    sim_start(job->hp41->sim);
  }
  // plugged is also false when hp41 did not open or the reader has no path, so this one test
  // covers those cases too.
  if (!job->hp67 || !plugged) {
    snprintf(job->result, sizeof job->result, "\rThe card reader preview could not start.");
    return job;
  }
  plugged_module_t* fresh = hp41_card_reader_module(job->hp41);
  // The hidden machine loaded the reader from its file again, and that file may have changed since
  // the live machine loaded it. Equal digests show that both hold the same reader.
  if (!fresh || strcmp(fresh->digest, reader->digest) != 0) {
    snprintf(job->result, sizeof job->result, "\rThe card reader changed. Select the card again.");
    return job;
  }
  snprintf(job->reader_digest, sizeof job->reader_digest, "%s", reader->digest);
  return job;
}

const char* hp41_translate_job_run(hp41_translate_job_t* job) {
  if (job->result[0]) return job->result;
  listing_result_t result;
  listing_result_clear(&result);
  card_image_t tracks[CARD_TRACKS_MAX]{};
  int count = card_record_tracks(job->hp67, &job->listing, tracks, &result);
  const card_image_t* list[CARD_TRACKS_MAX] = {&tracks[0], &tracks[1]};
  auto code = std::make_unique<uint8_t[]>(JOB_CODE_MAX);
  size_t length = 0;
  // A count of zero means the recording failed and result says why, so the chain stops there and
  // the failure text below carries that reason. Both digests go into the finished text, to be
  // matched later with the card and reader then in use.
  if (count > 0 && hp41_reader_read_tracks(job->hp41, list, count, code.get(), JOB_CODE_MAX, &length, nullptr,
                                           &result) &&
      hp41_preview_text_format(job->card_digest, job->reader_digest, code.get(), length, job->result,
                               sizeof job->result))
    return job->result;
  snprintf(job->result, sizeof job->result, "\nThe HP-41 card reader could not translate this program. %s",
           result.message);
  return job->result;
}

// Null is accepted. The run must have ended first, since the calculators it works on go away here.
void hp41_translate_job_free(hp41_translate_job_t* job) {
  if (!job) return;
  if (job->hp67) calc_free(job->hp67);
  if (job->hp41) calc_free(job->hp41);
  delete job;
}

int hp41_translate_hp65_card(calc_t* calc, const card_collection_t* collection, int index, bool listed,
                             const char* preview, uint8_t* program, size_t* length, char key[65], char* message,
                             size_t size) {
  // The key is written after the last check, so a refusal leaves it empty. The length can already
  // be set when a memory check refuses, so go by the returned code.
  key[0] = 0;
  *length = 0;
  plugged_module_t* reader = hp41_card_reader_module(calc);
  if (!reader) return say(message, size, CARD_READ_BLOCKED, NO_READER);
  char path[CARD_PATH_MAX];
  auto text = std::make_unique<char[]>(CARD_TEXT_MAX + 1);
  size_t text_length = 0;
  char card_digest[65];
  if (!card_entry_path(collection, index, path, sizeof path) ||
      !card_text_digest(path, text.get(), &text_length, card_digest))
    return say(message, size, CARD_READ_INCOMPATIBLE, "The card does not contain a readable HP-65 program.");
  const char* hex = nullptr;
  const char* note = "";
  // An unlisted card needs the text of an earlier job, which must fit this card and this reader; a
  // listed one needs no job and takes its code from the audited table.
  if (!listed) {
    int code = hp41_preview_text_code(preview, card_digest, reader->digest, &hex, message, size);
    if (code != CARD_READ_READY) return code;
    note = "Your own card: its answers have not been checked.";
  } else {
    // The audited translations are used with the bundled reader alone, so a different reader
    // blocks the card instead of borrowing them.
    if (strcmp(reader->digest, hp41_shipped_reader_digest()) != 0 || !hp41_shipped_reader_digest()[0])
      return say(message, size, CARD_READ_BLOCKED, "Use the bundled HP-41 Card Reader to translate this card.");
    const hp41_audited_translation_t* row = hp41_audited_find(card_digest);
    if (!row) return say(message, size, CARD_READ_INCOMPATIBLE, "This bundled card does not match an audited copy.");
    if (row->status == 0) return say(message, size, CARD_READ_INCOMPATIBLE, row->message);
    const card_library_entry_t* entry = card_collection_entry(collection, index);
    static const char* const levels[] = {
        "This card has not been tested on the HP-41.",
        "The examples tried so far give the right answers on the HP-41. Other uses have not been checked.",
        "The examples in HP's manual give the right answers on the HP-41. Other uses have not been checked."};
    // The level counts when the library entry names the same file as the row. The same bytes under
    // another name get levels[0], as does a level outside 0 to 2.
    bool same_file = entry && row->file && strcmp(entry->file, row->file) == 0;
    note = same_file && row->level >= 0 && row->level <= 2 ? levels[row->level] : levels[0];
    hex = row->translation;
  }
  // Decoding starts CARD_LABEL_ROOM bytes in, which leaves space to put the label in front within
  // the same buffer.
  size_t bytes = hp41_preview_code_bytes(hex, program + CARD_LABEL_ROOM, APPEND_CODE_MAX);
  if (bytes == 0) return say(message, size, CARD_READ_INCOMPATIBLE, "The card reader result could not be read.");
  const char* keys = hp41_label_keys_text(program + CARD_LABEL_ROOM, bytes);
  hp41_calc_t view = hp41_calc_of(calc);
  char label[8];
  // The last eight hex digits make a 32-bit seed that is the same whenever this card is read: a
  // digest ending in 0000002a gives 42.
  uint32_t seed = (uint32_t)strtoul(card_digest + CARD_DIGEST_DIGITS - 8, nullptr, 16);
  const card_library_entry_t* entry = card_collection_entry(collection, index);
  *length = card_title_global_label(&view, entry ? card_display_name(entry) : "", seed, program, bytes, label);
  hp41_memory_info_t info{};
  if (!hp41_memory_info(&view, 0, &info) || info.data_registers < SIZE_FOR_CARDS)
    return say(message, size, CARD_READ_BLOCKED, "Set SIZE 026 or higher before loading the card.");
  // The comparison is signed on purpose: against a size_t, a negative free_bytes would turn into a
  // huge number and let the program through.
  if ((int64_t)*length > info.free_bytes) {
    snprintf(message, size,
             "The program needs %zu bytes and %d are free. Make room while keeping SIZE at least 026.", *length,
             info.free_bytes);
    return CARD_READ_BLOCKED;
  }
  // With false this is a trial that leaves program memory alone; hp41_translate_apply makes the
  // same call with true once the keys agree.
  if (!hp41_append_program(&view, program, *length, false, message, size)) return CARD_READ_BLOCKED;
  uint64_t chain = 0;
  if (!sim_read_unchecked_ram(calc->sim, HP41_REG_CHAIN, &chain))
    return say(message, size, CARD_READ_BLOCKED, "The calculator's program memory could not be read.");
  // Bits 12 to 23 of the chain register hold the register number of R00: low digits 1E61FF give
  // 0x1E6, register 486.
  append_key(calc, card_digest, reader->digest, program, *length, chain, (int)((chain >> 12) & 0xFFF), key);
  snprintf(message, size,
           "Append an HP-41 program (%zu bytes, %d free). An open program gets an END first. Keep SIZE at 026 or "
           "higher. Running this program can change registers 00\u201325 and flags. To use it, GTO \"%s\", turn on "
           "USER, and press %s.\n\n%s",
           *length, info.free_bytes, label, keys, note);
  return CARD_READ_READY;
}

bool hp41_translate_check(calc_t* calc, const card_collection_t* collection, int index, bool listed,
                          const char* preview, char* message, size_t size) {
  auto program = std::make_unique<uint8_t[]>(PROGRAM_ROOM);
  size_t length = 0;
  char key[65];
  return hp41_translate_hp65_card(calc, collection, index, listed, preview, program.get(), &length, key, message,
                                  size) == CARD_READ_READY;
}

bool hp41_translate_apply(calc_t* calc, const card_collection_t* collection, int index, bool listed,
                          const char* preview, const char* preview_key, char* message, size_t size) {
  auto program = std::make_unique<uint8_t[]>(PROGRAM_ROOM);
  size_t length = 0;
  char key[65];
  // The code is built anew rather than taken from the preview, because the card, the reader or
  // program memory may have changed in between.
  if (hp41_translate_hp65_card(calc, collection, index, listed, preview, program.get(), &length, key, message,
                               size) != CARD_READ_READY)
    return false;
  // A missing preview key is refused like a stale one, so nothing is appended that was not
  // previewed first.
  if (!preview_key || strcmp(preview_key, key) != 0) {
    snprintf(message, size, "The card, reader or program memory changed. Preview the translation again.");
    return false;
  }
  hp41_calc_t view = hp41_calc_of(calc);
  if (!hp41_append_program(&view, program.get(), length, true, message, size)) return false;
  calc->repaint = 1;
  snprintf(message, size, "Translated card appended to program memory.");
  return true;
}

int hp41_read_card_preview(calc_t* calc, const card_collection_t* collection, int index, bool listed,
                           const char* preview, char key[65], char* message, size_t size) {
  // Stays empty for HP-67/97 cards, which have no key; they are read further down with append
  // false.
  key[0] = 0;
  const card_library_entry_t* entry = card_collection_entry(collection, index);
  if (!entry) return say(message, size, CARD_READ_BLOCKED, "Select a card first.");
  if (!hp41_card_reader_module(calc)) return say(message, size, CARD_READ_BLOCKED, NO_READER);
  if (entry->kind == CARD_KIND_HP65) {
    auto program = std::make_unique<uint8_t[]>(PROGRAM_ROOM);
    size_t length = 0;
    return hp41_translate_hp65_card(calc, collection, index, listed, preview, program.get(), &length, key, message,
                                    size);
  }
  char path[CARD_PATH_MAX];
  if (!card_entry_path(collection, index, path, sizeof path))
    return say(message, size, CARD_READ_INCOMPATIBLE, "Could not read this card side.");
  bool fixable = false;
  if (hp41_read_library_card(calc, collection, index, path, false, message, size, &fixable)) return CARD_READ_READY;
  // What the user can cure by changing SIZE or freeing memory is blocked; any other refusal marks
  // the card as incompatible.
  return fixable ? CARD_READ_BLOCKED : CARD_READ_INCOMPATIBLE;
}

// For an HP-67/97 card this is a complete read on a hidden copy, so it costs far more than a plain
// query.
bool hp41_read_card_ready(calc_t* calc, const card_collection_t* collection, int index, char* message, size_t size) {
  char key[65];
  return hp41_read_card_preview(calc, collection, index, false, nullptr, key, message, size) == CARD_READ_READY;
}

bool card_needs_translation(const card_collection_t* collection, int index) {
  const card_library_entry_t* entry = card_collection_entry(collection, index);
  if (!entry) return false;
  if (entry->kind == CARD_KIND_HP65) return true;
  char path[CARD_PATH_MAX];
  card_image_t track{};
  if (!card_entry_path(collection, index, path, sizeof path) || !magcard_read_image(path, true, &track)) return false;
  int header = card_track_header(&track);
  // Headers 3 and 4 are sides 1 and 2 of a program. Data tracks, with 1 and 2, need no
  // translation.
  return header == 3 || header == 4;
}
