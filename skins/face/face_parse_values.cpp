/*
 * Turns the text fields of a face statement into checked values and appends the items built from
 * them. face_split_fields cuts a line in place, the number and colour readers then test one field
 * each and write their output only on success, and face_fail puts the path and line in front of a
 * message. The face carries the colour table and the current tag, group and anchor, which
 * face_add_item copies into each new item.
 */
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "skins/face/face_parse.h"

// Returns false in every case, so a parser can report and leave in one return statement. Without
// an error buffer nothing is formatted, and a message too long for either buffer is cut.
bool face_fail(face_parse_t* ctx, const char* format, ...) {
  if (ctx->error == nullptr || ctx->size == 0) return false;
  char message[FACE_ERROR_MAX];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
  snprintf(ctx->error, ctx->size, "%s:%d: %s", ctx->path, ctx->line, message);
  return false;
}

bool face_number(const char* text, double low, double high, double* out) {
  if (text == nullptr || *text == 0) return false;
  const char* p = text;
  // from_chars takes a minus but no plus, so one plus is skipped here. The next test refuses a
  // bare "+" as well as "++5" and "+-5".
  if (*p == '+') p++;
  if (*p == 0 || *p == '+' || (*p == '-' && p != text)) return false;
  const char* end = text + strlen(text);
  double value = 0;
  auto result = std::from_chars(p, end, value, std::chars_format::general);
  // The whole field must be used: "0,5" stops at the comma and fails. from_chars also reads "inf"
  // and "nan", which the finite test refuses.
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) return false;
  if (value < low || value > high) return false;
  *out = value;
  return true;
}

// Accepts any spelling of a whole number, such as "3.0" or "1e2". The limits must lie within
// int32_t for the conversion to hold.
bool face_integer(const char* text, double low, double high, int32_t* out) {
  double value = 0;
  if (!face_number(text, low, high, &value) || value != std::floor(value)) return false;
  *out = int32_t(value);
  return true;
}

bool face_small_uint(const char* text, uint64_t max, uint64_t* out) {
  if (text == nullptr || *text == 0) return false;
  uint64_t value = 0;
  for (const char* p = text; *p; p++) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + uint64_t(*p - '0');
    // Testing after each digit keeps value at or below max before the next multiplication, so long
    // digit strings end here instead of wrapping.
    if (value > max) return false;
  }
  *out = value;
  return true;
}

static int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The result has alpha in the top byte: #102030 becomes 0xFF102030, and #11223344, whose alpha
// comes last, becomes 0x44112233.
bool face_color_literal(const char* text, uint32_t* out) {
  if (text == nullptr || text[0] != '#') return false;
  size_t n = strlen(text + 1);
  if (n != 6 && n != 8) return false;
  uint32_t value = 0;
  for (size_t i = 1; i <= n; i++) {
    int h = hex_value(text[i]);
    if (h < 0) return false;
    value = value << 4 | uint32_t(h);
  }
  *out = n == 6 ? 0xFF000000u | value : (value >> 8) | (value << 24);
  return true;
}

bool face_color(const face_t* face, const char* text, uint32_t* out) {
  if (face_color_literal(text, out)) return true;
  for (int i = 0; i < face->color_count; i++)
    if (strcmp(face->color_names[i], text) == 0) {
      *out = face->color_values[i];
      return true;
    }
  return false;
}

// Reads four fields from i on, which the caller must have counted. Position may be negative, size
// may not. A failure can leave r partly written.
bool face_rect_fields(char** fields, int i, face_rect_t* r) {
  return face_number(fields[i], -4096, 4096, &r->x) && face_number(fields[i + 1], -4096, 4096, &r->y) &&
         face_number(fields[i + 2], 0, 4096, &r->w) && face_number(fields[i + 3], 0, 4096, &r->h);
}

// The result is the position in the list, so the order of the names is part of the contract.
int face_tag_index(const char* text) {
  static const char* const names[] = {"none",    "frame",       "panel",      "legend",   "display-frame",
                                      "overlay-up", "overlay-down", "key-legend", "wordmark", "key-front"};
  for (int i = 0; i < 10; i++)
    if (strcmp(text, names[i]) == 0) return i;
  return -1;
}

int face_weight_index(const char* text) {
  static const char* const names[] = {"regular", "bold", "medium", "book"};
  if (text == nullptr) return -1;
  for (int i = 0; i < 4; i++)
    if (strcmp(text, names[i]) == 0) return i;
  return -1;
}

// Forgives rounding error in sums of coordinates: the slack is 2^-50 of the larger magnitude, at
// least 1. For a limit of 400 that is about 3.6e-13.
bool face_not_beyond(double edge, double limit) {
  double scale = std::fmax(std::fmax(std::fabs(edge), std::fabs(limit)), 1.0);
  return edge <= limit + std::ldexp(scale, -50);
}

// The returned pointer holds only until the next call, since growing the array may move it.
face_item_t* face_add_item(face_parse_t* ctx, face_t* face, int32_t kind) {
  if (face->item_count >= FACE_MAX_ITEMS) {
    face_fail(ctx, "too many items");
    return nullptr;
  }
  if (face->item_count == face->item_cap) {
    uint64_t cap = face->item_cap == 0 ? 256 : face->item_cap * 2;
    auto* grown = static_cast<face_item_t*>(realloc(face->items, cap * sizeof(face_item_t)));
    if (grown == nullptr) {
      face_fail(ctx, "too many items");
      return nullptr;
    }
    face->items = grown;
    face->item_cap = cap;
  }
  face_item_t* item = &face->items[face->item_count++];
  memset(item, 0, sizeof *item);
  item->kind = kind;
  item->tag = face->cur_tag;
  item->group = face->cur_group;
  item->anchor = face->cur_anchor;
  item->line = ctx->line;
  item->text_yscale = 1;
  // A legend or front item belongs to the key declared last, so the key statement has to come
  // before its artwork.
  if ((face->cur_tag == FACE_TAG_KEY_LEGEND || face->cur_tag == FACE_TAG_KEY_FRONT) && face->key_count > 0)
    item->key_code = face->key_codes[face->key_count - 1];
  return item;
}

static bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The fields point into the line itself, whose separators and closing quotes become zero bytes.
// Both arrays need room for FACE_MAX_FIELDS entries. Returns -1 for a missing quote or too many
// fields.
int face_split_fields(char* start, char* end, char** fields, uint8_t* quoted) {
  int count = 0;
  char* p = start;
  while (p < end) {
    while (p < end && is_separator(*p)) p++;
    if (p >= end) break;
    // A # starts a comment only when it stands alone; "#123456" goes on as a field.
    if (*p == '#' && (p + 1 >= end || is_separator(p[1]) || p[1] == '\n' || p[1] == 0)) break;
    if (count == FACE_MAX_FIELDS) return -1;
    if (*p == '"') {
      char* close = static_cast<char*>(memchr(p + 1, '"', size_t(end - p - 1)));
      if (close == nullptr) return -1;
      *close = 0;
      fields[count] = p + 1;
      quoted[count++] = 1;
      p = close + 1;
      continue;
    }
    char* q = p;
    while (q < end && !is_separator(*q)) q++;
    // A field that runs up to end gets no zero byte here and depends on the one the caller has
    // there.
    if (q < end) *q = 0;
    fields[count] = p;
    quoted[count++] = 0;
    p = q + 1;
  }
  return count;
}
