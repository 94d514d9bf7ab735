/*
 * Turns a key label into the text of a multi-line edit and back, and stores a dialog's six edits
 * as a card's labels. Storing converts the edits first, so that card_set_labels receives bare LF
 * line ends; when it declines them, the caller gets one fixed message.
 */
#include "native/label_card_text.h"

#include <cstdio>
#include <cstring>

#include "instance/calc_card.h"

const char* const LABEL_CARD_REFUSAL =
    "Check the line limit and use at most 79 UTF-8 bytes for the title and 39 for each key.";

void label_card_edit_text(const char* label, char* out, size_t size) {
  if (!size) return;
  const char* text = label ? label : "";
  const char* split = strchr(text, '\n') ? nullptr : strstr(text, "; f:");
  size_t n = 0;
  // One turn can write two bytes, so the test keeps room for both and the terminator. "A; f:B"
  // comes out as "A", CR LF, "f:B".
  for (const char* p = text; *p && n + 2 < size; p++) {
    if (p == split) {
      out[n++] = '\r';
      out[n++] = '\n';
      p++;  // the blank after ';'
      continue;
    }
    if (*p == '\n') out[n++] = '\r';
    out[n++] = *p;
  }
  out[n] = 0;
}

void label_card_stored_text(const char* edit, char* out, size_t size) {
  if (!size) return;
  size_t n = 0;
  for (const char* p = edit ? edit : ""; *p && n + 1 < size; p++)
    if (!(p[0] == '\r' && p[1] == '\n')) out[n++] = *p;
  out[n] = 0;
}

const char* label_card_hint(bool hp65) {
  return hp65 ? "A-E: up to 3 lines each. Press Enter for a new line."
              : "A-E: up to 2 lines each. Press Enter for a new line.";
}

bool label_card_store(calc_t* calc, const char* const edits[6], const char** refusal) {
  char title[LABEL_CARD_EDIT_MAX];
  char labels[CARD_LABELS][LABEL_CARD_EDIT_MAX];
  const char* pointers[CARD_LABELS];
  // The buffers are longer than the 79 and 39 bytes named in the refusal, so an overlong entry is
  // still overlong after the cut and is not quietly shortened to fit.
  label_card_stored_text(edits[0], title, sizeof title);
  for (int i = 0; i < CARD_LABELS; i++) {
    label_card_stored_text(edits[1 + i], labels[i], sizeof labels[i]);
    pointers[i] = labels[i];
  }
  *refusal = nullptr;
  if (card_set_labels(calc, title, pointers)) return true;
  *refusal = LABEL_CARD_REFUSAL;
  return false;
}
