// The single-instance hand-off as data: the copy-data tags, the checks of a
// received text, the document kinds a receiver opens, and what a second
// start does from the settings and what it found.
#pragma once
#include <cstddef>
#include <cstdint>

enum : uint32_t {
  HANDOFF_TAG_QUERY_MODEL = 0x564C4D51 /* VLMQ */,
  HANDOFF_TAG_OPEN = 0x564C4F50 /* VLOP */
};
enum { HANDOFF_TEXT_MAX = 4096 };

#define SINGLE_INSTANCE_MUTEX_NAME "Local\\VantrelNative.SingleInstance.v1"

// A received copy-data text is usable: 2 to 4,096 bytes, the last one the
// only NUL.
bool handoff_text_valid(const void *data, size_t count);
// The path names a document that a running window opens for another start:
// a .kml skin or a .lod configuration (any case).
bool handoff_document_kind(const char *path);

// What a start does about a running window.
enum handoff_action_t : int {
  HANDOFF_GO_ON = 0,        // start up as an independent window
  HANDOFF_FORWARD_AND_END,  // bring the peer forward, end
  HANDOFF_SEND_DOCUMENT,    // bring the peer forward, send the document
  HANDOFF_NOT_A_PEER,       // tell that another instance is starting, end
  HANDOFF_CANNOT_ENFORCE,   // the mutex could not be made: tell and end
};

struct handoff_situation_t {
  bool mutex_failed;
  bool mutex_existed;
  bool single_instance;  // settings flag 0x4
  bool first_is_peer;    // the first main window found belongs to this program
  bool has_document;
  bool per_calculator_match;  // a peer answered the model query
};
handoff_action_t handoff_decide(const handoff_situation_t *s);

// The message texts of the sender.
extern const char handoff_text_cannot_enforce[];
extern const char handoff_text_no_acknowledgement[];
extern const char handoff_text_not_a_peer[];
