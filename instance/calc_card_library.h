// The Card Library's Show card and Load card on the calculator's card slot.
#pragma once
#include <cstddef>

struct calc_t;
struct card_collection_t;
struct card_library_entry_t;

// An HP-65 card on the HP-65; an HP-67/97 card on the HP-67, HP-97 or an
// HP-41 with the 82104A card reader.
bool card_loadable(const calc_t* calc, const card_library_entry_t* entry);
// An HP-65 card on an HP-67, HP-97 or HP-41 (read there through a translation).
bool card_translatable(const calc_t* calc, const card_library_entry_t* entry);
// Never on an HP-41; an HP-67/97 card where it loads, an HP-65 card where it
// loads or translates.
bool card_showable(const calc_t* calc, const card_library_entry_t* entry);
// The slot holds a card whose current side (1 or 2) keeps its
// write-protect tab: its bit of the clipped mask is clear.
bool card_side_writable(const calc_t* calc);
// Show card: the card's title and labels above A to E, memory unchanged.
bool card_show_library(calc_t* calc, const card_collection_t* collection, int index, char* message, size_t size);
// Load card: the card passes through the reader (running the calculator
// until it comes back) and stays in the slot.
bool card_load_library(calc_t* calc, const card_collection_t* collection, int index, char* message, size_t size);
