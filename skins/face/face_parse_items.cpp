// The drawing statements: rect, ellipse, line, text, path and path+.
#include <cstdlib>
#include <cstring>

#include "skins/face/face_parse.h"

namespace {

// Turns the drawing statements into face items. The rect, ellipse, line, text and path parsers add
// their item first and then fill it from the split fields in v, so a failure part way leaves a
// partly filled item in the face. q tells which fields were quoted. Path commands go through
// face_parse_path, which serves both a new path and a path+ that appends to the newest item.
bool is(const char* a, const char* b) { return strcmp(a, b) == 0; }

// An AXIS field: '-' for no anchor, else a coordinate.
bool axis_field(const char* text, bool quoted, double* value, uint8_t* set) {
  // A quoted dash is refused too, so the marker works only when it is bare.
  if (quoted) return false;
  if (is(text, "-")) {
    *set = 0;
    *value = 0;
    return true;
  }
  *set = 1;
  return face_number(text, -4096, 4096, value);
}

// Appends one command to an array owned by the path item. Capacity starts at 64 and doubles, so
// the 65th command grows it to 128 slots.
bool add_command(face_parse_t* ctx, face_item_t* path, const face_path_cmd_t& cmd) {
  if (path->cmd_count >= FACE_MAX_PATH_COMMANDS) return face_fail(ctx, "path too long");
  if (path->cmd_count == path->cmd_cap) {
    int32_t cap = path->cmd_cap == 0 ? 64 : path->cmd_cap * 2;
    auto* grown = static_cast<face_path_cmd_t*>(realloc(path->cmds, size_t(cap) * sizeof(face_path_cmd_t)));
    // When realloc fails the old block stays valid, and path->cmds still points at it because the
    // result went into grown first.
    if (grown == nullptr) return face_fail(ctx, "path too long");
    path->cmds = grown;
    path->cmd_cap = cap;
  }
  path->cmds[path->cmd_count++] = cmd;
  return true;
}

// Grows like add_command but starts at 8 entries, and sets no limit of its own on the count.
bool add_path_anchor(face_parse_t* ctx, face_item_t* path, const face_path_anchor_t& anchor) {
  if (path->path_anchor_count == path->path_anchor_cap) {
    int32_t cap = path->path_anchor_cap == 0 ? 8 : path->path_anchor_cap * 2;
    auto* grown =
        static_cast<face_path_anchor_t*>(realloc(path->path_anchors, size_t(cap) * sizeof(face_path_anchor_t)));
    if (grown == nullptr) return face_fail(ctx, "too many path anchors");
    path->path_anchors = grown;
    path->path_anchor_cap = cap;
  }
  path->path_anchors[path->path_anchor_count++] = anchor;
  return true;
}

// Reads the two numbers after the word at v[i]. The caller must have checked that v[i + 2] exists
// and must move i on by 3 itself.
bool uniform_clause(face_parse_t* ctx, face_item_t* item, char** v, int i) {
  if (!face_number(v[i + 1], -4096, 4096, &item->uniform_ax) || !face_number(v[i + 2], -4096, 4096, &item->uniform_ay))
    return face_fail(ctx, "bad uniform anchor");
  item->uniform = 1;
  return true;
}

}  // namespace

// Appends the commands from v[first] to v[n - 1], after an optional anchor clause that covers just
// this batch. As the path may already hold commands, cmd_count speaks for the whole path and not
// for this statement alone.
bool face_parse_path(face_parse_t* ctx, face_item_t* path, char** v, const uint8_t* q, int first, int n) {
  int i = first;
  bool anchored = false;
  face_path_anchor_t anchor{};
  if (i < n && is(v[i], "anchor")) {
    const char* usage = "expected anchor AX AY COMMANDS on a per-axis path";
    // The test i + 3 >= n demands at least one field after AX AY, so an anchor cannot stand
    // without commands. The other tests keep a per-axis anchor from being mixed with a uniform
    // anchor, an item anchor or a when condition.
    if (q[i] || i + 3 >= n || path->uniform || path->anchor.set || path->when_key || path->switch_cond != 0)
      return face_fail(ctx, "%s", usage);
    if (!axis_field(v[i + 1], q[i + 1], &anchor.ax, &anchor.x_set) ||
        !axis_field(v[i + 2], q[i + 2], &anchor.ay, &anchor.y_set) || (!anchor.x_set && !anchor.y_set))
      return face_fail(ctx, "%s", usage);
    anchored = true;
    // The anchor covers commands from first up to but not including end. If the path holds 5
    // commands and this statement adds 3, first is 5 and end becomes 8.
    anchor.first = path->cmd_count;
    i += 3;
  }
  const char* usage = "path takes M X Y, L X Y, Q CX CY X Y and C C1X C1Y C2X C2Y X Y";
  while (i < n) {
    const char* letter = v[i];
    int kind = 0, numbers = 0;
    if (is(letter, "M")) kind = FACE_PATH_MOVE, numbers = 2;
    else if (is(letter, "L")) kind = FACE_PATH_LINE, numbers = 2;
    else if (is(letter, "Q")) kind = FACE_PATH_QUAD, numbers = 4;
    else if (is(letter, "C")) kind = FACE_PATH_CUBIC, numbers = 6;
    // The last number of a command sits at i + numbers, which must be below n. In path red M 0, i
    // is 2 and n is 4, so 2 + 2 reaches n and the line is refused. Using 0 for an unknown letter
    // relies on no FACE_PATH kind being 0.
    if (kind == 0 || i + numbers >= n) return face_fail(ctx, "%s", usage);
    // A path+ may begin with L, Q or C when the path already has commands, since the count is not
    // 0 then.
    if (path->cmd_count == 0 && kind != FACE_PATH_MOVE) return face_fail(ctx, "a path starts with M");
    double p[6] = {0, 0, 0, 0, 0, 0};
    for (int k = 0; k < numbers; k++)
      if (!face_number(v[i + 1 + k], -4096, 4096, &p[k])) return face_fail(ctx, "bad path coordinate");
    face_path_cmd_t cmd{};
    cmd.kind = kind;
    if (kind == FACE_PATH_MOVE || kind == FACE_PATH_LINE) {
      cmd.x = p[0], cmd.y = p[1];
    } else if (kind == FACE_PATH_QUAD) {
      cmd.c1x = p[0], cmd.c1y = p[1], cmd.x = p[2], cmd.y = p[3];
    } else {
      cmd.c1x = p[0], cmd.c1y = p[1], cmd.c2x = p[2], cmd.c2y = p[3], cmd.x = p[4], cmd.y = p[5];
    }
    if (!add_command(ctx, path, cmd)) return false;
    i += 1 + numbers;
  }
  if (anchored) {
    anchor.end = path->cmd_count;
    if (!add_path_anchor(ctx, path, anchor)) return false;
  }
  return true;
}

// Clauses after the rectangle may come in any order, and a repeated radius, fill, gradient or
// stroke replaces the earlier one. A clause with too few fields after it matches no branch and
// ends as an unknown clause.
bool face_parse_shape(face_parse_t* ctx, face_t* f, char** v, const uint8_t* q, int n) {
  bool ellipse = is(v[0], "ellipse");
  face_item_t* item = face_add_item(ctx, f, ellipse ? FACE_ITEM_ELLIPSE : FACE_ITEM_RECT);
  if (item == nullptr) return false;
  face_rect_t r{};
  if (!face_rect_fields(v, 1, &r)) return face_fail(ctx, "bad rectangle");
  item->x = r.x, item->y = r.y, item->w = r.w, item->h = r.h;
  bool fill_clause = false;
  for (int i = 5; i < n;) {
    const char* c = v[i];
    // Counts the fields after the clause word. In rect 0 0 10 10 fill red, n is 7 and i is 5, so
    // left is 1, just enough for fill.
    int left = n - i - 1;
    if (!ellipse && is(c, "radius") && left >= 1) {
      if (!face_number(v[i + 1], 0, 4096, &item->radius)) return face_fail(ctx, "bad radius");
      i += 2;
    } else if (is(c, "fill") && left >= 1) {
      if (!face_color(f, v[i + 1], &item->fill)) return face_fail(ctx, "unknown fill colour");
      // Undoes an earlier gradient, so whichever of fill and gradient comes last decides.
      item->gradient = 0;
      fill_clause = true;
      i += 2;
    } else if (is(c, "gradient") && left >= 2) {
      if (!face_color(f, v[i + 1], &item->fill) || !face_color(f, v[i + 2], &item->fill2))
        return face_fail(ctx, "unknown gradient colour");
      item->gradient = 1;
      item->horizontal = 0;
      fill_clause = true;
      i += 3;
      // The direction word is optional. Vertical is already the default, so that word is only
      // stepped over.
      if (i < n && is(v[i], "horizontal")) item->horizontal = 1, i++;
      else if (i < n && is(v[i], "vertical")) i++;
    } else if (is(c, "texture")) {
      // Receives i by address because it has to move past its own fields; the loop does not step
      // for it.
      if (!face_parse_texture(ctx, f, &item->texture, v, n, &i)) return false;
    } else if (is(c, "uniform") && !item->uniform && left >= 2) {
      // Runs once per shape: with uniform already set, a second clause misses this branch and is
      // reported as unknown.
      if (!uniform_clause(ctx, item, v, i)) return false;
      i += 3;
    } else if (is(c, "stroke") && left >= 2) {
      if (!face_color(f, v[i + 1], &item->stroke) || !face_number(v[i + 2], 0, 4096, &item->width))
        return face_fail(ctx, "bad stroke");
      i += 3;
    } else {
      return face_fail(ctx, "unknown clause");
    }
  }
  (void)q;
  if (item->texture.kind != FACE_TEXTURE_NONE && !fill_clause) return face_fail(ctx, "texture needs a fill or gradient");
  // A value of 0 counts as no colour here, for the fill as well as the stroke.
  if (item->fill == 0 && !item->gradient && item->texture.kind == FACE_TEXTURE_NONE && item->stroke == 0)
    return face_fail(ctx, "shape needs fill, gradient or stroke");
  return true;
}

bool face_parse_line(face_parse_t* ctx, face_t* f, char** v, const uint8_t* q, int n) {
  const char* usage = "line X1 Y1 X2 Y2 WIDTH COLOUR [uniform AX AY]";
  face_item_t* item = face_add_item(ctx, f, FACE_ITEM_LINE);
  if (item == nullptr) return false;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (n == 12) {
    const char* anchors = "expected line X1 Y1 X2 Y2 WIDTH COLOUR anchors AX1 AY1 AX2 AY2";
    // Anchors for the two ends clash with a current stretch anchor, so this form needs
    // stretch-anchor none to be in force.
    if (q[7] || !is(v[7], "anchors") || f->cur_anchor.set) return face_fail(ctx, "%s", anchors);
    usage = anchors;
  }
  if (!face_number(v[1], -4096, 4096, &x1) || !face_number(v[2], -4096, 4096, &y1) ||
      !face_number(v[3], -4096, 4096, &x2) || !face_number(v[4], -4096, 4096, &y2) ||
      !face_number(v[5], 0.01, 256, &item->width) || !face_color(f, v[6], &item->fill))
    return face_fail(ctx, "%s", usage);
  // w and h keep their sign, which preserves the direction of the line: 30 10 to 10 25 gives w =
  // -20 and h = 15. Code that needs a box must normalise first, as item_box does.
  item->x = x1, item->y = y1, item->w = x2 - x1, item->h = y2 - y1;
  if (n == 10) {
    if (!is(v[7], "uniform") || !face_number(v[8], -4096, 4096, &item->uniform_ax) ||
        !face_number(v[9], -4096, 4096, &item->uniform_ay))
      return face_fail(ctx, "%s", usage);
    item->uniform = 1;
  }
  if (n == 12) {
    // Each coordinate has its own dash, so an end can be held on x, on y, on both or on neither.
    face_axis_anchor_t* a = &item->start_anchor;
    face_axis_anchor_t* b = &item->end_anchor;
    if (!axis_field(v[8], q[8], &a->x, &a->x_set) || !axis_field(v[9], q[9], &a->y, &a->y_set) ||
        !axis_field(v[10], q[10], &b->x, &b->x_set) || !axis_field(v[11], q[11], &b->y, &b->y_set))
      return face_fail(ctx, "%s", usage);
    item->line_anchors = 1;
  }
  return true;
}

// The text is the last field, so the optional clauses lie between v[6] and v[n - 2], and i must
// land exactly on n - 1. With all of them present the line has 1 + 5 + 1 + 2 + 3 + 1 = 13 fields,
// the most the dispatcher lets through.
bool face_parse_text(face_parse_t* ctx, face_t* f, char** v, const uint8_t* q, int n) {
  const char* usage = "text X Y SIZE COLOUR ALIGN [bold|medium] [yscale FACTOR] [uniform AX AY] \"TEXT\"";
  face_item_t* item = face_add_item(ctx, f, FACE_ITEM_TEXT);
  if (item == nullptr) return false;
  (void)q;
  if (!face_number(v[1], -4096, 4096, &item->x) || !face_number(v[2], -4096, 4096, &item->y) ||
      !face_number(v[3], 1, 512, &item->text_size) || !face_color(f, v[4], &item->fill))
    return face_fail(ctx, "%s", usage);
  if (is(v[5], "left")) item->align = 0;
  else if (is(v[5], "center")) item->align = 1;
  else if (is(v[5], "right")) item->align = 2;
  else return face_fail(ctx, "align must be left, center or right");
  int i = 6;
  // More than 7 fields means that something stands between ALIGN and the text, so a text reading
  // bold is not taken for a weight when it stands alone. Weight index 0 is not accepted as a word
  // here.
  if (n > 7) {
    int w = face_weight_index(v[i]);
    if (w >= 1) item->weight = w, i++;
  }
  // Staying below n - 1 keeps the text itself out of the keyword tests, so a text reading yscale
  // remains text.
  if (i < n - 1 && is(v[i], "yscale")) {
    if (i + 1 >= n - 1 || !face_number(v[i + 1], 0.25, 4, &item->text_yscale))
      return face_fail(ctx, "bad text yscale (expected 0.25 to 4)");
    i += 2;
  }
  if (i < n - 1 && is(v[i], "uniform")) {
    if (i + 2 >= n - 1 || !uniform_clause(ctx, item, v, i)) return face_fail(ctx, "bad uniform anchor");
    i += 3;
  }
  if (i != n - 1) return face_fail(ctx, "expected optional weight, yscale, and uniform clauses in that order");
  size_t len = strlen(v[i]);
  // The limit counts bytes, so characters that take several bytes use it up faster.
  if (len < 1 || len > 256) return face_fail(ctx, "text must be 1-256 bytes");
  item->text = strdup(v[i]);
  if (item->text == nullptr) return face_fail(ctx, "out of memory");
  return true;
}

// Texture and uniform are optional but must come in that order, ahead of the commands. Because
// uniform is stored before face_parse_path runs, that method can refuse an anchor clause on the
// same path.
bool face_parse_path_statement(face_parse_t* ctx, face_t* f, char** v, const uint8_t* q, int n) {
  face_item_t* item = face_add_item(ctx, f, FACE_ITEM_PATH);
  if (item == nullptr) return false;
  if (!face_color(f, v[1], &item->fill)) return face_fail(ctx, "unknown path colour");
  int i = 2;
  if (i < n && is(v[i], "texture") && !face_parse_texture(ctx, f, &item->texture, v, n, &i)) return false;
  if (i < n && is(v[i], "uniform")) {
    if (i + 2 >= n || !uniform_clause(ctx, item, v, i)) return face_fail(ctx, "bad uniform anchor");
    i += 3;
  }
  return face_parse_path(ctx, item, v, q, i, n);
}

bool face_parse_path_more(face_parse_t* ctx, face_t* f, char** v, const uint8_t* q, int n) {
  // Only the newest item can be continued, so no other item may come between a path and its path+.
  if (f->item_count == 0 || f->items[f->item_count - 1].kind != FACE_ITEM_PATH)
    return face_fail(ctx, "path+ continues a path");
  face_item_t* item = &f->items[f->item_count - 1];
  // With no current group this test is skipped, so a when key path that took its key's group can
  // still be continued from outside that group.
  if (f->cur_group != 0 && item->group != f->cur_group) return face_fail(ctx, "path+ must use the path's compact group");
  return face_parse_path(ctx, item, v, q, 1, n);
}
