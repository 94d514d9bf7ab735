// The overlay reader's drawing statements (text, rect, line, path), its
// board buttons and the checks after the last line.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "skins/overlay/overlay.h"
#include "skins/overlay/overlay_parse_state.h"

namespace {

// Turns tokenized lines into drawing items and buttons on the overlay, then checks what only the
// whole file can settle. A drawing statement fills a local item through overlay_parse_point and
// overlay_color_lookup and passes it to overlay_add_item, which stamps it with the current layer
// and button; a button therefore has to come before the items that belong to it. The statements
// index their fixed leading tokens without looking at v.n, so the caller must pass lines that have
// them. A failure returns the constant false of report_line_error, which leaves the message in the
// report.
bool same(const char* a, const char* b) { return strcmp(a, b) == 0; }

// Reads the DY forms "front", "front+N" and "front-N", N from 0 to 2. The height stays 0.8 and N
// goes with its sign into front_offset: "front-1.5" gives y 0.8 and front_offset -1.5. On false p
// is untouched.
bool front_dy(const char* t, overlay_point_t* p) {
  if (strncmp(t, "front", 5) != 0) return false;
  double offset = 0;
  // The sign is taken off here and only the rest is read as a number, so a second sign, as in
  // "front+-0", has to be refused before the number reader gets it.
  if (t[5] == 0) {
    offset = 0;
  } else if ((t[5] == '+' || t[5] == '-') && t[6] != '+' && t[6] != '-' &&
             parse_number_in_range(t + 6, 0, 2, &offset)) {
    if (t[5] == '-') offset = -offset;
  } else {
    return false;
  }
  p->front = 1;
  p->front_offset = offset;
  p->y = 0.8;
  return true;
}

// Points a kind of item does not use stay zeroed and count as not on the board, so one test serves
// all kinds.
bool any_board_point(const overlay_item_t& item) {
  if (item.a.board || item.b.board) return true;
  for (const overlay_path_segment_t& s : item.segments)
    for (const overlay_point_t& p : s.p)
      if (p.board) return true;
  return false;
}

// The comparisons are strict, so boxes that only share an edge do not overlap: x 0 with width 50
// against x 50 gives 50 < 50, false.
bool boxes_overlap(const overlay_button_t& a, const overlay_button_t& b) {
  return a.origin.x < b.origin.x + b.w && b.origin.x < a.origin.x + a.w && a.origin.y < b.origin.y + b.h &&
         b.origin.y < a.origin.y + a.h;
}

// Segments from token `first`; false with the report written.
bool overlay_parse_path(overlay_report_t* r, overlay_item_t* item, const overlay_tokens_t& v, int32_t first) {
  const char* usage = "path takes M p, L p, Q c p, C c c p and Z, a point being KEY DX DY";
  // Segments are appended as they are read, so a false return can leave the earlier ones of the
  // line in the item.
  for (int32_t i = first; i < v.n;) {
    const char* c = v.t[i].text;
    // -1 marks an unknown command; 0 cannot, because Z is valid and takes no point.
    int32_t points = -1;
    if (same(c, "M") || same(c, "L"))
      points = 1;
    else if (same(c, "Q"))
      points = 2;
    else if (same(c, "C"))
      points = 3;
    else if (same(c, "Z"))
      points = 0;
    // The command and three tokens for each point must fit in the line before a point is read: a C
    // at i needs i + 10 <= v.n.
    if (points < 0 || i + 1 + 3 * points > v.n) return report_line_error(r, usage);
    // Only the first segment of the whole item must be M. A path+ line finds segments already
    // there and may begin with L, Q, C or Z.
    if (item->segments.empty() && c[0] != 'M') return report_line_error(r, "a path starts with M");
    overlay_path_segment_t s{};
    s.command = c[0];
    for (int32_t k = 0; k < points; k++)
      if (!overlay_parse_point(&v.t[i + 1 + 3 * k], &s.p[k], false)) return report_line_error(r, "bad path point");
    // The limit counts the segments of the item, those of earlier path+ lines included.
    if (item->segments.size() >= OVERLAY_MAX_SEGMENTS) return report_line_error(r, "path too long");
    // Reserves once, while the vector has no storage; later growth is left to the vector.
    if (item->segments.capacity() == 0) item->segments.reserve(OVERLAY_FIRST_SEGMENTS);
    item->segments.push_back(s);
    // Steps over the command and its points: 1 token for Z, 4 for M or L, 7 for Q, 10 for C.
    i += 1 + 3 * points;
  }
  return true;
}

}  // namespace

// Reads exactly three tokens, which the caller must have. The first one picks the form. The point
// is built in a local and copied out only on success, so a refused point leaves *out as it was.
bool overlay_parse_point(const overlay_token_t* t, overlay_point_t* out, bool allow_front) {
  overlay_point_t p{};
  if (same(t[0].text, "board")) {
    if (!parse_number_in_range(t[1].text, -10000, 10000, &p.x) || !parse_number_in_range(t[2].text, -10000, 10000, &p.y))
      return false;
    p.board = 1;
  } else if (same(t[0].text, "wordmark")) {
    // Only a caller that allows the front forms may place a point at the wordmark; here that is
    // the text statement.
    if (!allow_front || !parse_number_in_range(t[1].text, -64, 64, &p.x) ||
        !parse_number_in_range(t[2].text, -64, 64, &p.y))
      return false;
    p.wordmark = 1;
  } else {
    // A quoted key code is refused even when its digits are right. Offsets from a key stay within
    // 64 either way, against 10000 for board coordinates.
    if (t[0].quoted || !parse_key_code(t[0].text, &p.key) || !parse_number_in_range(t[1].text, -64, 64, &p.x))
      return false;
    // "legend" is accepted from every caller and stands for y -0.5 with its flag set. The front
    // forms are tried last, after DY has failed as a number.
    if (same(t[2].text, "legend")) {
      p.legend = 1;
      p.y = -0.5;
    } else if (!parse_number_in_range(t[2].text, -64, 64, &p.y) && !(allow_front && front_dy(t[2].text, &p))) {
      return false;
    }
  }
  *out = p;
  return true;
}

// Stores a copy of the item, then sets the layer flags and button from the overlay's state at this
// moment. A later layer or button statement does not change items already added, and values the
// caller put in these four fields are lost.
bool overlay_add_item(overlay_t* o, overlay_report_t* r, const overlay_item_t& item) {
  if (o->items.size() >= OVERLAY_MAX_ITEMS) return report_line_error(r, "too many elements");
  o->items.push_back(item);
  overlay_item_t& added = o->items.back();
  added.layer_keys = o->layer_keys;
  added.layer_fallback = o->layer_fallback;
  added.layer_replaced = o->layer_replaced;
  added.button = o->current_button;
  return true;
}

bool overlay_statement_text(overlay_t* o, overlay_report_t* r, const overlay_tokens_t& v) {
  const char* usage = "text KEY DX DY SIZE COLOUR ALIGN [bold|medium] [xscale F] \"TEXT\"";
  overlay_item_t item{};
  item.kind = OVERLAY_ITEM_TEXT;
  // The item starts zeroed, so a text without xscale would otherwise get a scale of 0.
  item.xscale = 1;
  if (!overlay_parse_point(&v.t[1], &item.a, true) || !parse_number_in_range(v.t[4].text, 0.5, 256, &item.text_size) ||
      !overlay_color_lookup(o, v.t[5].text, &item.fill, &item.fill_face_ref))
    return report_line_error(r, usage);
  const char* align = v.t[6].text;
  if (same(align, "left"))
    item.align = OVERLAY_ALIGN_LEFT;
  else if (same(align, "center"))
    item.align = OVERLAY_ALIGN_CENTER;
  else if (same(align, "right"))
    item.align = OVERLAY_ALIGN_RIGHT;
  else
    return report_line_error(r, "align must be left, center or right");
  // The last token is the text and the options lie between token 7 and it. With center bold xscale
  // 0.8 "SIN" last is 10 and i goes 7, 8, 10, which ends exactly at the text.
  const int32_t last = v.n - 1;
  int32_t i = 7;
  if (i < last) {
    if (same(v.t[i].text, "bold")) {
      item.weight = OVERLAY_BOLD;
      i++;
    } else if (same(v.t[i].text, "medium")) {
      item.weight = OVERLAY_MEDIUM;
      i++;
    } else if (!same(v.t[i].text, "xscale")) {
      // An unknown word in the first option place, such as italic, gets this message instead of
      // the general usage.
      return report_line_error(r, "only bold or medium may precede the text");
    }
  }
  if (i < last && same(v.t[i].text, "xscale")) {
    // The factor must come before the last token, or the text itself would be read as the factor.
    if (i + 1 >= last || !parse_number_in_range(v.t[i + 1].text, 0.25, 4, &item.xscale))
      return report_line_error(r, "text xscale F: 0.25 to 4");
    i += 2;
  }
  // Anything left over is in the wrong place, such as a weight after xscale: the order is weight,
  // then xscale.
  if (i < last) return report_line_error(r, usage);
  // Counts bytes, not characters: an accented letter of two UTF-8 bytes takes two of the 64.
  const size_t n = strlen(v.t[last].text);
  if (n < 1 || n > OVERLAY_MAX_DRAWN_TEXT) return report_line_error(r, "text must be 1-64 bytes");
  item.text = v.t[last].text;
  return overlay_add_item(o, r, item);
}

bool overlay_statement_rect(overlay_t* o, overlay_report_t* r, const overlay_tokens_t& v) {
  const char* usage = "rect KEY DX DY (W H | to KEY DX DY) [radius R] [fill COLOUR] [stroke COLOUR WIDTH]";
  overlay_item_t item{};
  item.kind = OVERLAY_ITEM_RECT;
  if (!overlay_parse_point(&v.t[1], &item.a, false)) return report_line_error(r, usage);
  int32_t i = 4;
  if (same(v.t[4].text, "to")) {
    // The two-corner form needs eight tokens before the second point may be read, and both corners
    // must be key points.
    if (v.n < 8 || !overlay_parse_point(&v.t[5], &item.b, false) || item.a.board || item.b.board)
      return report_line_error(r, usage);
    i = 8;
  } else {
    // The size has the unit of its point, hence the wider range on a board. Negative sizes pass
    // and are stored as given.
    const double lim = item.a.board ? 10000 : 64;
    if (!parse_number_in_range(v.t[4].text, -lim, lim, &item.w) || !parse_number_in_range(v.t[5].text, -lim, lim, &item.h))
      return report_line_error(r, usage);
    i = 6;
  }
  // Options may come in any order. One whose value is missing or bad fails its condition and falls
  // through to the usage report.
  while (i < v.n) {
    const char* k = v.t[i].text;
    if (same(k, "radius") && i + 1 < v.n && parse_number_in_range(v.t[i + 1].text, 0, 256, &item.radius)) {
      i += 2;
    } else if (same(k, "fill") && i + 1 < v.n &&
               overlay_color_lookup(o, v.t[i + 1].text, &item.fill, &item.fill_face_ref)) {
      i += 2;
    } else if (same(k, "stroke") && i + 2 < v.n &&
               overlay_color_lookup(o, v.t[i + 1].text, &item.stroke, &item.stroke_face_ref) &&
               parse_number_in_range(v.t[i + 2].text, 0.01, 256, &item.stroke_width)) {
      i += 3;
    } else {
      return report_line_error(r, usage);
    }
  }
  // A colour value of 0 counts as no paint, so fill #00000000 alone is refused, while #000000
  // passes because six digits mean full alpha.
  if (item.fill == 0 && item.stroke == 0) return report_line_error(r, "a rect needs fill or stroke");
  return overlay_add_item(o, r, item);
}

// The colour of a line is kept in fill, although its width is in stroke_width.
bool overlay_statement_line(overlay_t* o, overlay_report_t* r, const overlay_tokens_t& v) {
  overlay_item_t item{};
  item.kind = OVERLAY_ITEM_LINE;
  if (!overlay_parse_point(&v.t[1], &item.a, false) || !overlay_parse_point(&v.t[4], &item.b, false) ||
      !parse_number_in_range(v.t[7].text, 0.01, 256, &item.stroke_width) ||
      !overlay_color_lookup(o, v.t[8].text, &item.fill, &item.fill_face_ref))
    return report_line_error(r, "line KEY DX DY KEY DX DY WIDTH COLOUR");
  return overlay_add_item(o, r, item);
}

bool overlay_statement_path(overlay_t* o, overlay_report_t* r, const overlay_tokens_t& v, bool continued) {
  if (continued) {
    // Only the most recently added item can be continued, so any other item in between ends the
    // path. The added segments keep the layer and button of the first line.
    if (o->items.empty() || o->items.back().kind != OVERLAY_ITEM_PATH)
      return report_line_error(r, "path+ continues a path");
    return overlay_parse_path(r, &o->items.back(), v, 1);
  }
  overlay_item_t item{};
  item.kind = OVERLAY_ITEM_PATH;
  if (!overlay_color_lookup(o, v.t[1].text, &item.fill, &item.fill_face_ref))
    return report_line_error(r, "path COLOUR M p L p ... Z");
  // The report has been written already; another one here would replace its more exact message.
  if (!overlay_parse_path(r, &item, v, 2)) return false;
  return overlay_add_item(o, r, item);
}

// Fills a local button, checks its box and compares it with all earlier ones, so a refused button
// leaves the overlay unchanged.
bool overlay_statement_button(overlay_t* o, overlay_report_t* r, const overlay_tokens_t& v) {
  const char* usage = "button CODE board X Y W H [radius R] [key \"C\"]";
  if (!o->board) return report_line_error(r, "a button needs a board: board W H before it");
  if (o->button_count >= OVERLAY_MAX_BUTTONS) return report_line_error(r, "at most 64 buttons");
  overlay_button_t b{};
  // Token 2 is tested for "board" and then read again as the start of the point, since
  // overlay_parse_point alone would also take a key point.
  if (v.t[1].quoted || !parse_key_code(v.t[1].text, &b.key) || !same(v.t[2].text, "board") ||
      !overlay_parse_point(&v.t[2], &b.origin, false) || !parse_number_in_range(v.t[5].text, 0, 10000, &b.w) ||
      !parse_number_in_range(v.t[6].text, 0, 10000, &b.h))
    return report_line_error(r, usage);
  for (int32_t i = 7; i < v.n; i += 2) {
    if (i + 1 >= v.n || v.t[i].quoted) return report_line_error(r, usage);
    const overlay_token_t& value = v.t[i + 1];
    if (same(v.t[i].text, "radius")) {
      if (!parse_number_in_range(value.text, 0, 10000, &b.radius)) return report_line_error(r, usage);
    } else if (same(v.t[i].text, "key")) {
      const unsigned char c = uint8_t(value.text[0]);
      // One quoted printable ASCII character, not a space, and only once per button. The range
      // test comes before text[1] is read, so an empty string stops at its NUL.
      if (b.host_key || !value.quoted || c < '!' || c > '~' || value.text[1] != 0) return report_line_error(r, usage);
      b.host_key = c;
    } else {
      return report_line_error(r, usage);
    }
  }
  // The tolerance absorbs rounding in sums such as x + w; an excess of 0.001 is still refused. A
  // zero size passes the number ranges above and is stopped here.
  const double e = 1e-9;
  if (!(b.w > 0) || !(b.h > 0) || b.origin.x < -e || b.origin.y < -e || b.origin.x + b.w > o->board_w + e ||
      b.origin.y + b.h > o->board_h + e)
    return report_line_error(r, "a button's box must have a size and lie on the board");
  char text[OVERLAY_FORMAT_BUFFER];
  for (uint32_t i = 0; i < o->button_count; i++) {
    const overlay_button_t& old = o->buttons[i];
    if (old.key == b.key) {
      snprintf(text, sizeof text, "key %u has a button already", unsigned(b.key));
      return report_line_error(r, text);
    }
    // 0 means no host key, and any number of buttons may go without one.
    if (b.host_key && old.host_key == b.host_key) {
      snprintf(text, sizeof text, "the host key \"%c\" presses another button already", char(b.host_key));
      return report_line_error(r, text);
    }
    if (boxes_overlap(old, b)) {
      snprintf(text, sizeof text, "the buttons of keys %u and %u overlap", unsigned(old.key), unsigned(b.key));
      return report_line_error(r, text);
    }
  }
  o->buttons[o->button_count++] = b;
  // Taken after the increment, so items carry the button's index plus one: the first button is 1.
  o->current_button = o->button_count;
  // Clears the layer, because overlay_final_checks refuses a board whose items lie on one of these
  // three.
  o->layer_keys = o->layer_fallback = o->layer_replaced = 0;
  return true;
}

// Runs once the last line is read, so its reports name the line the report then holds, not the
// statement at fault. The first failed check decides the message.
bool overlay_final_checks(overlay_t* o, overlay_report_t* r, bool header_seen) {
  if (!header_seen) return report_line_error(r, "an overlay file starts with \"overlay 1\"");
  if (o->name.empty()) return report_line_error(r, "the overlay needs a name");
  if (!o->family[0]) return report_line_error(r, "the overlay needs its keyboard: family 41, voyager or hp75");
  if (o->board) {
    if (o->has_ring) return report_line_error(r, "a board has no ring name");
    if (o->relabel.count || o->relabel_front.count || o->unlabel.count || o->unlabel_wordmark || o->keep_legends)
      return report_line_error(r, "a board hides the keys and the face's legends: no keep legends, unlabel or relabel");
    if (o->button_count == 0) return report_line_error(r, "a board needs a button for each key it presses");
  }
  char text[OVERLAY_FORMAT_BUFFER];
  // Codes are held against the keyboard only now, because the button statement does not look at
  // the family.
  for (uint32_t i = 0; i < o->button_count; i++)
    if (!overlay_key_code_valid(o->family, o->buttons[i].key)) {
      snprintf(text, sizeof text, "the %s keyboard has no key %u", overlay_keyboard_name(o->family),
               unsigned(o->buttons[i].key));
      return report_line_error(r, text);
    }
  // Items are checked at the end because the board statement may follow them, as when a text on
  // the fallback layer stands above it.
  for (const overlay_item_t& item : o->items) {
    if (o->board && (item.layer_keys || item.layer_fallback || item.layer_replaced))
      return report_line_error(r, "a board hides the keys: it has no keys, fallback or replaced layer");
    if (!o->board && any_board_point(item))
      return report_line_error(r, "a point on the board (board X Y) needs a board W H statement");
  }
  for (const overlay_item_t& item : o->items) {
    // Only text points can be front or wordmark; the other statements do not allow those forms.
    // Checking here lets the relabel or unlabel line stand after the text.
    if (item.kind != OVERLAY_ITEM_TEXT) continue;
    if (item.a.front && !overlay_key_listed(o->relabel_front, item.a.key))
      return report_line_error(r, "a text at DY front needs \"relabel KEY front\" for its key");
    if (item.a.wordmark && o->keep_legends && !o->unlabel_wordmark)
      return report_line_error(r, "a text at the wordmark needs \"unlabel wordmark\" (with keep legends)");
  }
  return true;
}
