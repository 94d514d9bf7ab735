// What the Card Library shows for the selected card on the current
// calculator: the Load card button's text and state, Show card's state and
// the status line, and whether an HP-41 needs a background check of it.
#pragma once
#include <cstddef>

struct calc_t;
struct card_collection_t;

enum { CARD_SELECTION_TEXT = 1024 };

struct card_selection_view_t {
  char button[32];
  bool button_enabled;
  bool show_enabled;
  char status[CARD_SELECTION_TEXT];
};

// The preview of Translate card: on an HP-41 the check of the HP-65 card's
// translation (preview: the background job's text), elsewhere the HP-65 to
// HP-67/97 translation; key (65 bytes) names what the user confirms.
bool card_translation_preview(calc_t* calc, const card_collection_t* collection, int card, bool listed,
                              const char* preview, char key[65], char* message, size_t size);
// Keys the translated program into an HP-67 or HP-97 when nothing changed
// since the preview whose key is given.
bool card_translation_load(calc_t* calc, const card_collection_t* collection, int card, bool listed, const char* key,
                           char* message, size_t size);
// An HP-41 with the card reader, an HP-65 card of the user's own collection.
bool card_library_wants_job(calc_t* calc, const card_collection_t* collection, int card, bool listed);
// job: whether a job is wanted and exists; its result once done (none
// while it runs).
void card_library_evaluate(calc_t* calc, const card_collection_t* collection, int card, bool listed, bool job,
                           bool job_done, const char* job_result, card_selection_view_t* out);
