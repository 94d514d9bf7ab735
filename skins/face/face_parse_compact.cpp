// Compact directives, stretch anchors and conditional artwork (when).
#include <cmath>
#include <cstring>

#include "skins/face/face_parse.h"

namespace {

// Reads compact directives, stretch anchors and when lines, and writes the results straight into
// face_t. The compact-group and stretch-anchor directives change f->cur_group and f->cur_anchor,
// which later statements pick up, so their position in the input matters. A when line checks its
// key or switch, passes the remaining fields back to face_parse_statement through run_carried, and
// then marks the item that came of it. Keys and switches must therefore be declared before the
// when lines that name them.
bool is(const char* a, const char* b) { return strcmp(a, b) == 0; }

bool group_name_ok(const char* name) {
  size_t n = strlen(name);
  if (n < 1 || n > 31) return false;
  for (size_t i = 0; i < n; i++) {
    char c = name[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Groups are numbered from 1, because 0 stands for no group in the result as well as in
// f->cur_group.
int find_group(const face_t* f, const char* name) {
  for (int g = 1; g <= f->group_count; g++)
    if (is(f->groups[g].name, name)) return g;
  return 0;
}

// The box an item covers, normalised, a line widened by half its width.
face_rect_t item_box(const face_item_t* it) {
  // w and h can be negative, since a line is stored as its start plus a signed difference. A line
  // from 30,10 to 10,10 with width 4 has w = -20; x is put in order as 10 to 30, and after
  // widening the box is x 8, y 8, w 24, h 4.
  double x0 = fmin(it->x, it->x + it->w), x1 = fmax(it->x, it->x + it->w);
  double y0 = fmin(it->y, it->y + it->h), y1 = fmax(it->y, it->y + it->h);
  if (it->kind == FACE_ITEM_LINE) {
    double h = it->width / 2;
    x0 -= h, y0 -= h, x1 += h, y1 += h;
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Runs the statement that a when line carries; exactly one item must come of it.
bool run_carried(face_parse_t* ctx, face_t* f, char** v, const uint8_t* q, int n, bool* header, bool* size,
                 const char* one, face_item_t** out) {
  // New items go to the end of f->items, so the count before the call is also the index of the
  // item that the statement adds.
  uint64_t before = f->item_count;
  if (!face_parse_statement(ctx, f, v, q, n, header, size)) return false;
  if (f->item_count != before + 1) return face_fail(ctx, "%s", one);
  *out = &f->items[before];
  return true;
}

// The key is checked before the carried statement runs, because its cover, group and anchor decide
// what the item may be. The caller guarantees n >= 6, so v[4] exists.
bool parse_when_key(face_parse_t* ctx, face_t* f, char** v, const uint8_t* q, int n, bool* header, bool* size) {
  int32_t code = 0, state = 0;
  int k = -1;
  if (face_integer(v[2], -255, 255, &code)) k = face_key_index(f, code);
  if (k < 0) return face_fail(ctx, "when key CODE STATE: key CODE must be declared first");
  if (!face_integer(v[3], 0, 1, &state)) return face_fail(ctx, "when key CODE STATE: STATE is 0 (up) or 1 (down)");
  const char* s = v[4];
  if (q[4] || !(is(s, "rect") || is(s, "ellipse") || is(s, "line") || is(s, "text") || is(s, "path")))
    return face_fail(ctx, "when key takes a rect, ellipse, line, text or path");
  // A cover width of 0 means that the key was declared without a cover, as parse_key refuses
  // covers narrower than 1.
  if (f->key_cover[k].w == 0) return face_fail(ctx, "a key with a when key item needs cover X Y W H");
  face_item_t* item = nullptr;
  if (!run_carried(ctx, f, v + 4, q + 4, n - 4, header, size, "when key takes one drawing statement", &item))
    return false;
  // The carried statement was parsed before when_key is set below, so face_parse_path could not
  // refuse an anchor clause on that ground.
  if (item->line_anchors || item->path_anchor_count > 0) return face_fail(ctx, "point anchors require unconditional artwork");
  // Artwork without a group takes the key's group, and artwork already in that group passes. Any
  // other group is an error.
  if (item->group != 0 && item->group != f->key_group[k])
    return face_fail(ctx, "when key artwork must use its key's compact group");
  item->group = f->key_group[k];
  if (f->key_anchor[k].set) item->anchor = f->key_anchor[k];
  item->when_key = 1;
  item->key_code = code;
  item->key_state = state;
  item->line = ctx->line;
  if (state == 1) f->key_pressed_art[k] = 1;
  return true;
}

// The fields sit one place earlier than in the key form, so the carried statement starts at v[3].
bool parse_when_switch(face_parse_t* ctx, face_t* f, char** v, const uint8_t* q, int n, bool* header, bool* size) {
  int32_t number = 0, position = 0;
  int s = -1;
  if (face_integer(v[1], 0, 3, &number)) s = face_switch_index(f, number);
  if (s < 0) return face_fail(ctx, "when N P: switch N must be declared first");
  // Positions count from 0: a switch with 3 positions accepts 0, 1 and 2.
  if (!face_integer(v[2], 0, f->switch_positions[s] - 1, &position)) return face_fail(ctx, "when N P: no such position");
  const char* k = v[3];
  if (q[3] || !(is(k, "rect") || is(k, "ellipse") || is(k, "line")))
    return face_fail(ctx, "when N P takes a rect, ellipse or line");
  face_item_t* item = nullptr;
  if (!run_carried(ctx, f, v + 3, q + 3, n - 3, header, size, "when N P takes one drawing statement", &item))
    return false;
  if (item->line_anchors) return face_fail(ctx, "line anchors require an unconditional line");
  face_rect_t b = item_box(item);
  const face_rect_t& a = f->switch_area[s];
  if (b.x < a.x || b.y < a.y || b.x + b.w > a.x + a.w || b.y + b.h > a.y + a.h)
    return face_fail(ctx, "a when item must lie inside its switch's area");
  // Stored one higher than the switch number so that 0 can mean unconditional, which
  // face_parse_path tests for. Switch 0 is stored as 1.
  item->switch_cond = number + 1;
  item->switch_pos = position;
  if (f->switch_anchor[s].set) item->anchor = f->switch_anchor[s];
  return true;
}

// Finds the group for compact-hide or compact-move. A nonzero action_line marks a group that
// already has its action, so a group can be hidden or moved but not both, and it must have been
// named by an earlier compact-group.
bool group_action(face_parse_t* ctx, face_t* f, const char* name, int* group) {
  *group = find_group(f, name);
  if (*group == 0) return face_fail(ctx, "unknown compact group '%s'", name);
  if (f->groups[*group].action_line != 0) return face_fail(ctx, "duplicate compact action for '%s'", name);
  return true;
}

}  // namespace

bool face_parse_when(face_parse_t* ctx, face_t* f, char** v, const uint8_t* q, int n, bool* header, bool* size) {
  // A key line with fewer than six fields falls through to the switch form, where the word key
  // fails as a switch number.
  if (n >= 6 && is(v[1], "key")) return parse_when_key(ctx, f, v, q, n, header, size);
  return parse_when_switch(ctx, f, v, q, n, header, size);
}

bool face_parse_compact(face_parse_t* ctx, face_t* f, char** v, const uint8_t* q, int n) {
  for (int i = 1; i < n; i++)
    if (q[i]) return face_fail(ctx, "compact directive fields must be unquoted");
  const char* k = v[0];
  if (is(k, "compact-group") && n == 2) {
    // Tested before the name is looked up, so none can never become the name of a group.
    if (is(v[1], "none")) {
      f->cur_group = 0;
      return true;
    }
    if (!group_name_ok(v[1])) return face_fail(ctx, "bad compact group name");
    int g = find_group(f, v[1]);
    // A known name just becomes current again, so one group can be spread over several places in
    // the face. An unknown name takes the next index: with two groups present the new one is 3,
    // and slot 0 stays unused.
    if (g == 0) {
      if (f->group_count >= FACE_MAX_COMPACT_GROUPS) return face_fail(ctx, "too many compact groups");
      g = ++f->group_count;
      strcpy(f->groups[g].name, v[1]);
    }
    f->cur_group = g;
    return true;
  }
  if (is(k, "compact-collapse") && n == 4) {
    const char* usage = "compact-collapse x|y START LENGTH (once per axis)";
    // The line stored in c doubles as the mark that this axis has been given, so x and y can each
    // appear once.
    face_collapse_t* c = is(v[1], "x") ? &f->collapse_x : is(v[1], "y") ? &f->collapse_y : nullptr;
    double start = 0, length = 0;
    if (c == nullptr || c->line != 0 || !face_number(v[2], 0, 4096, &start) || !face_number(v[3], 0.01, 4096, &length))
      return face_fail(ctx, "%s", usage);
    c->start = start;
    c->length = length;
    c->line = ctx->line;
    return true;
  }
  if (is(k, "compact-hide") && n == 2) {
    int g = 0;
    if (!group_action(ctx, f, v[1], &g)) return false;
    f->groups[g].hide = 1;
    f->groups[g].action_line = ctx->line;
    return true;
  }
  if (is(k, "compact-move") && n == 4) {
    int g = 0;
    if (!group_action(ctx, f, v[1], &g)) return false;
    double dx = 0, dy = 0;
    if (!face_number(v[2], -4096, 4096, &dx) || !face_number(v[3], -4096, 4096, &dy))
      return face_fail(ctx, "compact-move NAME DX DY");
    f->groups[g].dx = dx;
    f->groups[g].dy = dy;
    f->groups[g].action_line = ctx->line;
    return true;
  }
  return face_fail(ctx, "unknown compact directive or wrong number of fields");
}

// The field count selects the form: 2 for none, 3 for a plain point, 5 for compact-x and 6 for a
// full compact point. The caller limits n to 2 to 6, and 4 fits no form.
bool face_parse_stretch_anchor(face_parse_t* ctx, face_t* f, char** v, const uint8_t* q, int n) {
  const char* plain = "expected stretch-anchor X Y or stretch-anchor none";
  const char* compact = "expected stretch-anchor X Y [compact X Y or compact-x X]";
  const char* coordinate = "expected a compact coordinate after stretch-anchor X Y";
  if (n == 2) {
    if (q[1] || !is(v[1], "none")) return face_fail(ctx, "%s", plain);
    f->cur_anchor = face_anchor_t{};
    return true;
  }
  double x = 0, y = 0;
  bool xy = !q[1] && !q[2] && face_number(v[1], -4096, 4096, &x) && face_number(v[2], -4096, 4096, &y);
  if (n == 3) {
    if (!xy) return face_fail(ctx, "%s", plain);
    // Without a compact part the same point fills both pairs: 10 20 gives {1, 0, 10, 20, 10, 20}.
    f->cur_anchor = face_anchor_t{1, 0, x, y, x, y};
    return true;
  }
  if (n == 4 || !xy) return face_fail(ctx, "%s", compact);
  if (n == 5) {
    double cx = 0;
    if (q[3] || !is(v[3], "compact-x")) return face_fail(ctx, "%s", compact);
    if (q[4] || !face_number(v[4], -4096, 4096, &cx)) return face_fail(ctx, "%s", coordinate);
    // Only x differs, and the second field records this form: 10 20 compact-x 5 gives {1, 1, 10,
    // 20, 5, 20}.
    f->cur_anchor = face_anchor_t{1, 1, x, y, cx, y};
    return true;
  }
  double cx = 0, cy = 0;
  if (q[3] || !is(v[3], "compact")) return face_fail(ctx, "%s", compact);
  if (q[5] || !face_number(v[5], -4096, 4096, &cy)) return face_fail(ctx, "%s", compact);
  if (q[4] || !face_number(v[4], -4096, 4096, &cx)) return face_fail(ctx, "%s", coordinate);
  f->cur_anchor = face_anchor_t{1, 0, x, y, cx, cy};
  return true;
}
