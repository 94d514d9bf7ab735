/*
 * Gives the statement parsers one token of lookahead, a bounded depth count and shared forms for
 * numbers, names and blocks. kml_peek scans only when no token is held, and kml_take uses the held
 * one up. Each token taken adds to the depth, which callers reduce to an earlier mark once a
 * construct is complete. A helper that fails has already reported the error and set p->result, so
 * its callers only pass the false on.
 */
#include "skins/kml_parse_state.h"

#include <cstdlib>

#include "core/util/diagnostics.h"
#include "skins/kml_parser.h"

kml_token_t kml_peek(kml_parser_t* p) {
  if (!p->have_token) {
    p->token = kml_scan(p->scanner, &p->value);
    p->have_token = true;
  }
  return p->token;
}

bool kml_grow(kml_parser_t* p) {
  p->depth++;
  // Deep nesting ends here with a result of its own, apart from the one for invalid text.
  if (p->depth >= KML_PARSE_STACK_MAX) {
    kml_report_error(p->scanner, "memory exhausted");
    p->result = KML_PARSE_EXHAUSTED;
    return false;
  }
  return true;
}

bool kml_take(kml_parser_t* p, char** string) {
  kml_peek(p);
  p->have_token = false;
  char* text = p->value.string;
  // The string leaves the token here, so it has a single owner: the caller if it asked for it,
  // else it is freed below.
  p->value.string = nullptr;
  if (!kml_grow(p)) {
    free(text);
    return false;
  }
  if (string != nullptr)
    *string = text;
  else
    free(text);
  return true;
}

bool kml_syntax_error(kml_parser_t* p) { return kml_fail(p, "syntax error"); }

bool kml_fail(kml_parser_t* p, const char* message) {
  kml_report_error(p->scanner, "%s", message);
  p->result = KML_PARSE_INVALID;
  return false;
}

bool kml_check_range(kml_parser_t* p, int32_t value, int32_t low, int32_t high) {
  if (value >= low && value <= high) return true;
  kml_report_error(p->scanner, "value %d out of range [%d, %d]", value, low, high);
  p->result = KML_PARSE_INVALID;
  return false;
}

bool kml_expect(kml_parser_t* p, kml_token_t token) {
  if (kml_peek(p) != token) return kml_syntax_error(p);
  return kml_take(p);
}

bool kml_expect_number(kml_parser_t* p, int32_t* out) {
  if (kml_peek(p) != KT_NUMBER) return kml_syntax_error(p);
  *out = p->value.number;
  return kml_take(p);
}

bool kml_expect_char(kml_parser_t* p, int32_t* out) {
  if (kml_peek(p) != KT_CHAR) return kml_syntax_error(p);
  *out = p->value.number;
  return kml_take(p);
}

bool kml_expect_string(kml_parser_t* p, char** out) {
  if (kml_peek(p) != KT_STRING) return kml_syntax_error(p);
  return kml_take(p, out);
}

bool kml_expect_key(kml_parser_t* p, int32_t* out) {
  if (kml_peek(p) == KT_NUMBER) return kml_expect_number(p, out);
  char* name = nullptr;
  if (!kml_expect_string(p, &name)) return false;
  *out = kml_keycode_from_name(name);
  free(name);
  return true;
}

bool kml_keyword_numbers(kml_parser_t* p, int n, int32_t* out) {
  if (!kml_take(p)) return false;
  for (int i = 0; i < n; i++)
    if (!kml_expect_number(p, &out[i])) return false;
  return true;
}

bool kml_statements(kml_parser_t* p, kml_statement_fn statement) {
  // Two marks are kept: the inner one is reduced after each statement, so the depth does not grow
  // with their number, and this one when the block is done.
  size_t list_mark = p->depth;
  for (;;) {
    size_t mark = p->depth;
    int r = statement(p);
    // A negative result means nothing was reported yet; 0 means the error is already out.
    if (r < 0) return kml_syntax_error(p);
    if (r == 0) return false;
    kml_reduce(p, mark);
    // The end is looked for only after a statement, so an empty block hands "end" to the callback
    // and fails as a syntax error.
    if (kml_peek(p) == KT_END) break;
  }
  kml_reduce(p, list_mark);
  return kml_take(p);
}

bool kml_offset_form(kml_parser_t* p, kml_point_t* out) {
  int32_t v[2];
  if (!kml_keyword_numbers(p, 2, v)) return false;
  if (!kml_check_range(p, v[0], -32768, 32768) || !kml_check_range(p, v[1], -32768, 32768)) return false;
  out->x = v[0];
  out->y = v[1];
  return true;
}

bool kml_size_form(kml_parser_t* p, kml_size_t* out) {
  int32_t v[2];
  if (!kml_keyword_numbers(p, 2, v)) return false;
  // A side of 0 is allowed; for a button kml_load_images later takes it from the picture.
  if (!kml_check_range(p, v[0], 0, 4096) || !kml_check_range(p, v[1], 0, 4096)) return false;
  out->w = v[0];
  out->h = v[1];
  return true;
}

bool kml_image_form(kml_parser_t* p, char** slot) {
  char* name = nullptr;
  if (!kml_take(p) || !kml_expect_string(p, &name)) return false;
  // A repeated image statement frees the earlier name, and the last one stands.
  kml_replace_text(slot, name);
  return true;
}

bool kml_rgb_form(kml_parser_t* p, kml_color_t* out) {
  int32_t v[3];
  if (!kml_keyword_numbers(p, 3, v)) return false;
  for (int i = 0; i < 3; i++)
    if (!kml_check_range(p, v[i], 0, 255)) return false;
  *out = {v[0], v[1], v[2]};
  return true;
}

bool kml_color_statement(kml_parser_t* p, kml_color_t** table, int32_t max_index) {
  int32_t v[4];
  if (!kml_keyword_numbers(p, 4, v)) return false;
  // This must come before the table is read, as the index is taken straight from the text.
  if (!kml_check_range(p, v[0], 0, max_index)) return false;
  for (int i = 1; i < 4; i++)
    if (!kml_check_range(p, v[i], 0, 255)) return false;
  if (table[v[0]] != nullptr) return kml_fail(p, "duplicate KML definition");
  kml_color_t* color = static_cast<kml_color_t*>(alloc_zeroed(sizeof(kml_color_t)));
  *color = {v[1], v[2], v[3]};
  table[v[0]] = color;
  return true;
}

// The slot takes over text, which must be a heap block or null, as free is called on it at the
// next replacement.
void kml_replace_text(char** slot, char* text) {
  free(*slot);
  *slot = text;
}
