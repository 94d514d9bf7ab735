// Keyboard-mapping hints on a laid-out face: for each key that a PC key
// types, one or two plates with the PC key's name over the key, and the
// key's own legends dimmed.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/face_keys/face_item_geometry.h"
#include "render/face_keys/face_keys.h"
#include "render/render_alloc.h"
#include "render/text/text_measure.h"

namespace {

// The area to cover and the index of its entry in the hints. The paper button is stored in the
// same form as a key, so add_plates needs no case of its own for it.
struct mapped_t {
  face_px_rect_t rect;
  int32_t entry;
};

// Scales the alpha by 80/255, rounded to the nearest value, and keeps the colour bits; an alpha of
// 0 stays 0.
uint32_t dimmed(uint32_t argb) { return ((argb >> 24) * 80 + 127) / 255 << 24 | (argb & 0xFFFFFF); }

// The first entry with the code wins, and one with an empty first label does not block a later
// entry for the same code. The KEY_HINTS_MAX bound holds even when count is larger.
int32_t hint_for(const key_hints_t* hints, int32_t code) {
  for (int32_t i = 0; i < hints->count && i < KEY_HINTS_MAX; i++)
    if (hints->codes[i] == code && hints->labels[i][0][0]) return i;
  return -1;
}

// With an even number of heights this takes the upper of the middle two: 20 and 40 give 40. Keys
// without a height do not count, and 0 means that there were none.
double median_key_height(const face_layout_t* L) {
  std::vector<int32_t> heights;
  for (int32_t k = 0; k < L->key_count; k++)
    if (L->keys[k].h > 0) heights.push_back(L->keys[k].h);
  if (heights.empty()) return 0;
  std::sort(heights.begin(), heights.end());
  return heights[heights.size() / 2];
}

face_layout_item_t plain_item(int32_t kind) {
  face_layout_item_t item{};
  item.kind = kind;
  item.text_yscale = 1;
  item.tag = FACE_TAG_KEY_LEGEND;
  return item;
}

// The plates of one key, appended to items; the labels' texts are copied
// to *texts. False when a label cannot be measured.
bool add_plates(const key_hints_t* hints, const mapped_t& m, double d, std::vector<face_layout_item_t>* items,
                std::vector<const char*>* texts) {
  const double x = m.rect.x, y = m.rect.y, w = m.rect.w, h = m.rect.h;
  const char* labels[2] = {hints->labels[m.entry][0], hints->labels[m.entry][1]};
  const font_ref_t font{hints->font, size_t(hints->font_size)};
  int n = labels[1][0] ? 2 : 1;
  double A = 0, C = 0, J[2] = {0, 0}, total = 0;
  for (int attempt = 0; attempt < 2; attempt++) {
    // The smallest bound sets the text size. A key of 60 x 20 among keys of median height 40 gives
    // min(12.4, 14.4, 25.2) = 12.4, so its own height decides.
    A = std::min({0.62 * h, 0.36 * std::max(h, d), 0.42 * w});
    C = 0.3 * A;
    total = (n - 1) * C;
    for (int i = 0; i < n; i++) {
      const double advance = font_text_advance(font, labels[i], A);
      if (advance < 0) return false;
      // A plate is at least as wide as it is high (1.5 A); longer labels get a padding of C on
      // both sides.
      J[i] = std::max(1.5 * A, 2 * C + advance);
      total += J[i];
    }
    // Sizes and gap shrink by one factor, so the plates keep their proportions and fill 92% of the
    // key's width.
    if (total > 0.92 * w) {
      const double k = 0.92 * w / total;
      for (double& j : J) j *= k;
      C *= k;
      A *= k;
      total *= k;
    }
    // Two labels that had to shrink too far give way to the first one alone, measured again at
    // full size. On a 60 x 40 key with median 40, a total of 100 scales A from 14.4 to about 7.9,
    // below the limit of 9.6.
    if (n == 1 || A >= 0.24 * std::min(h, std::max(d, 1.0))) break;
    n = 1;
  }
  const double Hb = 1.5 * A, outline = std::max(0.07 * Hb, 1.0), drop = std::max(0.08 * Hb, 1.0);
  const double radius = 0.22 * Hb;
  double left = x + (w - total) / 2;
  const double top = y + h / 2 - Hb / 2;
  // Each label adds exactly three items with the text last; face_layout_key_hints relies on this
  // when it sets the text pointers.
  for (int i = 0; i < n; i++) {
    face_layout_item_t shadow = plain_item(FACE_ITEM_RECT);
    shadow.x = left, shadow.y = top + drop, shadow.w = J[i], shadow.h = Hb, shadow.radius = radius;
    shadow.fill = 0x70000000u;
    face_layout_item_t plate = shadow;
    plate.y = top;
    plate.fill = 0xFFFFFFFEu;
    plate.stroke = 0xFF101010u;
    plate.width = outline;
    face_layout_item_t text = plain_item(FACE_ITEM_TEXT);
    text.x = left + J[i] / 2, text.y = y + h / 2;
    text.text_size = A;
    text.align = 1;
    text.weight = 1;
    text.fill = 0xFF101010u;
    // The item points at the hints' font bytes without copying them, so they must outlive the
    // layout's items.
    text.own_font = hints->font;
    text.own_font_size = hints->font_size;
    // Only the pointer into the hints is kept here; the item's own text pointer is set once the
    // final block exists.
    texts->push_back(labels[i]);
    items->insert(items->end(), {shadow, plate, text});
    left += J[i] + C;
  }
  return true;
}

}  // namespace

// The layout changes only after every step that can fail has succeeded, so a false result leaves
// it as it was. Having nothing to map counts as success.
bool face_layout_key_hints(const key_hints_t* hints, face_layout_t* L) {
  if (!hints || !L) return false;
  std::vector<mapped_t> mapped;
  std::vector<bool> hinted(size_t(L->key_count), false);
  for (int32_t k = 0; k < L->key_count; k++) {
    if (L->keys[k].w <= 0 || L->keys[k].h <= 0) continue;
    const int32_t entry = hint_for(hints, L->key_codes[k]);
    if (entry < 0) continue;
    mapped.push_back({L->keys[k], entry});
    hinted[size_t(k)] = true;
  }
  // paperbutton_key is 1 + the key's index. When that key already has plates, the button's own
  // hint is left out so that the two do not overlap.
  const bool paper_key_hinted =
      L->paperbutton_key >= 1 && L->paperbutton_key <= L->key_count && hinted[size_t(L->paperbutton_key - 1)];
  if (L->paperbutton_present && L->paperbutton.w > 0 && L->paperbutton.h > 0 && !paper_key_hinted) {
    const int32_t entry = hint_for(hints, KEY_HINT_PAPER_CODE);
    if (entry >= 0) mapped.push_back({L->paperbutton, entry});
  }
  if (mapped.empty()) return true;
  const double d = median_key_height(L);

  // Dimming and adding plates work on this copy, which can be dropped on failure.
  std::vector<face_layout_item_t> items(L->items, L->items + L->item_count);
  const face_px_rect_t keyboard = face_layout_keyboard_box(L);
  for (face_layout_item_t& item : items) {
    if (item.tag == FACE_TAG_FRAME || item.tag == FACE_TAG_WORDMARK) continue;
    const bool legend = item.kind == FACE_ITEM_TEXT || (item.kind == FACE_ITEM_PATH && item.anchored) ||
                        item.tag == FACE_TAG_KEY_LEGEND;
    if (!legend) continue;
    const int32_t key = face_layout_item_key(L, keyboard, &item);
    if (key < 0 || key >= L->key_count || !hinted[size_t(key)]) continue;
    item.fill = dimmed(item.fill);
    item.fill2 = dimmed(item.fill2);
    if (item.stroke) item.stroke = dimmed(item.stroke);
  }
  std::vector<const char*> texts;
  for (const mapped_t& m : mapped)
    if (!add_plates(hints, m, d, &items, &texts)) return false;

  // The labels' texts live after the items in the same block, which the
  // layout frees as one.
  size_t text_bytes = 0;
  for (const char* t : texts) text_bytes += strlen(t) + 1;
  const size_t item_bytes = items.size() * sizeof(face_layout_item_t);
  char* block = static_cast<char*>(render_alloc(item_bytes + text_bytes, 1));
  if (!block) return false;
  face_layout_item_t* out = reinterpret_cast<face_layout_item_t*>(block);
  memcpy(out, items.data(), item_bytes);
  char* text = block + item_bytes;
  size_t t = 0;
  // The plates are the last 3 items per text. With 7 items and 2 texts the loop visits indices 1
  // and 4 and sets the texts of items 3 and 6.
  for (face_layout_item_t* item = out + (items.size() - 3 * texts.size()); item < out + items.size(); item += 3) {
    const size_t n = strlen(texts[t]) + 1;
    memcpy(text, texts[t++], n);
    item[2].text = text;
    text += n;
  }
  free(L->items);
  L->items = out;
  L->item_count = items.size();
  return true;
}
