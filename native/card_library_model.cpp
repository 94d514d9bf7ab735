/*
 * Builds the card list in two passes: card_library_rows first filters the cards of the collections
 * into packed numbers, then sorts those numbers by looking the cards up again. The collections
 * must therefore stay unchanged during the call. The query's search text has to come from
 * card_library_search_text, because matching lowers only the card's side.
 */
#include "native/card_library_model.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "native/capability_word.h"
#include "peripherals/cards/card_collection.h"

namespace {

enum { HAYSTACK_MAX = 511 };

void lower(char* s) {
  for (; *s; s++) *s = (char)tolower((unsigned char)*s);
}

// Searches one joined line, so a search can also match across the blank between two fields. The
// line is cut at 511 characters; the title stands last and is the first to lose its end.
bool matches(const card_library_entry_t* card, const char* search) {
  if (!search || !search[0]) return true;
  char pac[CARD_PAC_LABEL_MAX];
  if (!card_entry_pac_label(card, "", pac, sizeof pac)) pac[0] = 0;
  char haystack[HAYSTACK_MAX + 1];
  snprintf(haystack, sizeof haystack, "%s %s %s %s %s", card->pac_name, pac, card->id, card_display_name(card),
           card->title);
  lower(haystack);
  return strstr(haystack, search) != nullptr;
}

}  // namespace

// The HP-41 test comes first, so an HP-41 gets its class even when model is null.
int card_library_model_class(uint32_t capabilities, const char* model) {
  if (capabilities & CAP_HP41) return (capabilities & CAP_CARD_MODULE) ? CARD_CLASS_HP41_READER : CARD_CLASS_HP41;
  if (!model) return CARD_CLASS_NONE;
  if (strcmp(model, "65") == 0) return CARD_CLASS_HP65;
  if (strcmp(model, "67") == 0) return CARD_CLASS_HP67;
  if (strcmp(model, "97") == 0) return CARD_CLASS_HP97;
  return CARD_CLASS_NONE;
}

void card_library_search_text(const char* typed, char out[CARD_LIBRARY_SEARCH_MAX + 1]) {
  out[0] = 0;
  if (!typed) return;
  while (*typed && isspace((unsigned char)*typed)) typed++;
  // The limit counts from the first character that is not blank. Trailing blanks are trimmed after
  // the cut, so a cut that falls just behind a word leaves no blank at the end.
  size_t n = strnlen(typed, CARD_LIBRARY_SEARCH_MAX);
  while (n > 0 && isspace((unsigned char)typed[n - 1])) n--;
  memcpy(out, typed, n);
  out[n] = 0;
  lower(out);
}

bool card_library_rows(const card_collection_t* const* collections, int count, const card_library_query_t* query,
                       std::vector<uint32_t>* rows) {
  rows->clear();
  const char* filter = query->all_models ? nullptr : query->model;
  // On an HP-41 every card passes without asking fits; elsewhere a query without fits lists
  // nothing unless all models are wanted.
  bool every_card = query->all_models || query->model_class == CARD_CLASS_HP41;
  char pac[CARD_PAC_LABEL_MAX];
  try {
    for (int c = 0; c < count; c++) {
      const card_collection_t* collection = collections[c];
      for (int i = 0; collection && i < collection->count; i++) {
        const card_library_entry_t* card = &collection->cards[i];
        if (!every_card && !(query->fits && query->fits(query->data, card))) continue;
        if (!card_entry_pac_label(card, filter, pac, sizeof pac)) continue;
        if (!matches(card, query->search)) continue;
        rows->push_back(card_library_pack(c, i));
      }
    }
  } catch (const std::bad_alloc&) {
    // Drops the rows gathered so far, so a failure never leaves a partial list.
    rows->clear();
    return false;
  }
  std::stable_sort(rows->begin(), rows->end(), [&](uint32_t a, uint32_t b) {
    const card_library_entry_t* x = &collections[card_library_packed_collection(a)]->cards[card_library_packed_card(a)];
    const card_library_entry_t* y = &collections[card_library_packed_collection(b)]->cards[card_library_packed_card(b)];
    int order = card_entry_compare(x, y, filter);
    // Cards that compare equal fall back to their packed numbers, that is collection first, then
    // card: card 2 of collection 1 is 65538 and follows card 9 of collection 0.
    return order != 0 ? order < 0 : a < b;
  });
  return true;
}

const char* card_library_kind_text(const card_library_entry_t* card) {
  return card->kind == CARD_KIND_HP67 ? "HP-67/97" : "HP-65";
}

const char* card_library_empty_text(const char* search) {
  return search && search[0] ? "No cards match your search."
                             : "No cards for this calculator. Choose All models to see every card.";
}
