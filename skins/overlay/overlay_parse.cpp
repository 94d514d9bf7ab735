// The overlay reader: the lines and tokens of the file, the statements that
// set the overlay's own fields, and the entry point. The drawing statements
// and the board are overlay_parse_items.cpp.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "skins/overlay/overlay.h"
#include "skins/overlay/overlay_parse_state.h"

namespace {

// The carriage return counts as blank, so files with CRLF line ends read the same. The line feed
// is absent because read_lines has already cut the lines there.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool same(const char* a, const char* b) { return strcmp(a, b) == 0; }

// Splits one line (NUL-terminated, modified in place) into tokens; false with
// the report written for a missing closing quote or a 65th token.
bool tokenize(char* line, overlay_tokens_t* out, overlay_report_t* report) {
  // The tokens point into the line itself, which gets a NUL after each one. They last no longer
  // than the buffer, so a statement must copy what it keeps.
  out->n = 0;
  char* p = line;
  for (;;) {
    while (is_blank(*p)) p++;
    if (*p == 0) return true;
    // A # starts a comment only when it stands alone; "#FF0000" remains a token and can be a
    // colour.
    if (*p == '#' && (p[1] == 0 || is_blank(p[1]))) return true;
    if (out->n == OVERLAY_MAX_TOKENS)
      return report_line_error(report, "unterminated string or more than 64 tokens on a line");
    overlay_token_t* t = &out->t[out->n++];
    if (*p == '"') {
      // There are no escapes: the string runs to the next quote. Blanks and # inside it are plain
      // text, and a new token may start right after the closing quote.
      char* close = strchr(p + 1, '"');
      if (!close) return report_line_error(report, "unterminated string or more than 64 tokens on a line");
      *close = 0;
      t->text = p + 1;
      t->quoted = true;
      p = close + 1;
      continue;
    }
    t->text = p;
    t->quoted = false;
    while (*p && !is_blank(*p)) p++;
    if (*p == 0) return true;
    *p++ = 0;
  }
}

// A full list and a bad key give the same usage message. The code is checked for 1 to 255 but not
// against the family, whose line may come later in the text. A repeated key takes another place in
// the list.
bool append_key(overlay_key_list_t* list, const char* token, overlay_report_t* report, const char* usage) {
  uint32_t key = 0;
  if (list->count >= OVERLAY_MAX_KEY_LIST || !parse_key_code(token, &key)) return report_line_error(report, usage);
  list->codes[list->count++] = key;
  return true;
}

// Selects the layer for the items that follow. plate is the state with all three flags clear, so
// at most one flag is ever set.
bool statement_layer(overlay_t* o, overlay_report_t* r, const char* l) {
  const bool plate = same(l, "plate"), keys = same(l, "keys"), fallback = same(l, "fallback"),
             replaced = same(l, "replaced");
  if (!plate && !keys && !fallback && !replaced)
    return report_line_error(r, "layer plate, layer keys, layer fallback or layer replaced");
  if (!plate && o->board)
    return report_line_error(r, "a board hides the keys: it has no keys, fallback or replaced layer");
  o->layer_keys = keys;
  o->layer_fallback = fallback;
  o->layer_replaced = replaced;
  // A layer line ends the current button; items after it belong to none until another button is
  // made.
  o->current_button = 0;
  return true;
}

// Both numbers are read into locals first, so the overlay is unchanged when either is out of
// range.
bool statement_board(overlay_t* o, overlay_report_t* r, const overlay_tokens_t& v) {
  double w = 0, h = 0;
  if (o->board || o->layer_keys || !parse_number_in_range(v.t[1].text, 1, 10000, &w) ||
      !parse_number_in_range(v.t[2].text, 1, 10000, &h))
    return report_line_error(r, "board W H (1 to 10000 units each), once, and not after layer keys");
  o->board = 1;
  o->board_w = w;
  o->board_h = h;
  return true;
}

bool statement_color(overlay_t* o, overlay_report_t* r, const overlay_tokens_t& v) {
  const char* usage = "color NAME #RRGGBB [face FACECOLOR]";
  const char* name = v.t[1].text;
  uint32_t value = 0;
  // A name may not begin with #, because overlay_color_lookup takes such a token for a literal
  // colour. The length limits here and below make the later strcpy calls fit their 32-byte arrays.
  if (o->color_count >= OVERLAY_MAX_COLORS || strlen(name) > OVERLAY_COLOR_NAME_MAX || name[0] == '#' ||
      !parse_hex_color(v.t[2].text, &value))
    return report_line_error(r, usage);
  overlay_color_t c{};
  if (v.n == 5) {
    if (!same(v.t[3].text, "face") || v.t[4].quoted || strlen(v.t[4].text) > OVERLAY_COLOR_NAME_MAX)
      return report_line_error(r, usage);
    strcpy(c.face_color, v.t[4].text);
    // Noted once for the whole overlay, so that users need not search the colours for a face
    // reference.
    o->names_face_color = 1;
  }
  strcpy(c.name, name);
  c.value = value;
  o->colors[o->color_count++] = c;
  return true;
}

// The token count picks the form: 3 is the wordmark form, 4 is size, colour and text, and 5 has a
// weight before the text. statement has already made sure that the last token is quoted.
bool statement_ring(overlay_t* o, overlay_report_t* r, const overlay_tokens_t& v) {
  const char* usage = "ring wordmark \"TEXT\" or ring SIZE COLOR [bold|medium] \"TEXT\"";
  if (o->has_ring) return report_line_error(r, "one ring name");
  if (v.n == 3) {
    if (!same(v.t[1].text, "wordmark")) return report_line_error(r, usage);
    o->ring_wordmark = 1;
    o->ring_weight = OVERLAY_BOLD;
  } else {
    if (!parse_number_in_range(v.t[1].text, 0.5, 256, &o->ring_size) ||
        !overlay_color_lookup(o, v.t[2].text, &o->ring_color, &o->ring_face_ref))
      return report_line_error(r, usage);
    o->ring_weight = OVERLAY_REGULAR;
    if (v.n == 5) {
      if (same(v.t[3].text, "bold"))
        o->ring_weight = OVERLAY_BOLD;
      else if (same(v.t[3].text, "medium"))
        o->ring_weight = OVERLAY_MEDIUM;
      else
        return report_line_error(r, usage);
    }
  }
  const char* text = v.t[v.n - 1].text;
  const size_t n = strlen(text);
  if (n < 1 || n > OVERLAY_MAX_DRAWN_TEXT) return report_line_error(r, "ring text must be 1-64 bytes");
  o->has_ring = 1;
  o->ring_text = text;
  // Splits the text into UTF-8 characters: a byte of the form 10xxxxxx stays with the one before
  // it. For C3 A9 35, j moves from 1 to 2 over A9 and stops at 35, giving a two-byte and a
  // one-byte character. The 64-byte limit also bounds the number of characters.
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    while (j < n && (uint8_t(text[j]) & 0xC0) == 0x80) j++;
    o->ring_chars.emplace_back(text + i, j - i);
    i = j;
  }
  return true;
}

// The colours are looked up now, so a named one must be defined on an earlier line. Nothing is
// stored until the edge part has passed as well.
bool statement_plate(overlay_t* o, overlay_report_t* r, const overlay_tokens_t& v) {
  const char* usage = "plate COLOUR [edge COLOUR]";
  uint32_t c = 0, ref = 0;
  if (!overlay_color_lookup(o, v.t[1].text, &c, &ref)) return report_line_error(r, usage);
  uint32_t e = 0, eref = 0;
  if (v.n == 4 && (!same(v.t[2].text, "edge") || !overlay_color_lookup(o, v.t[3].text, &e, &eref)))
    return report_line_error(r, usage);
  o->plate = 1;
  o->plate_color = c;
  o->plate_face_ref = ref;
  if (v.n == 4) {
    o->edge = 1;
    o->edge_color = e;
    o->edge_face_ref = eref;
  }
  return true;
}

// One statement after the header; false with the report written.
bool statement(overlay_t* o, overlay_report_t* r, const overlay_tokens_t& v) {
  // A statement is chosen by keyword and token count together, so a known keyword with the wrong
  // count falls through to "unknown statement". The caller passes at least one token, which makes
  // v.t[n - 1] valid.
  const char* k = v.t[0].text;
  const int32_t n = v.n;
  const bool last_quoted = v.t[n - 1].quoted;
  if (same(k, "name") && n == 2 && last_quoted) {
    o->name = v.t[1].text;
    return true;
  }
  if (same(k, "description") && n == 2 && last_quoted) {
    o->description = v.t[1].text;
    return true;
  }
  if (same(k, "family") && n == 2) {
    // A non-empty family means the line was seen before. The accepted names are at most 7
    // characters, so the copy fits.
    if (o->family[0] || !overlay_family_valid(v.t[1].text))
      return report_line_error(r, "family 41, voyager or hp75, once");
    strcpy(o->family, v.t[1].text);
    return true;
  }
  if (same(k, "layer") && n == 2) return statement_layer(o, r, v.t[1].text);
  if (same(k, "board") && n == 3) return statement_board(o, r, v);
  if (same(k, "button") && n >= 7) return overlay_statement_button(o, r, v);
  if (same(k, "keep") && n == 2) {
    if (!same(v.t[1].text, "legends")) return report_line_error(r, "keep legends");
    o->keep_legends = 1;
    return true;
  }
  if (same(k, "unlabel") && n == 2) {
    // Tested before the key, since "wordmark" is no number and append_key would refuse it.
    if (same(v.t[1].text, "wordmark")) {
      o->unlabel_wordmark = 1;
      return true;
    }
    return append_key(&o->unlabel, v.t[1].text, r, "unlabel KEY");
  }
  if (same(k, "relabel") && n == 2) return append_key(&o->relabel, v.t[1].text, r, "relabel KEY [front]");
  if (same(k, "relabel") && n == 3) {
    if (!same(v.t[2].text, "front")) return report_line_error(r, "relabel KEY [front]");
    return append_key(&o->relabel_front, v.t[1].text, r, "relabel KEY [front]");
  }
  // Accepted and dropped; source_text is not set from the file.
  if (same(k, "source") && n == 2 && last_quoted) return true;
  if (same(k, "color") && (n == 3 || n == 5)) return statement_color(o, r, v);
  if (same(k, "ring") && n == 3 && last_quoted) return statement_ring(o, r, v);
  if (same(k, "ring") && (n == 4 || n == 5) && last_quoted) return statement_ring(o, r, v);
  if (same(k, "plate") && (n == 2 || n == 4)) return statement_plate(o, r, v);
  if (same(k, "text") && n >= 8 && n <= 11 && last_quoted) return overlay_statement_text(o, r, v);
  if (same(k, "rect") && n >= 6) return overlay_statement_rect(o, r, v);
  if (same(k, "line") && n == 9) return overlay_statement_line(o, r, v);
  if (same(k, "path") && n >= 3) return overlay_statement_path(o, r, v, false);
  if (same(k, "path+") && n >= 2) return overlay_statement_path(o, r, v, true);
  return report_line_error(r, "unknown statement");
}

// The version is compared as a number, so "1.0" passes as well as "1".
bool is_header(const overlay_tokens_t& v) {
  double one = 0;
  return v.n == 2 && !v.t[0].quoted && same(v.t[0].text, "overlay") &&
         parse_number_in_range(v.t[1].text, 1, 1, &one);
}

// Reads every line of the private copy; false with the report written.
bool read_lines(overlay_t* o, char* copy, size_t length, overlay_report_t* r) {
  // Each line is cut, split into tokens and carried out before the next one is looked at, so a
  // statement sees just what stands above it. The first error ends the reading.
  bool header = false;
  size_t pos = 0;
  overlay_tokens_t v;
  while (pos < length) {
    char* line = copy + pos;
    char* lf = static_cast<char*>(memchr(line, '\n', length - pos));
    const size_t line_len = lf ? size_t(lf - line) : length - pos;
    // For a last line without a line feed this writes to copy[length], the extra byte that
    // overlay_parse allocates. With "a\nb" the second line starts at 2, has length 1 and ends at
    // copy[3].
    line[line_len] = 0;
    pos += line_len + 1;
    // Blank and comment lines count too, so reports give the line number an editor shows.
    r->line++;
    // Skips a UTF-8 byte order mark, which would otherwise become part of the first keyword.
    if (r->line == 1 && line_len >= 3 && memcmp(line, "\xEF\xBB\xBF", 3) == 0) line += 3;
    if (!tokenize(line, &v, r)) return false;
    if (v.n == 0) continue;
    if (v.t[0].quoted) return report_line_error(r, "statement keyword expected");
    if (!header) {
      if (!is_header(v)) return report_line_error(r, "an overlay file starts with \"overlay 1\"");
      header = true;
      continue;
    }
    if (!statement(o, r, v)) return false;
  }
  // Gets header as well, because a text of nothing but blanks and comments reaches this point
  // without one.
  return overlay_final_checks(o, r, header);
}

// Narrows what strtod would take: leading white space, hexadecimal forms, "inf" and "nan" all
// contain characters refused here.
bool decimal_chars(const char* s) {
  if (!*s) return false;
  for (; *s; s++)
    if (!((*s >= '0' && *s <= '9') || *s == '.' || *s == '+' || *s == '-' || *s == 'e' || *s == 'E')) return false;
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Returns false so that a caller can report and fail in one return. Without a message buffer it
// only does the latter.
bool report_line_error(overlay_report_t* report, const char* message) {
  if (report->msg && report->msg_size > 0) snprintf(report->msg, report->msg_size, "line %d: %s", report->line, message);
  return false;
}

bool parse_number_in_range(const char* token, double low, double high, double* out) {
  if (!token || !decimal_chars(token)) return false;
  char* end = nullptr;
  const double v = strtod(token, &end);
  // The whole token must be used, so "1e" and "1-2" fail although their characters are allowed.
  // "1e999" overflows to infinity and is refused by isfinite. Both limits are inclusive, and out
  // is untouched on failure.
  if (end == token || *end != 0 || !std::isfinite(v) || v < low || v > high) return false;
  *out = v;
  return true;
}

bool parse_key_code(const char* token, uint32_t* out) {
  double v = 0;
  // The range test comes before the conversion to unsigned, which is then exact. "2e1" is key 20;
  // "20.5" is refused.
  if (!parse_number_in_range(token, 1, 255, &v) || v != std::floor(v)) return false;
  *out = uint32_t(v);
  return true;
}

// The result has alpha in the top byte. Six digits are made opaque; eight carry the alpha last, so
// it has to move to the front: "#11223380" reads as 0x11223380, and 0x00112233 | 0x80000000 gives
// 0x80112233.
bool parse_hex_color(const char* token, uint32_t* out) {
  if (!token || token[0] != '#') return false;
  const size_t n = strlen(token + 1);
  if (n != 6 && n != 8) return false;
  uint32_t v = 0;
  for (size_t i = 1; i <= n; i++) {
    const int d = hex_digit(token[i]);
    if (d < 0) return false;
    v = (v << 4) | uint32_t(d);
  }
  *out = n == 6 ? 0xFF000000u | v : (v >> 8) | (v << 24);
  return true;
}

// face_ref is the colour's position plus 1 when it names a face colour, so that 0 can mean none:
// the first colour gives 1. When a name is defined twice, the first definition is found. An
// unknown name leaves both outputs as they were.
bool overlay_color_lookup(const overlay_t* o, const char* token, uint32_t* value, uint32_t* face_ref) {
  if (token[0] == '#') {
    *face_ref = 0;
    return parse_hex_color(token, value);
  }
  for (uint32_t i = 0; i < o->color_count; i++)
    if (same(o->colors[i].name, token)) {
      *value = o->colors[i].value;
      *face_ref = o->colors[i].face_color[0] ? i + 1 : 0;
      return true;
    }
  return false;
}

bool overlay_family_valid(const char* name) {
  return name && (same(name, "41") || same(name, "voyager") || same(name, "hp75"));
}

// Needs a non-null family. Any text other than the two tested, an empty one included, gives
// "Voyager".
const char* overlay_keyboard_name(const char* family) {
  if (same(family, "41")) return "HP-41";
  if (same(family, "hp75")) return "HP-75";
  return "Voyager";
}

bool overlay_key_code_valid(const char* family, uint32_t code) {
  if (!family) return false;
  if (same(family, "41")) {
    if (code < 11 || code > 84) return false;
    // The tens digit is the row and the units digit the column, counted from 1. Rows 1 to 3 have
    // five columns and rows 4 to 8 have four, so 35 is valid while 45 and 40 are not.
    const uint32_t col = code % 10;
    return col != 0 && col <= (code < 40 ? 5u : 4u);
  }
  // Here the units digit may be 0, giving ten columns in each of four rows, with 46 left out.
  if (same(family, "voyager")) return code >= 10 && code <= 49 && code != 46;
  // The HP-75's board buttons may name any key code its face gives.
  if (same(family, "hp75")) return code >= 1 && code <= 255;
  return false;
}

bool overlay_key_listed(const overlay_key_list_t& list, uint32_t key) {
  for (uint32_t i = 0; i < list.count; i++)
    if (list.codes[i] == key) return true;
  return false;
}

overlay_t* overlay_parse(const char* text, size_t length, char* msg, size_t msg_size) {
  if (msg && msg_size > 0) msg[0] = 0;
  overlay_report_t report{msg, msg_size, 0};
  if (!text || length > OVERLAY_MAX_TEXT || memchr(text, 0, length)) {
    report_line_error(&report, "missing overlay text, embedded NUL, or more than 8 MB");
    return nullptr;
  }
  overlay_t* o = new (std::nothrow) overlay_t();
  char* copy = static_cast<char*>(malloc(length + 1));
  // Either allocation may have failed alone; delete and free both accept null.
  if (!o || !copy) {
    delete o;
    free(copy);
    report_line_error(&report, "out of memory");
    return nullptr;
  }
  memcpy(copy, text, length);
  copy[length] = 0;
  bool ok = false;
  // Strings and vectors throw when memory runs out. Catching it here lets the copy and the overlay
  // be released and keeps the exception from the caller.
  try {
    o->items.reserve(OVERLAY_FIRST_ITEMS);
    ok = read_lines(o, copy, length, &report);
  } catch (const std::bad_alloc&) {
    ok = report_line_error(&report, "out of memory");
  }
  free(copy);
  // A failed parse discards the whole overlay, so statements need not undo fields they have
  // already set.
  if (!ok) {
    overlay_free(o);
    return nullptr;
  }
  return o;
}

overlay_t* overlay_copy(const overlay_t* overlay) {
  if (!overlay) return nullptr;
  try {
    // The members are strings, vectors and plain arrays, so the default copy shares no storage
    // with the source.
    return new overlay_t(*overlay);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void overlay_free(overlay_t* overlay) { delete overlay; }

uint32_t overlay_char_key(const overlay_t* overlay, int32_t pc_key) {
  // Limits the lookup to '!' to '~'. This also keeps a pc_key of 0 from matching the buttons whose
  // host_key is 0 for none. If two buttons name the same character, the earlier one wins.
  if (!overlay || pc_key < 33 || pc_key > 126) return 0;
  for (uint32_t i = 0; i < overlay->button_count; i++)
    if (overlay->buttons[i].host_key == uint32_t(pc_key)) return overlay->buttons[i].key;
  return 0;
}

bool overlay_has_board(const overlay_t* overlay) { return overlay && overlay->board; }
