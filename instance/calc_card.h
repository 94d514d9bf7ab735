// The card slot's operations: inserting, removing, writing to, saving and
// labelling the card of an HP-65, HP-67 or HP-97, and the card-slot element
// of state files. Every operation leaves the slot as it was when it fails.
#pragma once
#include <cstddef>

#include "peripherals/cards/card_info.h"

struct calc_t;
struct card_state_t;
struct card_image_t;

// The shown card when one is shown, else the card in the slot, else none.
const card_info_t* card_slot_info(const calc_t* calc);
// The model is "65", or the card in question came from an HP-65 (labels of 3 lines).
bool card_is_hp65_kind(const calc_t* calc);
// A card travels through the reader: nothing may replace, free or save the card then.
bool card_slot_moving(const calc_t* calc);

// Insert Card (path, not blank) and Insert Blank Card (no path, blank). On
// the HP-67/97 the card then travels through the reader; when the reader
// refuses it the slot keeps its previous card and the insert fails.
bool card_insert(calc_t* calc, const char* path, bool blank, bool protect);
bool card_remove(calc_t* calc);
// Write to Card: the card in the slot passes again with the switch at W/PRGM.
bool card_reinsert(calc_t* calc);
// Save Returned Card: the card in the slot as a card file.
bool card_save_returned(calc_t* calc, const char* path);
// Label Card: the title and the labels of keys A to E of the shown card, else
// of the card in the slot.
bool card_set_labels(calc_t* calc, const char* title, const char* const labels[CARD_LABELS]);

// The card-slot element line of the card in the slot (with its image or
// text when asked and no card moves) and of the shown card; none on failure
// or when there is no such card. Free with free().
char* card_slot_xml(const calc_t* calc, bool with_image);
char* card_shown_xml(const calc_t* calc);
// After a state load: the descriptions and the card of the file go into the
// slot; a card the rebuilt reader still holds keeps travelling.
void card_slot_restore(calc_t* calc, card_state_t* state);

// The description of a card that left the reader without one: its side from
// the track's header code, clipped when write-protected.
card_info_t card_info_of_track(const card_image_t* card);

// The HP-65 reader. One pass: with the switch at W/PRGM program memory is
// recorded onto the card (refused for a protected card); at RUN a blank card
// loads an empty program and a card file loads its program.
bool hp65_card_pass(calc_t* calc, const char* path, bool blank, bool protect);
// Reads a card file (at most 65536 bytes, no NUL) and loads its program.
bool hp65_card_load_file(calc_t* calc, const char* path);
// Makes the text the slot's card text, behind a "PROTECT" line when
// protected; takes the text (freed on failure).
bool hp65_card_set_text(calc_t* calc, char* text, bool protect);
// Save Returned Card on the HP-65: the text without its "PROTECT" line, and
// the label when the card has one.
bool hp65_card_save(calc_t* calc, const char* path);
// Keys a strict PROG listing into program memory (switch at RUN, no card
// moving); the registers come back as they were when the write fails.
bool hp65_prog_listing_load(calc_t* calc, const char* text, char* message, size_t size);
