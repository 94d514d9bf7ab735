/*
 * Stores a bounded copy of a message and its end time; null counts as empty.
 */
#include "native/status_text.h"

#include "core/util/strings.h"

void status_text_show(main_window_state_t* st, const char* text, uint64_t now) {
  str_copy_bounded(st->status_text, text ? text : "", sizeof st->status_text);
  // The bounded copy may have split a multi-byte character.
  utf8_cut_partial(st->status_text);
  st->status_until = now + STATUS_TEXT_SHOW_MS;
  st->status_wants_repaint = true;
}
