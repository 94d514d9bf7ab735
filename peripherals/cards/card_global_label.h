// Naming a program that the HP-41 card reader translated from a card: the
// global label taken from the card's name (or "CRD" and four letters), and
// the keys to press for its local labels.
#pragma once
#include <cstddef>
#include <cstdint>

struct hp41_calc_t;

enum { CARD_LABEL_ROOM = 11 };  // bytes kept free in front of the code for the label

// The label a card's display name gives: spaces dropped; the characters of
// an HP-41 name only, at most 31 of them; a name of 8 or more loses its
// '-', then (still 8 or more) its leading capitals. False when the result
// is not 1 to 7 characters or is a local label name (A-J, a-e).
bool card_label_name(const char* display_name, char out[8]);
// "A–J" when the code uses the local labels F to J, else "A–E".
const char* hp41_label_keys_text(const uint8_t* code, size_t length);
// program holds CARD_LABEL_ROOM reserved bytes, then length bytes of code.
// Puts the global label in front (the card's name when it is usable and not
// already a program's name, else "CRD" and four letters from the seed's low
// 16 bits) and returns the new length from program[0]; name_out gets it.
size_t card_title_global_label(const hp41_calc_t* calc, const char* display_name, uint32_t seed, uint8_t* program,
                               size_t length, char name_out[8]);
