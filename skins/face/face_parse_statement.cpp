// Statement dispatch and the face-wide, key, display and paper statements.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "skins/face/face_parse.h"

namespace {

// Takes one split statement at a time and stores it in face_t. face_parse_statement enforces the
// order face 1, then size, then everything else, and offers each line first to parse_setting and
// then to parse_element; the handled flag tells a failed statement from an unrecognised one.
// Several parsers copy the current group and anchor at the moment of declaration, so a later
// change does not reach back. Fields that hold 0 until set, and flags ending in present, guard
// statements that may appear only once.
bool is(const char* a, const char* b) { return strcmp(a, b) == 0; }

// Compares the edges directly, so a rectangle may touch the face's border but not pass it.
bool inside_face(const face_t* f, const face_rect_t& r) {
  return r.x >= 0 && r.y >= 0 && r.x + r.w <= f->width && r.y + r.h <= f->height;
}

// Keeps the name in the face's own folder by refusing both kinds of slash, the colon and any
// double dot, even one in the middle such as a..b.
bool plain_file_name(const char* name) {
  if (name == nullptr || *name == 0 || strstr(name, "..") != nullptr) return false;
  return strpbrk(name, "/\\:") == nullptr;
}

// The face file's folder followed by name.
char* path_beside_file(const char* path, const char* name) {
  const char* slash = strrchr(path, '/');
  const char* backslash = strrchr(path, '\\');
  // The later of the two separators ends the folder part, so paths that mix both kinds work.
  const char* sep = slash > backslash ? slash : backslash;
  // Includes the separator itself. For skins/a.face and x.ttf the slash is at index 5, dir is 6,
  // and the result is skins/x.ttf. A path without a separator gives 0 and the result is the bare
  // name.
  size_t dir = sep == nullptr ? 0 : size_t(sep - path) + 1;
  size_t n = strlen(name);
  char* out = static_cast<char*>(malloc(dir + n + 1));
  if (out == nullptr) return nullptr;
  memcpy(out, path, dir);
  // Copies n + 1 bytes so that the terminator comes along. The caller owns the returned block.
  memcpy(out + dir, name, n + 1);
  return out;
}

// Maps a to 0 and q to 16, and gives -1 for anything else, including longer words. The result
// indexes segments and segment_present.
int segment_letter(const char* text) {
  if (text[0] >= 'a' && text[0] <= 'q' && text[1] == 0) return text[0] - 'a';
  return -1;
}

bool parse_color_decl(face_parse_t* ctx, face_t* f, char** v) {
  const char* name = v[1];
  // A leading # is kept for colour literals, so a name may not start with it. The strict length
  // limit leaves room for the terminator that strcpy writes.
  if (strlen(name) >= FACE_NAME_MAX || name[0] == '#' || f->color_count >= FACE_MAX_COLORS)
    return face_fail(ctx, "bad colour name or too many colours");
  for (int i = 0; i < f->color_count; i++)
    if (is(f->color_names[i], name)) return face_fail(ctx, "duplicate colour name");
  uint32_t value = 0;
  if (!face_color_literal(v[2], &value)) return face_fail(ctx, "colour must be #RRGGBB or #RRGGBBAA");
  strcpy(f->color_names[f->color_count], name);
  // The count goes up only after the value has been read, so a bad declaration takes no slot.
  f->color_values[f->color_count++] = value;
  return true;
}

bool parse_aspect(face_parse_t* ctx, face_t* f, char** v, int n) {
  if (n == 2 && is(v[1], "free")) {
    f->aspect_min = 0;
    // Together with a minimum of 0, an infinite maximum leaves the ratio unbounded.
    f->aspect_max = INFINITY;
    return true;
  }
  if (n != 3) return face_fail(ctx, "aspect MIN MAX or aspect free");
  double lo = 0, hi = 0;
  // The very wide range lets any ordinary number through, so that an unsuitable one gets the more
  // exact message below.
  if (!face_number(v[1], -1e308, 1e308, &lo) || !face_number(v[2], -1e308, 1e308, &hi))
    return face_fail(ctx, "aspect MIN MAX or aspect free");
  // MIN must lie in 0.1 to 1 and MAX in 1 to 10, so the range always includes 1. For example 0.5 2
  // is accepted, while 1.2 2 is refused because MIN is above 1.
  if (lo < 0.1 || lo > 10 || hi < lo || hi > 10 || lo > 1 || hi < 1)
    return face_fail(ctx, "aspect must be MIN <= 1 <= MAX");
  f->aspect_min = lo;
  f->aspect_max = hi;
  return true;
}

bool parse_font(face_parse_t* ctx, face_t* f, char** v) {
  // The weight word selects the slot, and each slot takes one font.
  int slot = face_weight_index(v[1]);
  if (slot < 0) return face_fail(ctx, "font must be regular, bold, medium or book");
  if (f->font_path[slot] != nullptr) return face_fail(ctx, "duplicate font");
  if (!plain_file_name(v[2])) return face_fail(ctx, "font must be a plain file name beside the face");
  // The face owns this allocated path; a non-null entry is also what marks the slot as taken.
  f->font_path[slot] = path_beside_file(ctx->path, v[2]);
  if (f->font_path[slot] == nullptr) return face_fail(ctx, "out of memory");
  return true;
}

// Stores a key across parallel arrays that share the index k. The field count tells the forms
// apart: 6 plain, 11 with cover, 13 with one travel number and 14 with two. Nothing is stored
// until all the checks have passed.
bool parse_key(face_parse_t* ctx, face_t* f, char** v, int n) {
  const char* usage = "key CODE X Y W H [cover X Y W H [travel [DX] DY]]";
  if (f->key_count >= FACE_MAX_KEYS) return face_fail(ctx, "too many keys");
  int32_t code = 0;
  // cover stays all zero when it is not given, and parse_when_key reads a zero width as no cover.
  face_rect_t r{}, cover{};
  double tx = 0, ty = -5;
  if (!face_integer(v[1], -255, 255, &code) || !face_rect_fields(v, 2, &r) || r.w < 1 || r.h < 1)
    return face_fail(ctx, "%s", usage);
  if (n >= 11) {
    if (!is(v[6], "cover") || !face_rect_fields(v, 7, &cover) || cover.w < 1 || cover.h < 1)
      return face_fail(ctx, "%s", usage);
  }
  if (n >= 13) {
    if (!is(v[11], "travel")) return face_fail(ctx, "%s", usage);
    tx = 0;
    // With 14 fields v[12] is DX and v[13] is DY; with 13 the single number is DY. So travel 3
    // gives 0,3 and travel 2 3 gives 2,3.
    if (n == 14 && !face_number(v[12], -4096, 4096, &tx)) return face_fail(ctx, "%s", usage);
    if (!face_number(v[n - 1], -4096, 4096, &ty)) return face_fail(ctx, "%s", usage);
  }
  for (int i = 0; i < f->key_count; i++)
    if (f->key_codes[i] == code) return face_fail(ctx, "duplicate key code");
  int k = f->key_count++;
  f->key_codes[k] = code;
  f->key_x[k] = r.x;
  f->key_y[k] = r.y;
  f->key_w[k] = r.w;
  f->key_h[k] = r.h;
  f->key_cover[k] = cover;
  f->key_travel_x[k] = tx;
  f->key_travel_y[k] = ty;
  // Taken now, so the key keeps this group whatever compact-group follows, and its when key
  // artwork is later held to it.
  f->key_group[k] = f->cur_group;
  // Copied only if stretch-controls came earlier; a key declared before that line does not get the
  // current anchor.
  if (f->stretch_controls) f->key_anchor[k] = f->cur_anchor;
  return true;
}

bool parse_display(face_parse_t* ctx, face_t* f, char** v, int n) {
  const char* usage = "display X Y W H BG FG (once)";
  face_rect_t r{};
  uint32_t bg = 0, fg = 0;
  if (f->display_present || !face_rect_fields(v, 1, &r) || r.w < 8 || r.h < 8 || !face_color(f, v[5], &bg) ||
      !face_color(f, v[6], &fg))
    return face_fail(ctx, "%s", usage);
  // left and right start as the display's own edges, so the form with only TOP and BOTTOM spans
  // its full width: a display at x 10 with width 100 gives 10 and 110.
  double top = 0, bottom = 0, left = r.x, right = r.x + r.w;
  if (n >= 9) {
    const char* mag = n == 9 ? "display magnification bounds: TOP BOTTOM"
                             : "display magnification bounds: TOP BOTTOM LEFT RIGHT";
    if (!face_number(v[7], 0, 4096, &top) || !face_number(v[8], 1, 4096, &bottom)) return face_fail(ctx, "%s", mag);
    if (n == 11 && (!face_number(v[9], 0, 4096, &left) || !face_number(v[10], 1, 4096, &right)))
      return face_fail(ctx, "%s", mag);
  }
  f->display_present = 1;
  f->display = r;
  f->display_bg = bg;
  f->display_fg = fg;
  f->mag_left = left;
  f->mag_right = right;
  f->mag_top = top;
  f->mag_bottom = bottom;
  f->display_group = f->cur_group;
  // Unlike keys, switches and labels, the display takes the current anchor whether or not
  // stretch-controls is on.
  f->display_anchor = f->cur_anchor;
  return true;
}

bool parse_digits(face_parse_t* ctx, face_t* f, char** v) {
  int32_t count = 0;
  double x = 0, y = 0, w = 0, h = 0;
  // A nonzero digit_count marks an earlier digits line, which works because COUNT is at least 1.
  if (f->digit_count != 0 || !face_integer(v[1], 1, 15, &count) || !face_number(v[2], -4096, 4096, &x) ||
      !face_number(v[3], -4096, 4096, &y) || !face_number(v[4], 2, 512, &w) || !face_number(v[5], 2, 512, &h))
    return face_fail(ctx, "digits COUNT X Y CELLW CELLH (once)");
  f->digit_count = count;
  f->digits_x = x;
  f->digits_y = y;
  f->cell_w = w;
  f->cell_h = h;
  return true;
}

bool parse_matrix(face_parse_t* ctx, face_t* f, char** v) {
  int32_t cols = 0, rows = 0;
  // The display must come first because its size is divided below, and a nonzero matrix_cols marks
  // an earlier matrix.
  if (f->matrix_cols != 0 || !f->display_present || !face_integer(v[1], 1, 1024, &cols) ||
      !face_integer(v[2], 1, 1024, &rows))
    return face_fail(ctx, "matrix COLS ROWS (once, after display)");
  // Each cell must be a whole number of pixels in both directions. A display 128 wide with 64
  // columns gives 2 and passes; with 100 columns it gives 1.28 and is refused.
  double qx = f->display.w / cols, qy = f->display.h / rows;
  if (qx < 1 || qy < 1 || qx != std::floor(qx) || qy != std::floor(qy))
    return face_fail(ctx, "matrix COLS ROWS must divide the display into whole pixels");
  f->matrix_cols = cols;
  f->matrix_rows = rows;
  return true;
}

// Reads X Y pairs from v[2] on and writes (n - 2) / 2 of them. It does not know the size of the
// arrays, so the caller must check the number of points first.
bool read_points(char** v, int n, double* xs, double* ys) {
  for (int i = 2, k = 0; i + 1 < n; i += 2, k++)
    if (!face_number(v[i], -512, 512, &xs[k]) || !face_number(v[i + 1], -512, 512, &ys[k])) return false;
  return true;
}

bool parse_segment(face_parse_t* ctx, face_t* f, char** v, int n) {
  int s = segment_letter(v[1]);
  if (s < 0) return face_fail(ctx, "segment letter a-q");
  // The dispatcher lets through only even counts from 8 up, so there are at least 3 points: n = 8
  // gives (8 - 2) / 2 = 3.
  int points = (n - 2) / 2;
  if (f->segment_present[s] || points > FACE_MAX_SEGMENT_POINTS)
    return face_fail(ctx, "duplicate segment or too many points");
  face_segment_t* seg = &f->segments[s];
  if (!read_points(v, n, seg->x, seg->y)) return face_fail(ctx, "bad segment point");
  seg->count = points;
  // Set last, so a segment with a bad point does not count as declared.
  f->segment_present[s] = 1;
  return true;
}

bool parse_hole(face_parse_t* ctx, face_t* f, char** v, int n) {
  int s = segment_letter(v[1]);
  if (s < 0) return face_fail(ctx, "hole letter a-q");
  int points = (n - 2) / 2;
  face_segment_t* seg = &f->segments[s];
  // The limits are tested before read_points because both the hole slot and the points are written
  // without further checks.
  if (!f->segment_present[s] || seg->hole_count >= FACE_MAX_HOLES || points > FACE_MAX_SEGMENT_POINTS)
    return face_fail(ctx, "hole needs its segment first, at most VL_FACE_MAX_HOLES holes, and too many points");
  int h = seg->hole_count;
  if (!read_points(v, n, seg->hole_x[h], seg->hole_y[h])) return face_fail(ctx, "bad hole point");
  seg->hole_points[h] = points;
  // Raised only after the points are in, so hole_count covers just the holes that were read in
  // full.
  seg->hole_count++;
  return true;
}

bool parse_sign(face_parse_t* ctx, face_t* f, char** v) {
  int s = segment_letter(v[1]);
  // g is excluded by its index, 6. The segment's own line must come first, since segment_present
  // is read here.
  if (f->sign_segment != 0 || s < 0 || s == 'g' - 'a' || !f->segment_present[s])
    return face_fail(ctx, "sign LETTER (once, a segment other than g, after its segment line)");
  // Stored one higher than the index so that 0 can mean no sign segment: b, index 1, is stored as
  // 2.
  f->sign_segment = s + 1;
  return true;
}

// The optional weight and yscale sit between SIZE and the quoted text, and i must end on the last
// field. Annunciators share one index across the ann_ arrays, and each number from 0 to 16 can be
// used once.
bool parse_annunciator(face_parse_t* ctx, face_t* f, char** v, const uint8_t* q, int n) {
  const char* usage = "annunciator N X Y W H SIZE [bold|medium|book] [yscale FACTOR] \"TEXT\"";
  int32_t number = 0;
  face_rect_t r{};
  double size = 0, yscale = 1;
  if (f->ann_count >= FACE_MAX_ANNUNCIATORS || !q[n - 1] || !face_integer(v[1], 0, 16, &number) ||
      !face_rect_fields(v, 2, &r) || !face_number(v[6], 1, 256, &size))
    return face_fail(ctx, "%s", usage);
  int i = 7, weight = 0;
  // More than 8 fields means that something stands before the text, so a lone text such as bold is
  // not read as a weight. Index 0 is accepted here, which face_parse_text does not do.
  if (n > 8 && face_weight_index(v[i]) >= 0) weight = face_weight_index(v[i++]);
  if (i < n && is(v[i], "yscale")) {
    if (i + 1 >= n - 1 || !face_number(v[i + 1], 0.25, 4, &yscale))
      return face_fail(ctx, "bad annunciator yscale (expected 0.25 to 4)");
    i += 2;
  }
  if (i != n - 1) return face_fail(ctx, "%s", usage);
  for (int k = 0; k < f->ann_count; k++)
    if (f->ann_number[k] == number) return face_fail(ctx, "duplicate annunciator");
  size_t len = strlen(v[i]);
  if (len < 1 || len > 32) return face_fail(ctx, "annunciator text must be 1-32 bytes");
  int k = f->ann_count;
  f->ann_text[k] = strdup(v[i]);
  if (f->ann_text[k] == nullptr) return face_fail(ctx, "out of memory");
  // Comes after the copy has succeeded, so every counted annunciator has its text. The face owns
  // that copy.
  f->ann_count++;
  f->ann_number[k] = number;
  f->ann_x[k] = r.x;
  f->ann_y[k] = r.y;
  f->ann_w[k] = r.w;
  f->ann_h[k] = r.h;
  f->ann_size[k] = size;
  f->ann_yscale[k] = yscale;
  f->ann_weight[k] = weight;
  f->ann_bold[k] = weight == 1;
  f->ann_group[k] = f->cur_group;
  return true;
}

// Takes 5 fields, or 6 when the last one is after-print, and can be used once.
bool parse_paper(face_parse_t* ctx, face_t* f, char** v, int n) {
  face_rect_t r{};
  if (f->paper_present || !face_rect_fields(v, 1, &r) || r.w < 8 || r.h < 8 || (n == 6 && !is(v[5], "after-print")))
    return face_fail(ctx, "paper X Y W H [after-print] (once)");
  f->paper_present = 1;
  f->paper = r;
  f->paper_after_print = n == 6;
  return true;
}

// Brackets a run of items: the long form opens it, and printhead end closes it. The drawing
// statements in between add their items as usual, and only the range of indexes ties them to the
// print head.
bool parse_printhead(face_parse_t* ctx, face_t* f, char** v, int n) {
  const char* usage = "printhead AX AY X Y W H TRAVEL INK_BOTTOM ... printhead end (once)";
  if (n == 2) {
    // Closing needs an open printhead with at least one item added since it was opened.
    if (!is(v[1], "end") || !f->printhead_open || f->item_count == f->printhead_first)
      return face_fail(ctx, "%s", usage);
    f->printhead_open = 0;
    f->printhead_end = f->item_count;
    return true;
  }
  double ax = 0, ay = 0, travel = 0, ink = 0;
  face_rect_t r{};
  if (f->printhead_present || !face_number(v[1], 0, 4096, &ax) || !face_number(v[2], 0, 4096, &ay) ||
      !face_rect_fields(v, 3, &r) || !face_number(v[7], 1, 4096, &travel) || !face_number(v[8], 0, 4096, &ink))
    return face_fail(ctx, "%s", usage);
  // Stays set after the closing line, so a second printhead cannot be opened.
  f->printhead_present = 1;
  f->printhead_open = 1;
  // The range runs from printhead_first up to but not including printhead_end. If 12 items exist
  // at the opening and 5 are added, it ends as 12 and 17; until it is closed both are 12.
  f->printhead_first = f->item_count;
  f->printhead_end = f->item_count;
  f->printhead_ax = ax;
  f->printhead_ay = ay;
  f->printhead_cover = r;
  f->printhead_travel = travel;
  f->printhead_ink_bottom = ink;
  f->printhead_line = ctx->line;
  return true;
}

bool parse_paperbutton(face_parse_t* ctx, face_t* f, char** v, const uint8_t* q, int n) {
  if (f->paperbutton_present) return face_fail(ctx, "duplicate paperbutton");
  if (n == 3) {
    const char* usage = "paperbutton key CODE requires a declared key outside compact groups";
    int32_t code = 0;
    if (q[1] || q[2] || !is(v[1], "key") || !face_integer(v[2], -255, 255, &code))
      return face_fail(ctx, "%s", usage);
    int k = face_key_index(f, code);
    // Only a key declared while no compact group was current qualifies.
    if (k < 0 || f->key_group[k] != 0) return face_fail(ctx, "%s", usage);
    f->paperbutton_present = 1;
    // Stored one higher than the key's index so that 0 can mean that no key is tied to the button.
    // The key's rectangle is copied too, so key 0 gives paperbutton_key 1 with that key's box.
    f->paperbutton_key = k + 1;
    f->paperbutton = {f->key_x[k], f->key_y[k], f->key_w[k], f->key_h[k]};
    return true;
  }
  face_rect_t r{};
  if (!face_rect_fields(v, 1, &r) || r.w < 2 || r.h < 2)
    return face_fail(ctx, "paperbutton X Y W H or paperbutton key CODE");
  f->paperbutton_present = 1;
  f->paperbutton = r;
  return true;
}

// Differs from inside_face in the far edges, which go through face_not_beyond in place of a direct
// comparison.
bool switch_inside_face(const face_t* f, const face_rect_t& r) {
  return r.x >= 0 && r.y >= 0 && face_not_beyond(r.x + r.w, f->width) && face_not_beyond(r.y + r.h, f->height);
}

bool parse_switch(face_parse_t* ctx, face_t* f, char** v, int n) {
  const char* usage = "switch N X Y W H POSITIONS DEFAULT [area X Y W H]";
  int32_t number = 0, positions = 0, def = 0;
  face_rect_t box{}, area{};
  // The tests run from left to right, and DEFAULT depends on that: positions must have been read
  // before it can serve as the upper bound. With 3 positions DEFAULT may be 0, 1 or 2.
  if (f->switch_count >= FACE_MAX_SWITCHES || !face_integer(v[1], 0, 3, &number) || !face_rect_fields(v, 2, &box) ||
      box.w < 2 || box.h < 2 || !face_integer(v[6], 2, 4, &positions) ||
      !face_integer(v[7], 0, positions - 1, &def))
    return face_fail(ctx, "%s", usage);
  // Without an area clause the box is its own area, so when items are then confined to the box.
  area = box;
  if (n == 13 && (!is(v[8], "area") || !face_rect_fields(v, 9, &area))) return face_fail(ctx, "%s", usage);
  if (face_switch_index(f, number) >= 0) return face_fail(ctx, "duplicate switch");
  if (!switch_inside_face(f, box) || !switch_inside_face(f, area)) return face_fail(ctx, "switch outside the face");
  // parse_when_switch measures artwork against the area alone, so the area has to contain the box
  // for the two to agree.
  if (box.x < area.x || box.y < area.y || !face_not_beyond(box.x + box.w, area.x + area.w) ||
      !face_not_beyond(box.y + box.h, area.y + area.h))
    return face_fail(ctx, "a switch's area must hold its box");
  int s = f->switch_count++;
  f->switch_number[s] = number;
  f->switch_positions[s] = positions;
  f->switch_default[s] = def;
  f->switch_box[s] = box;
  f->switch_area[s] = area;
  // As with keys, the anchor is taken only when stretch-controls came earlier.
  if (f->stretch_controls) f->switch_anchor[s] = f->cur_anchor;
  return true;
}

// N and P are checked for range alone and not against the declared switches, so a label may come
// before its switch. The source line is kept with each label.
bool parse_switchlabel(face_parse_t* ctx, face_t* f, char** v) {
  if (f->label_count >= FACE_MAX_SWITCH_LABELS) return face_fail(ctx, "too many switchlabel statements");
  int32_t number = 0, position = 0;
  face_rect_t r{};
  if (!face_integer(v[1], 0, 3, &number) || !face_integer(v[2], 0, 3, &position) || !face_rect_fields(v, 3, &r) ||
      r.w < 1 || r.h < 1)
    return face_fail(ctx, "switchlabel N P X Y W H");
  if (!inside_face(f, r)) return face_fail(ctx, "switchlabel outside the face");
  int k = f->label_count++;
  f->label_switch[k] = number;
  f->label_position[k] = position;
  f->label_rect[k] = r;
  f->label_line[k] = ctx->line;
  if (f->stretch_controls) f->label_anchor[k] = f->cur_anchor;
  return true;
}

// Needs the face's size for the inside test, which the order enforced by face_parse_statement
// guarantees.
bool parse_compact_rect(face_parse_t* ctx, face_t* f, char** v) {
  face_rect_t r{};
  if (f->compact_present || !face_rect_fields(v, 1, &r) || r.w < 16 || r.h < 16)
    return face_fail(ctx, "compact X Y W H (once)");
  if (!inside_face(f, r)) return face_fail(ctx, "compact outside the face");
  f->compact_present = 1;
  f->compact = r;
  return true;
}

// Sets handled to true up front and clears it only when no keyword matched, so a false result with
// handled true means that the error has already been reported. A known word with the wrong number
// of fields matches nothing here and counts as not handled.
bool parse_setting(face_parse_t* ctx, face_t* f, char** v, const uint8_t* q, int n, bool* handled) {
  const char* k = v[0];
  *handled = true;
  // Takes every word with this prefix, so a misspelt one gets the message of face_parse_compact.
  // Plain compact has no hyphen and is dealt with further down.
  if (strncmp(k, "compact-", 8) == 0) return face_parse_compact(ctx, f, v, q, n);
  if (is(k, "overlay-scale") && n == 2) {
    double s = 0;
    // 0 means not set yet, which holds because the smallest accepted scale is 0.1.
    if (f->overlay_scale != 0 || !face_number(v[1], 0.1, 10, &s)) return face_fail(ctx, "bad or duplicate overlay scale");
    f->overlay_scale = s;
    return true;
  }
  // Passed on with any field count, because parse_aspect checks n itself.
  if (is(k, "aspect")) return parse_aspect(ctx, f, v, n);
  if (is(k, "color") && n == 3) return parse_color_decl(ctx, f, v);
  if (is(k, "background") && n == 2) {
    if (!face_color(f, v[1], &f->background)) return face_fail(ctx, "unknown colour");
    return true;
  }
  if (is(k, "matrix") && n == 3) return parse_matrix(ctx, f, v);
  if (is(k, "compact") && n == 5) return parse_compact_rect(ctx, f, v);
  // The file name has to be quoted; a bare one does not match and is reported as an unknown
  // statement.
  if (is(k, "font") && n == 3 && q[2]) return parse_font(ctx, f, v);
  if (is(k, "stretch-rounding") && n == 2) {
    if (q[1] || (!is(v[1], "natural") && !is(v[1], "exact")))
      return face_fail(ctx, "stretch-rounding natural or exact");
    f->stretch_exact = is(v[1], "exact");
    return true;
  }
  if (is(k, "stretch-controls") && n == 1) {
    // Takes effect from here on: keys, switches and labels declared earlier keep the anchor they
    // had.
    f->stretch_controls = 1;
    return true;
  }
  if (is(k, "stretch-anchor") && n >= 2 && n <= 6) return face_parse_stretch_anchor(ctx, f, v, q, n);
  if (is(k, "tag") && n == 2) {
    int t = face_tag_index(v[1]);
    if (t < 0) return face_fail(ctx, "unknown face tag");
    // Changes the current tag and adds nothing to the face by itself.
    f->cur_tag = t;
    return true;
  }
  *handled = false;
  return false;
}

// Follows the same handled rule as parse_setting. The field counts tested here are what allows the
// parsers to read fixed places in v, so a parser that reads further needs its count raised here
// too.
bool parse_element(face_parse_t* ctx, face_t* f, char** v, const uint8_t* q, int n, bool* handled) {
  const char* k = v[0];
  *handled = true;
  if ((is(k, "rect") || is(k, "ellipse")) && n >= 5) return face_parse_shape(ctx, f, v, q, n);
  if (is(k, "path") && n >= 2) return face_parse_path_statement(ctx, f, v, q, n);
  if (is(k, "path+") && n >= 2) return face_parse_path_more(ctx, f, v, q, n);
  if (is(k, "line") && (n == 7 || n == 10 || n == 12)) return face_parse_line(ctx, f, v, q, n);
  if (is(k, "text") && n >= 7 && n <= 13 && q[n - 1]) return face_parse_text(ctx, f, v, q, n);
  if (is(k, "key") && (n == 6 || n == 11 || n == 13 || n == 14)) return parse_key(ctx, f, v, n);
  if (is(k, "paper") && (n == 5 || n == 6)) return parse_paper(ctx, f, v, n);
  if (is(k, "printhead") && (n == 9 || n == 2)) return parse_printhead(ctx, f, v, n);
  if (is(k, "paperbutton") && (n == 5 || n == 3)) return parse_paperbutton(ctx, f, v, q, n);
  if (is(k, "display") && (n == 7 || n == 9 || n == 11)) return parse_display(ctx, f, v, n);
  if (is(k, "digits") && n == 6) return parse_digits(ctx, f, v);
  // The keyword, the letter and whole X Y pairs make an even count, and 8 is the least that holds
  // three points.
  if (is(k, "segment") && n % 2 == 0 && n >= 8) return parse_segment(ctx, f, v, n);
  if (is(k, "sign") && n == 2) return parse_sign(ctx, f, v);
  if (is(k, "hole") && n % 2 == 0 && n >= 8) return parse_hole(ctx, f, v, n);
  if (is(k, "annunciator") && n >= 8) return parse_annunciator(ctx, f, v, q, n);
  *handled = false;
  return false;
}

}  // namespace

// The two flags belong to the caller and carry the progress from one line to the next. run_carried
// calls back into this method for the drawing part of a when line, with both flags already set by
// then.
bool face_parse_statement(face_parse_t* ctx, face_t* f, char** v, const uint8_t* q, int n, bool* header_seen,
                          bool* size_seen) {
  // A line without fields is accepted and does nothing, even before face 1.
  if (n < 1) return true;
  if (q[0]) return face_fail(ctx, "statement keyword expected");
  const char* k = v[0];
  // when key is let through because its artwork takes the group of its key, while the switch form
  // has no group to take.
  if (f->cur_group != 0 &&
      (is(k, "switch") || is(k, "switchlabel") || is(k, "paper") || is(k, "paperbutton") ||
       (is(k, "when") && n >= 2 && !is(v[1], "key"))))
    return face_fail(ctx, "this statement cannot belong to a compact group");
  // No header test is needed first, since size is accepted only after face 1. Before that, or with
  // a wrong field count, these words run on to the general errors below.
  if (*size_seen) {
    if (is(k, "switch") && (n == 8 || n == 13)) return parse_switch(ctx, f, v, n);
    if (is(k, "switchlabel") && n == 7) return parse_switchlabel(ctx, f, v);
    if (is(k, "when") && n >= 4) return face_parse_when(ctx, f, v, q, n, header_seen, size_seen);
  }
  if (!*header_seen) {
    // The fields must be exactly face and 1; any other first statement is refused, settings
    // included.
    if (n == 2 && is(k, "face") && is(v[1], "1")) {
      *header_seen = true;
      return true;
    }
    return face_fail(ctx, "first statement must be: face 1");
  }
  if (is(k, "size") && n == 3) {
    double w = 0, h = 0;
    // Both sides must be from 16 to 4096, and a second size line is refused because later checks
    // have already relied on the first.
    if (*size_seen || !face_number(v[1], 16, 4096, &w) || !face_number(v[2], 16, 4096, &h))
      return face_fail(ctx, "bad or duplicate size");
    f->width = w;
    f->height = h;
    *size_seen = true;
    return true;
  }
  if (!*size_seen) return face_fail(ctx, "size must follow face 1");
  bool handled = false;
  bool ok = parse_setting(ctx, f, v, q, n, &handled);
  // When handled is set the result is final, success or failure; otherwise the line goes on to the
  // element parsers.
  if (handled) return ok;
  ok = parse_element(ctx, f, v, q, n, &handled);
  if (handled) return ok;
  return face_fail(ctx, "unknown statement or wrong number of fields");
}
