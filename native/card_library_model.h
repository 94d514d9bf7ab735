// The Card Library window's list: which cards of the card collections it
// shows for the current calculator, in which order, and the texts of a row.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct calc_t;
struct card_collection_t;
struct card_library_entry_t;

enum {
  CARD_LIBRARY_SEARCH_MAX = 255,
  CARD_CLASS_NONE = -1,
  CARD_CLASS_HP65 = 0,
  CARD_CLASS_HP67 = 1,
  CARD_CLASS_HP41_READER = 3,
  CARD_CLASS_HP41 = 4,
  CARD_CLASS_HP97 = 5,
};

// -1 no calculator or another model; 0 HP-65; 1 HP-67; 5 HP-97; 3 an HP-41
// with the 82104A card reader; 4 any other HP-41.
int card_library_model_class(uint32_t capabilities, const char* model);
// The search text: trimmed, lower case, at most 255 characters.
void card_library_search_text(const char* typed, char out[CARD_LIBRARY_SEARCH_MAX + 1]);

// What a fill looks at, and how a card fits the calculator.
struct card_library_query_t {
  const char* model;  // the calculator's model name, none without one
  int model_class;
  bool all_models;
  const char* search;  // from card_library_search_text
  bool (*fits)(void* data, const card_library_entry_t* card) = nullptr;  // loadable or translatable
  void* data = nullptr;
};

// Packs a card of a collection into a list row's number.
inline uint32_t card_library_pack(int collection, int card) { return (uint32_t)collection * 65536u + (uint32_t)card; }
inline int card_library_packed_collection(uint32_t packed) { return (int)(packed / 65536u); }
inline int card_library_packed_card(uint32_t packed) { return (int)(packed % 65536u); }

// The packed numbers of the cards to list, in list order; false only when
// out of memory.
bool card_library_rows(const card_collection_t* const* collections, int count, const card_library_query_t* query,
                       std::vector<uint32_t>* rows);
// The Calculator column: "HP-65" or "HP-67/97".
const char* card_library_kind_text(const card_library_entry_t* card);
// The status line of an empty list.
const char* card_library_empty_text(const char* search);
