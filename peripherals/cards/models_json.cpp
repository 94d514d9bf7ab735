/*
 * Walks JSON text with a cursor and no allocation, just far enough to collect the collection ids.
 * The readers share the cursor and move it past what they consume, so after json_read_key returns
 * true the value must be read or skipped before the next key is asked for. Values of no interest
 * are passed over by quotes and bracket depth, without checking their grammar. The walk ends with
 * the first "card_pacs" object or its "collections" array; later text is not examined.
 */
#include "peripherals/cards/models_json.h"

#include <cstring>

static bool is_json_space(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

void json_skip_space(json_cursor_t* c) {
  while (c->p < c->end && is_json_space(*c->p)) c->p++;
}

bool json_read_string(json_cursor_t* c, char* dest, size_t cap) {
  if (cap) dest[0] = 0;
  json_skip_space(c);
  if (c->p >= c->end || *c->p != '"') return false;
  const char* start = ++c->p;
  bool escaped = false;
  while (c->p < c->end && *c->p != '"') {
    if (*c->p == '\\') {
      escaped = true;
      // Stepping over the escaped character keeps \" from ending the string.
      if (++c->p >= c->end) return false;
    }
    c->p++;
  }
  if (c->p >= c->end) return false;
  size_t n = (size_t)(c->p - start);
  c->p++;
  // With cap 64, 63 bytes fit beside the NUL. A longer or escaped string still returns true, with
  // dest empty, so such a key matches no name.
  if (!escaped && n < cap) {
    memcpy(dest, start, n);
    dest[n] = 0;
  }
  return true;
}

bool json_skip_value(json_cursor_t* c) {
  char ignored[1];
  json_skip_space(c);
  if (c->p >= c->end) return false;
  if (*c->p == '"') return json_read_string(c, ignored, 0);
  // "[" and "{" differ only in bit 5, as do "]" and "}".
  if ((*c->p & ~0x20) == '[') {
    // Strings are consumed whole, so brackets inside them do not count. For {"a":[1]} the depth
    // runs 1, 2, 1, 0.
    int depth = 0;
    while (c->p < c->end) {
      char ch = *c->p;
      if (ch == '"') {
        if (!json_read_string(c, ignored, 0)) return false;
        continue;
      }
      if ((ch & ~0x20) == '[') depth++;
      else if ((ch & ~0x20) == ']' && --depth == 0) {
        c->p++;
        return true;
      }
      c->p++;
    }
    return false;
  }
  const char* start = c->p;
  while (c->p < c->end && !strchr(",}] \t\r\n", *c->p)) c->p++;
  // A bare word of no length, as at a stray comma, is an error, so callers cannot loop without
  // progress.
  return c->p > start;
}

static bool key_and_colon(json_cursor_t* c, char key[JSON_NAME_MAX]) {
  if (!json_read_string(c, key, JSON_NAME_MAX)) return false;
  json_skip_space(c);
  if (c->p >= c->end || *c->p != ':') return false;
  c->p++;
  return true;
}

bool json_read_key(json_cursor_t* c, bool first, char key[JSON_NAME_MAX], bool* ok) {
  key[0] = 0;
  json_skip_space(c);
  if (first) {
    if (c->p >= c->end || *c->p != '{') return *ok = false;
    c->p++;
    json_skip_space(c);
    if (c->p < c->end && *c->p == '}') {
      c->p++;
      return false;
    }
    if (!key_and_colon(c, key)) return *ok = false;
    return true;
  }
  if (c->p < c->end && *c->p == '}') {
    c->p++;
    return false;
  }
  if (c->p >= c->end || *c->p != ',') return *ok = false;
  c->p++;
  // A comma must be followed by a key, so {"a":1,} is an error.
  if (!key_and_colon(c, key)) return *ok = false;
  return true;
}

// One object of the collections array: its "id" joins the names.
static bool collection_object(json_cursor_t* c, char (*names)[JSON_NAME_MAX], int capacity, int* count) {
  char key[JSON_NAME_MAX];
  bool ok = true;
  for (bool first = true; json_read_key(c, first, key, &ok); first = false) {
    if (strcmp(key, "id") != 0) {
      if (!json_skip_value(c)) return false;
      continue;
    }
    char id[JSON_NAME_MAX];
    json_skip_space(c);
    if (c->p < c->end && *c->p == '"') {
      if (!json_read_string(c, id, sizeof id)) return false;
      // An id that is empty, escaped or too long is dropped. Beyond capacity the ids are still
      // parsed but neither stored nor counted.
      if (id[0] && *count < capacity) strcpy(names[(*count)++], id);
    } else if (!json_skip_value(c)) {
      return false;
    }
  }
  return ok;
}

static int collections_array(json_cursor_t* c, char (*names)[JSON_NAME_MAX], int capacity) {
  int count = 0;
  json_skip_space(c);
  if (c->p >= c->end || *c->p != '[') return -1;
  c->p++;
  json_skip_space(c);
  if (c->p < c->end && *c->p == ']') return 0;
  for (;;) {
    if (!collection_object(c, names, capacity, &count)) return -1;
    json_skip_space(c);
    if (c->p >= c->end) return -1;
    if (*c->p == ']') return count;
    if (*c->p != ',') return -1;
    c->p++;
  }
}

int card_pacs_read_ids(const char* text, size_t length, char (*names)[JSON_NAME_MAX], int capacity) {
  if (!text) return -1;
  json_cursor_t c{text, text + length};
  char key[JSON_NAME_MAX];
  bool ok = true;
  for (bool first = true; json_read_key(&c, first, key, &ok); first = false) {
    if (strcmp(key, "card_pacs") != 0) {
      if (!json_skip_value(&c)) return -1;
      continue;
    }
    for (bool inner = true; json_read_key(&c, inner, key, &ok); inner = false) {
      if (strcmp(key, "collections") == 0) return collections_array(&c, names, capacity);
      if (!json_skip_value(&c)) return -1;
    }
    // Without a "collections" key the answer is 0 names, not an error.
    return ok ? 0 : -1;
  }
  return ok ? 0 : -1;
}
