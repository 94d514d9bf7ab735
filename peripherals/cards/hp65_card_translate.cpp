/*
 * Turns an HP-65 card text into a listing for an HP-67 or HP-97 and prepares the question asked
 * before it is loaded. The text is parsed into steps made of keycode names, the translator works
 * on that listing, and its remarks are joined with notices on how far the card has been checked.
 * The preview starts from a collection entry instead: it reads the file, takes the flags from the
 * entry, translates, and then derives a key from the model, the card text and the program memory.
 */
#include "peripherals/cards/hp65_card_translate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/sim/sim.h"
#include "core/util/file_read.h"
#include "core/util/sha256.h"
#include "peripherals/cards/card_collection.h"
#include "programs/hp65/hp65_card_listing.h"
#include "programs/hp65/hp65_program.h"
#include "programs/keycode/listing_models.h"
#include "programs/keycode/listing_text.h"
#include "programs/translate/keycode_translate.h"

namespace {

// The checked copies, sorted by key. The rows are made from the card files
// that come with the program; none come with it yet.
const checked_card_t* const checked_cards = nullptr;
// While this is zero the search loop does not run, so the null table is not indexed and the lookup
// gives none.
const size_t checked_card_count = 0;

const char* const unreadable = "The card does not contain a readable HP-65 program.";

// Appends a part on a line of its own, without a newline before the first one. Empty parts are
// skipped, so callers can pass notes unchecked.
void add_part(listing_result_t* result, const char* part) {
  if (!part || !*part) return;
  size_t used = strlen(result->message);
  if (used > 254) return;
  if (snprintf(result->message + used, sizeof result->message - used, "%s%s", used ? "\n" : "", part) < 0)
    result->message[used] = 0;
}

}  // namespace

const checked_card_t* hp65_checked_card_find(const char* key) {
  if (!key) return nullptr;
  size_t low = 0, high = checked_card_count;
  while (low < high) {
    size_t mid = low + (high - low) / 2;
    int c = strcmp(checked_cards[mid].key, key);
    if (c == 0) return &checked_cards[mid];
    if (c < 0)
      low = mid + 1;
    else
      high = mid;
  }
  return nullptr;
}

bool hp65_card_listing(const char* text, program_listing_t* listing) {
  uint8_t codes[HP65_CARD_STEPS];
  int count = 0;
  // Parsing finishes before the listing is cleared, so a text that does not parse leaves the
  // caller's listing as it was.
  if (!text || !listing || !parse_card_listing(text, codes, &count, CARD_LISTING_STRICT)) return false;
  memset(listing, 0, sizeof *listing);
  snprintf(listing->model, sizeof listing->model, "65");
  listing->step_count = count;
  for (int i = 0; i < count; i++) {
    listing_step_t& s = listing->steps[i];
    s.line = i + 1;
    s.number = i + 1;
    const char* name = hp65_keycode_name(codes[i]);
    char first[4] = {0}, second[4] = {0};
    // A name such as "34 01" gives two codes, "34" and "01"; a single word gives one. An index
    // without a name fails the whole listing.
    int fields = name ? sscanf(name, "%3s %3s", first, second) : 0;
    if (fields < 1) return false;
    s.code_count = fields;
    memcpy(s.codes[0], first, sizeof first);
    if (fields > 1) memcpy(s.codes[1], second, sizeof second);
  }
  return true;
}

bool hp65_listing_translate(program_listing_t* listing, const char* target, listing_result_t* result, char* notes,
                            uint32_t flags) {
  if (!listing || !result || !model_is_hp65(listing->model)) return false;
  if (notes) notes[0] = 0;
  if (!translate_listing(listing, target, result, nullptr, flags)) return false;
  // The remarks are copied out because hp65_card_translate empties the message and puts its own
  // notices first. The buffer must hold LISTING_RESULT_MESSAGE bytes.
  if (notes) snprintf(notes, LISTING_RESULT_MESSAGE, "%s", result->message);
  return true;
}

int hp65_card_translate(const char* text, size_t length, bool listed, const char* target, uint32_t flags,
                        program_listing_t* listing, listing_result_t* result) {
  if (!result) return 0;
  listing_result_clear(result);
  result->status = 1;
  if (!target || !model_is_hp67_or_97(target)) {
    listing_result_set(result, 1, "Select an HP-67 or HP-97 to translate this card.");
    return 0;
  }
  // The digest covers length bytes while the parser stops at the first NUL; this makes both see
  // the same text. The byte at text[length] must therefore be readable.
  if (!text || memchr(text, 0, length) || text[length] != 0) {
    listing_result_set(result, 1, "%s", unreadable);
    return 0;
  }
  // Stays null for a card that is not listed. For a listed card it is set past this block, which
  // the status tests further down rely on.
  const checked_card_t* row = nullptr;
  if (listed) {
    uint8_t digest[32];
    char key[65];
    sha256_hex(sha256_digest(digest, text, length), key);
    row = hp65_checked_card_find(key);
    if (!row) {
      listing_result_set(result, 1, "This bundled card does not match a checked copy.");
      return 0;
    }
  }
  std::unique_ptr<program_listing_t> source(new (std::nothrow) program_listing_t);
  if (!source || !hp65_card_listing(text, source.get())) {
    listing_result_set(result, 5, "%s", unreadable);
    return 0;
  }
  char notes[LISTING_RESULT_MESSAGE];
  if (!hp65_listing_translate(source.get(), target, result, notes, flags)) {
    const char* summary = translation_issue_summary(result->message);
    if (summary != result->message) snprintf(result->message, sizeof result->message, "%s", summary);
    return 0;
  }
  // The caller's listing is filled only after the translation has succeeded.
  if (listing) *listing = *source;
  result->message[0] = 0;
  if (!listed)
    add_part(result, "This card has not been checked on the emulated calculators.");
  else if (row->status == CHECKED_CARD_PARTLY)
    add_part(result, "This card has not been fully checked on the emulated calculators.");
  if (row) add_part(result, row->note);
  if (row && row->last_digits_differ) add_part(result, "The last digits can differ from the HP-65's.");
  add_part(result, notes);
  result->status = 0;
  // 1 is a listed card that was fully checked, 2 a translation with a reservation, and 0 is
  // returned above for failures. The preview accepts both 1 and 2.
  return listed && row->status == CHECKED_CARD_FULLY ? 1 : 2;
}

bool hp65_card_translate_preview(sim_t* sim, const char* model, const card_collection_t* collection, int index,
                                 bool listed, program_listing_t* listing, char key[65], char* message, size_t size) {
  // Gives false so that each failure can report and return in one statement; a caller may pass no
  // message buffer.
  auto say = [&](const char* text) {
    if (message && size) snprintf(message, size, "%s", text);
    return false;
  };
  const card_library_entry_t* entry = card_collection_entry(collection, index);
  bool hp41 = model && word_in_list("41c 41cv 41cx", model);
  if (!entry || !listing || !key || entry->kind != CARD_KIND_HP65 || !model || (!model_is_hp67_or_97(model) && !hp41))
    return say("This card is incompatible with the current calculator.");
  char path[CARD_PATH_MAX];
  char* text = nullptr;
  size_t length = 0;
  if (!card_entry_path(collection, index, path, sizeof path) ||
      file_read_all(path, HP65_CARD_TEXT_MAX, &text, &length) != FILE_READ_OK)
    return say(unreadable);
  uint32_t flags = 0;
  // Each of the first five labels that has text sets its own bit: labels 0 and 2 give 1 + 4 = 5.
  for (int i = 0; i < 5; i++)
    if (entry->labels[i][0]) flags |= 1u << i;
  if (entry->angle_rad) flags |= HP65_CARD_RADIANS;
  if (entry->start_resume) flags |= HP65_CARD_RS_START;
  // One result per thread is reused between calls; hp65_card_translate clears it first, so no
  // earlier message carries over.
  static thread_local listing_result_t result;
  int translated = hp65_card_translate(text, length, listed, model, flags, listing, &result);
  if (!translated) {
    free(text);
    return say(result.message);
  }
  uint8_t digest[32];
  sha256_t hash;
  sha256_init(&hash, digest);
  sha256_update(&hash, model, strlen(model));
  sha256_update(&hash, text, length);
  // The text has been hashed by now, and freeing it here lets the early return in the register
  // loop leave nothing behind.
  free(text);
  // Registers 16 to 47 add 32 * 8 = 256 bytes to the hash, so a change in program memory changes
  // the key for the same card.
  for (int reg = 16; reg <= 47; reg++) {
    uint64_t value = 0;
    if (!sim_read_ram(sim, reg, &value)) return say("The calculator's program memory could not be read.");
    uint8_t bytes[8];
    // Bytes are taken low end first by shifting, which makes the key independent of the host's
    // byte order.
    for (int b = 0; b < 8; b++) bytes[b] = (uint8_t)(value >> (8 * b));
    sha256_update(&hash, bytes, sizeof bytes);
  }
  sha256_hex(sha256_final(&hash), key);
  if (message && size)
    snprintf(message, size,
             "Translate from HP-65 to HP-%s (%d steps).\nThis replaces program memory. The program may use register "
             "I, the lettered registers, register 0, and flags unused by the original program.%s%s",
             model, listing->step_count, result.message[0] ? "\n\n" : "", result.message);
  return true;
}
