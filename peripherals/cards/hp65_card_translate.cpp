#include "peripherals/cards/hp65_card_translate.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/util/sha256.h"
#include "programs/hp65/hp65_card_listing.h"
#include "programs/hp65/hp65_program.h"
#include "programs/keycode/listing_models.h"
#include "programs/keycode/listing_text.h"
#include "programs/translate/keycode_translate.h"

namespace {

// The checked copies, sorted by key. The rows are made from the card files
// that come with the program; none come with it yet.
const checked_card_t* const checked_cards = nullptr;
const size_t checked_card_count = 0;

const char* const unreadable = "The card does not contain a readable HP-65 program.";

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
    if (c < 0) low = mid + 1;
    else high = mid;
  }
  return nullptr;
}

bool hp65_card_listing(const char* text, program_listing_t* listing) {
  uint8_t codes[HP65_CARD_STEPS];
  int count = 0;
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
  if (!text || memchr(text, 0, length) || text[length] != 0) {
    listing_result_set(result, 1, "%s", unreadable);
    return 0;
  }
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
  if (listing) *listing = *source;
  result->message[0] = 0;
  if (!listed) add_part(result, "This card has not been checked on the emulated calculators.");
  else if (row->status == CHECKED_CARD_PARTLY) add_part(result, "This card has not been fully checked on the emulated calculators.");
  if (row) add_part(result, row->note);
  if (row && row->last_digits_differ) add_part(result, "The last digits can differ from the HP-65's.");
  add_part(result, notes);
  result->status = 0;
  return listed && row->status == CHECKED_CARD_FULLY ? 1 : 2;
}
