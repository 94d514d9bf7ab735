// The small tolerant JSON reader of models.json: the ids of the listed card
// collections under "card_pacs" / "collections".
#pragma once
#include <cstddef>

enum { JSON_NAME_MAX = 64, CARD_PACS_LISTED_MAX = 256 };

struct json_cursor_t {
  const char* p;
  const char* end;
};

void json_skip_space(json_cursor_t* c);
// A string at the cursor; its bytes are copied only when it holds no
// backslash and is shorter than cap, else dest is empty. False at the end
// of the text or when no string stands there.
bool json_read_string(json_cursor_t* c, char* dest, size_t cap);
// Skips one value: a string, a bracketed group, or a bare word.
bool json_skip_value(json_cursor_t* c);
// The first or the next key of an object and its colon; false at the end of
// the object and on an error, which alone clears *ok.
bool json_read_key(json_cursor_t* c, bool first, char key[JSON_NAME_MAX], bool* ok);
// The ids of "card_pacs" / "collections" (at most capacity names of 64
// bytes kept); -1 when the structure is broken before the array ends.
int card_pacs_read_ids(const char* text, size_t length, char (*names)[JSON_NAME_MAX], int capacity);
