#include "peripherals/cards/hp41_audited_translations.h"

#include <cstddef>

#include "peripherals/cards/card_collection.h"

namespace {

// Rows come from running the translation chain on the shipped card files
// with the shipped card reader; none have been produced, so the table is
// empty and every listed card is refused as not audited.
const hp41_audited_translation_t* const AUDITED = nullptr;
const size_t AUDITED_COUNT = 0;

}  // namespace

const hp41_audited_translation_t* hp41_audited_find(const char* key) {
  if (!key) return nullptr;
  size_t low = 0, high = AUDITED_COUNT;
  while (low < high) {
    size_t mid = (low + high) / 2;
    int c = digest_compare(AUDITED[mid].key, key);
    if (c == 0) return &AUDITED[mid];
    if (c < 0) low = mid + 1;
    else high = mid;
  }
  return nullptr;
}

const char* hp41_shipped_reader_digest() { return ""; }
