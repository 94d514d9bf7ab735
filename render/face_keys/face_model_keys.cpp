// The keys of another calculator model laid onto a face: the face's key
// legends give way to the legends of the model's own face, remapped key by
// key, with the top-row letters of a model whose keys sit one row lower and
// the model's name written into free space of the face.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render/face/face_raster.h"
#include "render/face_keys/face_item_geometry.h"
#include "render/face_keys/face_keys.h"
#include "render/render_alloc.h"
#include "skins/face_services.h"

namespace {

// The name's colour when no text or path is cleared to make room for it; otherwise the first one
// cleared lends its fill.
constexpr uint32_t DEFAULT_NAME_COLOR = 0xFFD5D0C8u;

// A horizontal span with the indices of the layout items inside it. It starts with one item and
// grows as neighbouring spans are merged.
struct interval_t {
  double x0, x1;
  std::vector<uint64_t> items;
};


// Both comparisons are strict, so spans that only touch do not overlap: 0 to 10 and 10 to 20 give
// false.
bool overlaps_x(double a0, double a1, double b0, double b1) { return a0 < b1 && b0 < a1; }

face_box_t box_union(const face_box_t& a, const face_box_t& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// These are the kinds treated as legends: they may be attached to a key above them, and they count
// as writing already standing below the keys.
bool is_text_or_anchored_path(const face_layout_item_t& it) {
  return it.kind == FACE_ITEM_TEXT || (it.kind == FACE_ITEM_PATH && it.anchored);
}

// The facts of the current face that decide where the name goes.
struct name_place_t {
  face_px_rect_t keyboard;
  // key_bottom comes from the key rectangles alone, while the keyboard box is built from key
  // targets, which may be covers of another size. The two bottoms can therefore differ.
  double key_bottom = 0, frame_top = 0;
  bool below = false;  // placement A: the band between the keys and the frame
  face_box_t band{};
  bool has_display_frame = false;
  face_box_t display_frame{};
  bool right = false;  // placement B: right of the display frame
  double right_limit = 0;
  std::vector<uint64_t> cleared;  // items of the groups right of the display frame
};

// Reads the face before anything is replaced. item_key must hold one entry per layout item, as it
// is indexed in step with L->items.
name_place_t place_name(const face_layout_t* L, const std::vector<int32_t>& item_key) {
  name_place_t p;
  p.keyboard = face_layout_keyboard_box(L);
  const double kb_bottom = p.keyboard.y + p.keyboard.h;
  p.key_bottom = kb_bottom;
  bool any_key = false;
  for (int32_t k = 0; k < L->key_count; k++) {
    const double b = L->keys[k].y + L->keys[k].h;
    p.key_bottom = any_key ? std::max(p.key_bottom, b) : b;
    any_key = true;
  }
  bool frame_found = false;
  // Among the frame items that start no higher than one pixel above the keyboard's bottom, the
  // highest top edge wins. Without such an item the value stays at the keyboard's bottom and
  // placement A is ruled out.
  p.frame_top = kb_bottom;
  for (uint64_t i = 0; i < L->item_count; i++) {
    if (L->items[i].tag != FACE_TAG_FRAME) continue;
    const face_box_t b = face_layout_item_box(&L->items[i]);
    if (b.y0 < kb_bottom - 1) continue;
    p.frame_top = frame_found ? std::min(p.frame_top, b.y0) : b.y0;
    frame_found = true;
  }
  // The gap must be at least 3% of the face's height, so a face 1000 high needs 30 pixels between
  // keyboard and frame.
  p.below = frame_found && p.frame_top - kb_bottom >= 0.03 * L->height;
  // The band is rounded to whole pixels because it is later turned into an integer rectangle. With
  // key_bottom 700 and frame_top 760.6 it runs from 700 to 760 and so never reaches into the
  // frame.
  if (p.below)
    p.band = {std::floor(double(p.keyboard.x)), std::ceil(p.key_bottom),
              std::floor(double(p.keyboard.x)) + std::ceil(double(p.keyboard.w)),
              std::ceil(p.key_bottom) + std::floor(p.frame_top - p.key_bottom)};

  const face_px_rect_t& d = L->display;
  for (uint64_t i = 0; i < L->item_count; i++) {
    const face_layout_item_t& it = L->items[i];
    const face_box_t b = face_layout_item_box(&it);
    bool frame = it.tag == FACE_TAG_DISPLAY_FRAME;
    // An untagged item also counts as a display frame when it encloses the display to within a
    // pixel. The limits of twice the display's height and 90% of the face's width keep large
    // background shapes from being taken for it.
    if (!frame && it.kind != FACE_ITEM_TEXT && d.w > 0 && d.h > 0)
      frame = b.x0 <= d.x + 1 && b.y0 <= d.y + 1 && b.x1 >= d.x + d.w - 1 && b.y1 >= d.y + d.h - 1 &&
              b.y1 - b.y0 <= 2.0 * d.h && b.x1 - b.x0 <= 0.9 * L->width;
    if (!frame) continue;
    p.display_frame = p.has_display_frame ? box_union(p.display_frame, b) : b;
    p.has_display_frame = true;
  }
  if (p.below || !p.has_display_frame) return p;
  const face_box_t& f = p.display_frame;
  std::vector<interval_t> found;
  for (uint64_t i = 0; i < L->item_count; i++) {
    const face_layout_item_t& it = L->items[i];
    const face_box_t b = face_layout_item_box(&it);
    // A keyboard label has a code beyond the real keys here and counts as keyless, like -1.
    const bool keyless = item_key[i] < 0 || item_key[i] >= L->key_count;
    // Only untagged items level with the display frame, give or take 2 pixels, and starting at its
    // right edge or beyond can limit placement B or be cleared for it.
    if (it.tag == FACE_TAG_NONE && b.y0 >= f.y0 - 2 && b.y1 <= f.y1 + 2 && b.x0 >= f.x1 - 1 && keyless)
      found.push_back({b.x0, b.x1, {i}});
  }
  // The merge below compares each span with the last group only, so the spans must arrive ordered
  // by their left edge.
  std::sort(found.begin(), found.end(), [](const interval_t& a, const interval_t& b) { return a.x0 < b.x0; });
  std::vector<interval_t> groups;
  for (const interval_t& iv : found) {
    // Spans closer than 1.2% of the face's width form one group. At width 500 that is 6 pixels:
    // 300 to 320 and 325 to 340 join into 300 to 340, while 400 to 450 starts a new group.
    if (!groups.empty() && iv.x0 <= groups.back().x1 + 0.012 * L->width) {
      groups.back().x1 = std::max(groups.back().x1, iv.x1);
      groups.back().items.insert(groups.back().items.end(), iv.items.begin(), iv.items.end());
    } else {
      groups.push_back(iv);
    }
  }
  // The rightmost group stays and bounds the name; groups between it and the display frame are
  // given up. In the example above the limit is 400, and with a frame ending at 290 the 110 pixels
  // left exceed the required 10% of the width, so the group from 300 to 340 is cleared.
  p.right_limit = groups.empty() ? L->width : groups.back().x0;
  p.right = p.right_limit >= f.x1 + 0.1 * L->width;
  if (p.right)
    for (size_t g = 0; g + 1 < groups.size(); g++)
      p.cleared.insert(p.cleared.end(), groups[g].items.begin(), groups[g].items.end());
  return p;
}

// The model's items, which key of the model each belongs to, and how.
struct model_side_t {
  face_layout_t layout{};
  face_px_rect_t keyboard{};
  std::vector<int32_t> key;       // model key, FACE_KEYBOARD_LABEL or -1
  std::vector<uint8_t> searched;  // attached by the nearest-key search
  // Index of the model text whose style the top-row letters borrow, or -1. It is set only with a
  // row shift, so without one add_letters adds nothing.
  int64_t letter_template = -1;
  ~model_side_t() { face_drop_layout_data(&layout); }
};

// Such items depend on a switch or key state, so the nearest-key search leaves them alone.
bool is_switch_or_key_artwork(const face_layout_item_t& it) { return it.switch_cond != 0 || it.when_key; }

// The model key nearest above an item of a model whose keys sit one row
// lower: the legend above a key belongs to it.
int32_t nearest_key_above(const face_layout_t& M, const face_layout_item_t& it) {
  const face_box_t b = face_layout_item_text_box(&it);
  const double height = b.y1 - b.y0, centre = (b.x0 + b.x1) / 2;
  int32_t best = -1;
  double best_score = 0;
  for (int32_t k = 0; k < M.key_count; k++) {
    const face_px_rect_t t = face_layout_key_target(&M, k);
    const double gap = b.y0 - (t.y + t.h);
    // The item must start between 2 pixels above the key's bottom and a quarter of the key's
    // height below it, and be no taller than 35% of the key. For a key 40 high that means a gap of
    // -2 to 10 and an item of at most 14.
    if (gap > 0.25 * t.h || gap < -2 || t.h < height / 0.35) continue;
    // The sideways distance is zero while the item's centre lies over the key, else the distance
    // to the nearer side. Beyond half the key's width the key is out of reach.
    const double dx = centre < t.x ? t.x - centre : centre > t.x + t.w ? centre - (t.x + t.w) : 0;
    if (dx > t.w / 2.0) continue;
    if (best < 0 || gap + dx < best_score) best = k, best_score = gap + dx;
  }
  return best;
}

// Lays the model's face out at the current face's scale (at its design size
// when a side would fall below the minimum) and maps each current key to the
// model key of its code (plus ten with a row shift).
bool lay_out_model(const model_keys_t* M, const face_layout_t* L, std::vector<int32_t>* map, model_side_t* side) {
  const face_t* face = M->face;
  int32_t w = int32_t(std::lround(face_content_width(face) * L->s)),
          h = int32_t(std::lround(face_content_height(face) * L->s));
  // Both sides fall back together, which keeps the proportions. The differing scale does no harm
  // because items are later remapped from one key's rectangle to the other's.
  if (w < FACE_LAYOUT_MIN_SIDE || h < FACE_LAYOUT_MIN_SIDE) w = face_content_width(face), h = face_content_height(face);
  if (!face_layout(face, w, h, &side->layout)) return false;
  const face_layout_t& ML = side->layout;
  for (int32_t k = 0; k < L->key_count; k++)
    for (int32_t m = 0; m < ML.key_count; m++)
      if (ML.key_codes[m] == M->row_shift * 10 + L->key_codes[k] && ML.keys[m].w > 0 && ML.keys[m].h > 0) {
        (*map)[size_t(k)] = m;
        break;
      }
  // Only the model keys in use make up the keyboard box here. The model's extra row would
  // otherwise enlarge the area in which its items are looked up.
  if (M->row_shift) {
    bool first = true;
    for (int32_t k = 0; k < L->key_count; k++) {
      if ((*map)[size_t(k)] < 0) continue;
      const face_px_rect_t t = face_layout_key_target(&ML, (*map)[size_t(k)]);
      const face_px_rect_t b = side->keyboard;
      side->keyboard = first ? t
                             : face_px_rect_t{std::min(b.x, t.x), std::min(b.y, t.y),
                                              std::max(b.x + b.w, t.x + t.w) - std::min(b.x, t.x),
                                              std::max(b.y + b.h, t.y + t.h) - std::min(b.y, t.y)};
      first = false;
    }
  } else {
    side->keyboard = face_layout_keyboard_box(&ML);
  }
  side->key.assign(ML.item_count, -1);
  side->searched.assign(ML.item_count, 0);
  for (uint64_t i = 0; i < ML.item_count; i++) {
    const face_layout_item_t& it = ML.items[i];
    int32_t key = face_layout_item_key_grouped(&ML, side->keyboard, i);
    // The ordinary lookup goes first; only texts and anchored paths it gave no real key are tried
    // against the key above. Frame items and state-dependent artwork keep the result they have.
    if (M->row_shift && (key < 0 || key == FACE_KEYBOARD_LABEL) && is_text_or_anchored_path(it) &&
        it.tag != FACE_TAG_FRAME && !is_switch_or_key_artwork(it)) {
      const int32_t near = nearest_key_above(ML, it);
      if (near >= 0) {
        key = near;
        side->searched[i] = 1;
        // The first weight 0 text that the search attaches to model key 11 becomes the pattern for
        // the letters.
        if (side->letter_template < 0 && it.kind == FACE_ITEM_TEXT && it.weight == 0 && ML.key_codes[near] == 11)
          side->letter_template = int64_t(i);
      }
    }
    side->key[i] = key;
  }
  return true;
}

// The current key a model item belongs to, FACE_KEYBOARD_LABEL for a
// keyboard label kept as such, or -1.
int32_t current_owner(const model_keys_t* M, const std::vector<int32_t>& map, int32_t model_key) {
  if (model_key == FACE_KEYBOARD_LABEL) return M->row_shift ? -1 : FACE_KEYBOARD_LABEL;
  if (model_key < 0) return -1;
  for (size_t k = 0; k < map.size(); k++)
    if (map[k] == model_key) return int32_t(k);
  return -1;
}

// The new list with the strings and path commands it needs, built before
// it is copied into one block.
struct new_list_t {
  std::vector<face_layout_item_t> items;
  std::vector<std::string> texts;               // per item, when it has a text
  std::vector<std::vector<face_path_cmd_t>> cmds;  // per item, when its commands are copied
  std::vector<int32_t> owner;                   // the current key of a model item, else -1

  // With copy_cmds false the item keeps its old command pointer, so that array must outlive the
  // new list and must not lie in the item block that install frees. Model items need copies
  // because their layout is dropped when the pass ends.
  void add(const face_layout_item_t& it, int32_t key, bool copy_cmds) {
    items.push_back(it);
    texts.push_back(it.text ? it.text : "");
    cmds.push_back(copy_cmds && it.cmds ? std::vector<face_path_cmd_t>(it.cmds, it.cmds + it.cmd_count)
                                         : std::vector<face_path_cmd_t>());
    owner.push_back(key);
  }
};

// Copies one model item and moves it from its model key's rectangle to the current key's, or from
// keyboard to keyboard for a label. The owner must be a mapped key or FACE_KEYBOARD_LABEL, never
// -1. When ok comes back false the callers leave the item out.
face_layout_item_t remapped(const model_keys_t* M, const face_layout_t* L, const model_side_t& side,
                            const face_px_rect_t& current_keyboard, const std::vector<int32_t>& map, uint64_t i,
                            int32_t owner, bool* ok) {
  face_layout_item_t it = side.layout.items[i];
  const face_px_rect_t from = owner == FACE_KEYBOARD_LABEL ? side.keyboard : side.layout.keys[map[size_t(owner)]];
  const face_px_rect_t to = owner == FACE_KEYBOARD_LABEL ? current_keyboard : L->keys[owner];
  *ok = face_layout_item_remap(&it, from, to);
  // Artwork of a key's state follows the face's key now.
  if (it.when_key && owner != FACE_KEYBOARD_LABEL) it.key_code = L->key_codes[owner];
  // A text without a font of its own would be drawn with the current face's fonts, so it is bound
  // to the model's font for its weight. Only the pointer is stored, so the model's font data must
  // outlive the layout.
  if (it.kind == FACE_ITEM_TEXT && !it.own_font) {
    const font_ref_t font = face_font_slot(M->face, it.weight);
    it.own_font = font.data;
    it.own_font_size = font.length;
  }
  return it;
}

// Scales by w and moves the height mid to target, leaving horizontal centres where they are.
// Calling it with the same w, mid and target for a whole group keeps the items' vertical
// arrangement.
void scale_about_centre(face_layout_item_t* it, double w, double mid, double target) {
  const face_box_t b = face_layout_item_box(it);
  if (it->kind == FACE_ITEM_PATH) {
    // A path is placed by offset and scale, so its offset is scaled about its own box centre and
    // then carried to the new centre height. Changing the scale alone would let the path drift.
    const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
    const double ny = (cy - mid) * w + target;
    it->path_dx = cx + (it->path_dx - cx) * w;
    it->path_dy = ny + (it->path_dy - cy) * w;
    it->path_sx *= w;
    it->path_sy *= w;
    return;
  }
  it->y = (it->y - mid) * w + target;
  if (it->kind == FACE_ITEM_TEXT) it->text_size *= w;
}

// With a row shift the model's legends may stand taller than the gap below
// the face's keys: each key row's new items are fitted between the row's
// keys and the next obstacle below.
void fit_rows(const face_layout_t* L, new_list_t* out, size_t first_new) {
  std::vector<int32_t> rows;
  for (int32_t k = 0; k < L->key_count; k++)
    if (std::find(rows.begin(), rows.end(), L->key_codes[k] / 10) == rows.end()) rows.push_back(L->key_codes[k] / 10);
  for (int32_t row : rows) {
    // X becomes the lowest bottom edge in the row, Z the nearest frame item or key below that
    // overlaps one of its keys sideways. A row is the key code divided by 10, so 21 to 26 share
    // row 2.
    double X = -INFINITY;
    for (int32_t k = 0; k < L->key_count; k++)
      if (L->key_codes[k] / 10 == row) X = std::max(X, double(L->keys[k].y + L->keys[k].h));
    double Z = INFINITY;
    for (int32_t k = 0; k < L->key_count; k++) {
      if (L->key_codes[k] / 10 != row) continue;
      const face_px_rect_t& r = L->keys[k];
      for (uint64_t i = 0; i < L->item_count; i++) {
        if (L->items[i].tag != FACE_TAG_FRAME) continue;
        const face_box_t b = face_layout_item_box(&L->items[i]);
        if (b.y0 >= X - 1 && overlaps_x(b.x0, b.x1, r.x, r.x + r.w)) Z = std::min(Z, b.y0);
      }
      for (int32_t o = 0; o < L->key_count; o++) {
        const face_px_rect_t& q = L->keys[o];
        if (q.y >= r.y + r.h && overlaps_x(q.x, q.x + q.w, r.x, r.x + r.w)) Z = std::min(Z, double(q.y));
      }
    }
    // Nothing lies below this row, so its legends have no limit to fit.
    if (!std::isfinite(Z)) continue;
    double Y = INFINITY, J = -INFINITY;
    std::vector<size_t> members;
    for (size_t n = first_new; n < out->items.size(); n++) {
      const int32_t k = out->owner[n];
      if (k < 0 || k >= L->key_count || L->key_codes[k] / 10 != row) continue;
      const face_box_t b = face_layout_item_text_box(&out->items[n]);
      Y = std::min(Y, b.y0), J = std::max(J, b.y1);
      members.push_back(n);
    }
    // The margin is 12% of the gap, leaving 76% for the legends. For X = 100 and Z = 150 it is 6
    // and the room 38; legends from 102 to 152 are scaled by 38/50 = 0.76 about 127 and moved to
    // 125, so they end up from 106 to 144.
    const double m = 0.12 * (Z - X);
    // Rows whose legends already clear the bottom margin keep their size and place.
    if (members.empty() || J <= Z - m) continue;
    const double room = Z - X - 2 * m;
    // The lower bound of 1 keeps the factor positive when the gap has no room at all. Legends that
    // are short enough are only moved, with w = 1.
    const double w = J - Y > room ? std::max(room, 1.0) / (J - Y) : 1;
    for (size_t n : members) scale_about_centre(&out->items[n], w, (Y + J) / 2, (X + Z) / 2);
  }
}

// Builds a text item centred on x in the name's own font. Neither the text nor the font is copied
// here: install copies the text, while the font data must outlive the layout.
face_layout_item_t name_text(const model_keys_t* M, const char* text, double x, double y, double size,
                             uint32_t color) {
  face_layout_item_t t{};
  t.kind = FACE_ITEM_TEXT;
  t.x = x, t.y = y;
  t.text_size = size;
  t.text_yscale = 1;
  t.align = 1;
  t.fill = color;
  t.text = text;
  t.own_font = M->font;
  t.own_font_size = M->font_size;
  return t;
}

// The name's items (none when there is no room): placement A, B, or the
// space around the switches.
void add_name(const model_keys_t* M, const face_layout_t* L, const name_place_t& p, const new_list_t& list,
              const face_box_t* dropped, uint32_t color, new_list_t* out) {
  const std::string name = M->name;
  if (name.empty()) return;
  // Estimates the name's width per unit of text size at 0.62 per character. Eight characters give
  // 4.96, so a keyboard 500 wide allows a size of at most 425 / 4.96, about 85.7.
  const double a = 0.62 * double(name.size());
  const double kb_left = p.keyboard.x, kb_right = p.keyboard.x + p.keyboard.w, kb_w = p.keyboard.w;
  const double kb_bottom = p.keyboard.y + p.keyboard.h;
  if (p.below) {
    // H is the lowest bottom edge of the legends still standing between the keys and the frame; it
    // stays infinite when there are none.
    double H = -INFINITY;
    for (const face_layout_item_t& it : list.items) {
      if (!is_text_or_anchored_path(it) || it.tag == FACE_TAG_FRAME) continue;
      const face_box_t b = face_layout_item_text_box(&it);
      if (overlaps_x(b.x0, b.x1, kb_left, kb_right) && b.y0 >= p.key_bottom - 1 && b.y1 < p.frame_top)
        H = std::max(H, b.y1);
    }
    double G, V;
    if (std::isfinite(H)) {
      // The name goes between H and the first wide shape below it, one at least half the
      // keyboard's width, or the frame if there is none. Narrower shapes do not bound it.
      V = p.frame_top;
      for (const face_layout_item_t& it : list.items) {
        if (it.kind == FACE_ITEM_TEXT) continue;
        const face_box_t b = face_layout_item_box(&it);
        if (b.y0 > H && b.y0 < V && b.y1 < p.frame_top && overlaps_x(b.x0, b.x1, kb_left, kb_right) &&
            b.x1 - b.x0 >= 0.5 * kb_w)
          V = b.y0;
      }
      const double m = 0.04 * (p.frame_top - kb_bottom);
      G = H + m, V -= m;
    } else if (dropped) {
      G = dropped->y0, V = dropped->y1;
    } else {
      G = kb_bottom, V = p.frame_top;
    }
    // The smallest of three limits counts: the height of the space, 34% of the gap below the
    // keyboard, and the keyboard's width. A space of 72 allows at most 85 by the first. A zero or
    // negative space gives no name.
    const double size = std::min({(V - G) * 0.85 / 0.72, 0.34 * (p.frame_top - kb_bottom), 0.85 * kb_w / a});
    if (size > 0) out->add(name_text(M, M->name, kb_left + kb_w / 2, (G + V) / 2, size, color), -1, false);
    return;
  }
  if (p.right) {
    const face_box_t& f = p.display_frame;
    const double space = p.right_limit - f.x1, cx = f.x1 + space / 2, cy = (f.y0 + f.y1) / 2, fh = f.y1 - f.y0;
    const size_t blank = name.find(' ');
    if (blank == std::string::npos) {
      const double size = std::min(space * 0.85 / a, 0.3 * fh);
      if (size > 0) out->add(name_text(M, M->name, cx, cy, size, color), -1, false);
      return;
    }
    // The name is split at its first blank only, so later words stay together on the second line.
    // The longer line sets the size, and the line centres lie 0.62 of the size above and below the
    // middle.
    const std::string first = name.substr(0, blank), second = name.substr(blank + 1);
    const double longer = double(std::max(first.size(), second.size()));
    const double size = std::min(space * 0.85 / (0.62 * longer), 0.2 * fh);
    if (size <= 0) return;
    // The empty text is a non-null placeholder: install copies a string only for items whose text
    // pointer is set, and takes it from texts, which is filled in next.
    out->add(name_text(M, "", cx, cy - 0.62 * size, size, color), -1, false);
    out->texts.back() = first;
    out->add(name_text(M, "", cx, cy + 0.62 * size, size, color), -1, false);
    out->texts.back() = second;
    return;
  }
  if (L->switch_count == 0) return;
  // The box around all switches and the position labels that are present; the name must keep clear
  // of both.
  double sw_top = INFINITY, sw_bottom = -INFINITY, sw_left = INFINITY, sw_right = -INFINITY;
  for (int32_t s = 0; s < L->switch_count; s++) {
    auto take = [&](const face_px_rect_t& r) {
      sw_top = std::min(sw_top, double(r.y)), sw_bottom = std::max(sw_bottom, double(r.y + r.h));
      sw_left = std::min(sw_left, double(r.x)), sw_right = std::max(sw_right, double(r.x + r.w));
    };
    take(L->switch_box[s]);
    for (int q = 0; q < FACE_SWITCH_POSITIONS; q++)
      if (L->label_present[s][q]) take(L->labels[s][q]);
  }
  const double gap = p.keyboard.y - sw_bottom;
  // First choice is the gap between switches and keyboard, if it is at least 1.2% of the face's
  // height: 12 pixels at a height of 1000.
  if (gap >= 0.012 * L->height) {
    const double size = std::min(0.85 * kb_w / a, 0.62 * gap);
    if (size > 0) out->add(name_text(M, M->name, kb_left + kb_w / 2, (sw_bottom + p.keyboard.y) / 2, size, color), -1, false);
    return;
  }
  if (!p.has_display_frame) return;
  const double E = p.display_frame.y1;
  // Second choice is the space between the display frame and the switches. A shape that spans all
  // switches and starts above them, such as a panel behind them, moves the lower limit up to its
  // own top.
  double Z = sw_top;
  for (const face_layout_item_t& it : list.items) {
    if (it.kind == FACE_ITEM_TEXT) continue;
    const face_box_t b = face_layout_item_box(&it);
    if (b.y0 > E && b.y0 < Z && b.x0 <= sw_left && b.x1 >= sw_right) Z = b.y0;
  }
  if (Z - E < 0.03 * L->height) return;
  for (int32_t k = 0; k < L->key_count; k++) {
    const face_px_rect_t t = face_layout_key_target(L, k);
    // A key reaching into this space would be covered by the name, so the name is left out.
    if (overlaps_x(t.x, t.x + t.w, sw_left, sw_right) && t.y < Z && t.y + t.h > E) return;
  }
  const double extent = sw_right - sw_left;
  const double size = std::min(extent * 0.85 / a, (Z - E) * 0.42);
  if (size > 0) out->add(name_text(M, M->name, (sw_left + sw_right) / 2, (E + Z) / 2, size, color), -1, false);
}

// The top-row letters of a model whose keys sit one row lower.
void add_letters(const model_keys_t* M, const face_layout_t* L, const model_side_t& side,
                 const std::vector<int32_t>& map, const std::vector<int32_t>& item_key, new_list_t* out) {
  if (!M->row_shift || !M->letters || !M->letters[0] || side.letter_template < 0 || L->key_count == 0) return;
  const face_layout_item_t& tpl = side.layout.items[side.letter_template];
  int32_t top_row = L->key_codes[0] / 10;
  for (int32_t k = 1; k < L->key_count; k++) top_row = std::min(top_row, L->key_codes[k] / 10);
  std::vector<double> legend_y(size_t(L->key_count));
  double common = INFINITY;
  for (int32_t k = 0; k < L->key_count; k++) {
    const face_px_rect_t t = face_layout_key_target(L, k);
    // The fallback height is midway between the tops of the key and its target. It is replaced by
    // the first text of the key whose anchor is no lower than one pixel below the key's top.
    legend_y[size_t(k)] = (L->keys[k].y + t.y) / 2.0;
    for (uint64_t i = 0; i < L->item_count; i++) {
      const face_layout_item_t& it = L->items[i];
      if (it.kind != FACE_ITEM_TEXT || item_key[i] != k || it.y > L->keys[k].y + 1) continue;
      legend_y[size_t(k)] = it.y;
      // The highest such legend in the top row sets one common line for all letters. Only when no
      // top-row key has one does each letter use its own fallback height.
      if (L->key_codes[k] / 10 == top_row) common = std::min(common, it.y);
      break;
    }
  }
  const size_t count = strlen(M->letters);
  for (int32_t k = 0; k < L->key_count; k++) {
    const int32_t column = L->key_codes[k] % 10;
    // The last digit of the key code picks the letter, counted from 1: with ABCDE, key 13 gets C,
    // while keys 10 and 16 get none.
    if (L->key_codes[k] / 10 != top_row || column < 1 || size_t(column) > count || map[size_t(k)] < 0) continue;
    const face_px_rect_t& r = L->keys[k];
    const face_px_rect_t& mr = side.layout.keys[map[size_t(k)]];
    face_layout_item_t t = tpl;
    t.x = r.x + r.w / 2.0;
    t.y = std::isfinite(common) ? common : legend_y[size_t(k)];
    t.align = 1;
    // The smaller of the two key ratios is used so that the letter fits both ways: a 40 by 30 key
    // in place of a 50 by 60 one gives the factor 0.5.
    t.text_size = tpl.text_size * std::min(double(r.h) / mr.h, double(r.w) / mr.w);
    if (!t.own_font) {
      const font_ref_t font = face_font_slot(M->face, 0);
      t.own_font = font.data;
      t.own_font_size = font.length;
    }
    out->add(t, k, false);
    out->texts.back() = std::string(1, M->letters[column - 1]);
  }
}

// The list into one block: items, then their texts and copied commands.
bool install(face_layout_t* L, const new_list_t& list) {
  size_t bytes = list.items.size() * sizeof(face_layout_item_t);
  size_t cmd_count = 0;
  for (const auto& c : list.cmds) cmd_count += c.size();
  // Rounds the end of the items up to the commands' alignment: with an alignment of 8, 100 becomes
  // 104. Texts come last because characters need no alignment.
  const size_t cmd_offset = (bytes + alignof(face_path_cmd_t) - 1) / alignof(face_path_cmd_t) * alignof(face_path_cmd_t);
  bytes = cmd_offset + cmd_count * sizeof(face_path_cmd_t);
  for (size_t i = 0; i < list.items.size(); i++)
    if (list.items[i].text) bytes += list.texts[i].size() + 1;
  char* block = static_cast<char*>(render_alloc(bytes ? bytes : 1, 1));
  if (!block) return false;
  face_layout_item_t* items = reinterpret_cast<face_layout_item_t*>(block);
  face_path_cmd_t* cmds = reinterpret_cast<face_path_cmd_t*>(block + cmd_offset);
  char* text = reinterpret_cast<char*>(cmds + cmd_count);
  for (size_t i = 0; i < list.items.size(); i++) {
    items[i] = list.items[i];
    if (!list.cmds[i].empty()) {
      memcpy(cmds, list.cmds[i].data(), list.cmds[i].size() * sizeof(face_path_cmd_t));
      items[i].cmds = cmds;
      cmds += list.cmds[i].size();
    }
    if (items[i].text) {
      memcpy(text, list.texts[i].c_str(), list.texts[i].size() + 1);
      items[i].text = text;
      text += list.texts[i].size() + 1;
    }
  }
  // The old block may go only now, since the new items were built from data that pointed into the
  // old layout.
  free(L->items);
  L->items = items;
  L->item_count = list.items.size();
  return true;
}

}  // namespace

// Decides the name's place from the old face, builds the new list beside it and swaps it in at the
// end, so every false return leaves the layout as it was. Without a model face nothing is mapped
// and only the name is added.
bool face_show_model_keys(const model_keys_t* M, face_layout_t* L) {
  if (!M || !L || L->key_count <= 0) return false;
  const face_px_rect_t keyboard = face_layout_keyboard_box(L);
  std::vector<int32_t> item_key(L->item_count);
  for (uint64_t i = 0; i < L->item_count; i++) item_key[i] = face_layout_item_key(L, keyboard, &L->items[i]);
  const name_place_t place = place_name(L, item_key);

  model_side_t side;
  std::vector<int32_t> map(size_t(L->key_count), -1);
  if (M->face && !lay_out_model(M, L, &map, &side)) return false;

  // Step through the current items: a mapped key's items (and the keyboard
  // labels, when a model face is there) give way to the model's, which are
  // inserted where the first of them stood.
  new_list_t out;
  std::vector<uint8_t> in_cleared(L->item_count, 0);
  for (uint64_t i : place.cleared) in_cleared[i] = 1;
  const bool name_area = place.below || place.right;
  bool inserted = false, color_found = false, dropped_any = false;
  uint32_t name_color = DEFAULT_NAME_COLOR;
  face_box_t dropped{};
  size_t first_new = 0;
  auto insert_model = [&]() {
    // Marks where the new items begin for fit_rows. Current items added later also stand beyond
    // this index, but their owner of -1 keeps them out of the fitting.
    first_new = out.items.size();
    for (uint64_t i = 0; i < side.layout.item_count; i++) {
      // Legends found by the nearest-key search are held back and appended after all current
      // items.
      if (side.searched[i]) continue;
      const int32_t owner = current_owner(M, map, side.key[i]);
      if (owner < 0 && owner != FACE_KEYBOARD_LABEL) continue;
      if (owner == FACE_KEYBOARD_LABEL && !M->face) continue;
      bool ok = false;
      const face_layout_item_t it = remapped(M, L, side, keyboard, map, i, owner, &ok);
      if (ok) out.add(it, owner, true);
    }
    add_letters(M, L, side, map, item_key, &out);
    inserted = true;
  };
  for (uint64_t i = 0; i < L->item_count; i++) {
    const face_layout_item_t& it = L->items[i];
    const int32_t key = item_key[i];
    const bool mapped = key >= 0 && key < L->key_count && map[size_t(key)] >= 0;
    // The item is dropped even if its model key brings no legend, so a mapped key never shows a
    // mix of both faces.
    if (mapped || (key == FACE_KEYBOARD_LABEL && M->face)) {
      if (!inserted) insert_model();
      continue;
    }
    bool clear = false;
    // Only items without a real key may be cleared for the name; legends of unmapped keys stay.
    if (name_area && (key < 0 || key == FACE_KEYBOARD_LABEL)) {
      if (place.below)
        clear = it.tag != FACE_TAG_FRAME && box_within(face_layout_item_box(&it),
                                                       face_px_rect_t{int32_t(place.band.x0), int32_t(place.band.y0),
                                                                      int32_t(place.band.x1 - place.band.x0),
                                                                      int32_t(place.band.y1 - place.band.y0)},
                                                       1);
      else
        clear = in_cleared[i] != 0;
    }
    if (clear) {
      if (!color_found && (it.kind == FACE_ITEM_TEXT || it.kind == FACE_ITEM_PATH)) name_color = it.fill, color_found = true;
      // The union of the cleared boxes is kept because add_name may put the name exactly there.
      const face_box_t b = face_layout_item_text_box(&it);
      dropped = dropped_any ? box_union(dropped, b) : b;
      dropped_any = true;
      continue;
    }
    out.add(it, -1, false);
  }
  // When no current item was replaced, the model's items go to the end of the list.
  if (!inserted) insert_model();
  for (uint64_t i = 0; i < side.layout.item_count; i++) {
    if (!side.searched[i]) continue;
    const int32_t owner = current_owner(M, map, side.key[i]);
    if (owner < 0) continue;
    bool ok = false;
    const face_layout_item_t it = remapped(M, L, side, keyboard, map, i, owner, &ok);
    if (ok) out.add(it, owner, true);
  }
  // Fitting must come after the held-back legends are added and before the name is placed, which
  // measures the fitted legends.
  if (M->row_shift) fit_rows(L, &out, first_new);
  add_name(M, L, place, out, dropped_any ? &dropped : nullptr, name_color, &out);
  return install(L, out);
}
