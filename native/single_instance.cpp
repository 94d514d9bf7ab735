/*
 * Decides what a second start does about a running window and checks what the two exchange. These
 * are plain functions of their arguments; the caller gathers the situation and carries out the
 * action.
 */
#include "native/single_instance.h"

#include <cstring>

#include "core/util/strings.h"

const char handoff_text_cannot_enforce[] = "Cannot enforce Single Instance. Startup cancelled.";
const char handoff_text_no_acknowledgement[] =
    "The existing instance did not acknowledge the requested document. It may "
    "be busy, or the arguments/path may be "
    "unsupported. Check that window and use File > Open Calculator; do not "
    "assume the document opened.";
const char handoff_text_not_a_peer[] =
    "Another instance is starting or belongs to a different executable. No "
    "document was opened. Activate it manually "
    "or try again.";

bool handoff_text_valid(const void *data, size_t count) {
  if (!data || count < 2 || count > HANDOFF_TEXT_MAX) return false;
  const char *text = (const char *)data;
  // The count includes the final NUL, so "a" arrives as 2 bytes and an empty text, 1 byte, is
  // refused.
  return text[count - 1] == 0 && memchr(text, 0, count - 1) == nullptr;
}

bool handoff_document_kind(const char *path) {
  // Only the last dot counts: "x.kml.bak" is refused.
  const char *dot = path ? strrchr(path, '.') : nullptr;
  return dot && (str_equal_nocase(dot, ".kml") || str_equal_nocase(dot, ".lod"));
}

handoff_action_t handoff_decide(const handoff_situation_t *s) {
  // A failed mutex matters only when Single Instance is on, and it is decided before anything
  // else.
  if (s->mutex_failed) return s->single_instance ? HANDOFF_CANNOT_ENFORCE : HANDOFF_GO_ON;
  if (s->single_instance && s->mutex_existed) {
    if (!s->first_is_peer) return HANDOFF_NOT_A_PEER;
    return s->has_document ? HANDOFF_SEND_DOCUMENT : HANDOFF_FORWARD_AND_END;
  }
  if (s->per_calculator_match) return HANDOFF_FORWARD_AND_END;
  return HANDOFF_GO_ON;
}
