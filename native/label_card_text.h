// The Label Card dialog's texts: a key label as the edit shows it and back,
// the hint above the key edits, and the refusal of labels that do not fit.
#pragma once
#include <cstddef>

enum { LABEL_CARD_TITLE_CHARS = 79, LABEL_CARD_LABEL_CHARS = 42, LABEL_CARD_EDIT_MAX = 256 };

// A stored label for its multi-line edit: each LF as CR LF; a single line
// holding "; f:" as two lines, the second beginning "f:".
void label_card_edit_text(const char* label, char* out, size_t size);
// An edit's text for storing: the CR of every CR LF dropped.
void label_card_stored_text(const char* edit, char* out, size_t size);
// "A-E: up to 3 lines each. ..." on an HP-65, else 2 lines.
const char* label_card_hint(bool hp65);
extern const char* const LABEL_CARD_REFUSAL;

struct calc_t;
// OK of the dialog: the six edit texts (title, then A to E) with their CR
// LF line ends stored as the card's labels; false with the refusal.
bool label_card_store(calc_t* calc, const char* const edits[6], const char** refusal);
