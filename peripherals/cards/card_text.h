// Checks of the texts that describe cards: titles, labels and collection ids.
#pragma once
#include <cstddef>

// Present, shorter than capacity bytes, well-formed UTF-8 of XML characters;
// empty only when non_empty is false.
bool utf8_text_valid(const char* text, size_t capacity, bool non_empty);
// A key label: valid text of 40 bytes with at most 2 lines (3 on an HP-65 card).
bool card_label_valid(const char* label, bool hp65);
