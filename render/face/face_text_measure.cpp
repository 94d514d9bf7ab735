// The ink of face texts: the boxes of text items (face_measure_text) and of
// annunciator labels (face_text_bounds, face_text_overhang_bounds), found by
// drawing them white on black.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "render/face/face_draw.h"
#include "render/raster/glyph_draw.h"
#include "render/text/text_measure.h"
#include "render/text/utf8.h"

namespace {

// Limits the temporary bitmap to 16 million pixels, 64 MB at four bytes each. Past it measure_one
// keeps the plain glyph box, while label_ink fails.
constexpr int64_t kMaxMeasurePixels = 16000000;

// The box of the pixels whose channel (shift) is at least `least`, as
// [x0, x1) x [y0, y1); false when there are none.
bool lit_box(const std::vector<uint32_t>& pixels, int32_t w, int32_t h, int shift, uint32_t least, int32_t* x0,
             int32_t* y0, int32_t* x1, int32_t* y1) {
  *x0 = w, *y0 = h, *x1 = 0, *y1 = 0;
  // The box starts inside out, x0 = w and x1 = 0, so the first lit pixel sets all four edges. A
  // single one at (3, 5) gives 3, 5, 4, 6.
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++)
      if (((pixels[size_t(y) * w + x] >> shift) & 0xFF) >= least) {
        *x0 = std::min(*x0, x), *y0 = std::min(*y0, y), *x1 = std::max(*x1, x + 1), *y1 = std::max(*y1, y + 1);
      }
  return *x0 < *x1;
}

text_item_t text_item_of(const face_layout_item_t* it) {
  text_item_t item;
  item.text = it->text != nullptr ? it->text : "";
  item.x = it->x;
  item.y = it->y;
  item.size = it->text_size;
  item.y_scale = it->text_yscale;
  item.align = text_align_t(it->align);
  item.baseline = it->baseline != 0;
  return item;
}

// The union of the glyph boxes of one text (U+2277 by its advance from the
// cap height to the baseline); false when there is no box.
bool glyph_union(const font_info_t* font, const face_layout_item_t* it, face_text_box_t* box) {
  const double f = it->text_size / font->units_per_em;
  const double fy = it->text_yscale != 0 ? f * it->text_yscale : f;
  const char* text = it->text != nullptr ? it->text : "";
  const double factor = it->align == 1 ? 0.5 : it->align == 2 ? 1.0 : 0.0;
  // The share of the advance that lies left of x: a centred text 60 wide at x 100 starts at 70.
  // Left-aligned text needs no measuring.
  const double x = it->x - (factor != 0 ? text_advance_kerned(font, f, text) * factor : 0);
  // Without the baseline flag y is the middle of the cap height, and y grows downwards: with
  // capitals 28 high, y 50 puts the baseline at 64.
  const double baseline = it->y + (it->baseline ? 0 : font->cap_height * fy / 2);
  bool any = false;
  // The first box that is not empty replaces *box, so whatever the caller had there cannot widen
  // the union.
  auto grow = [&](double x0, double y0, double x1, double y1) {
    if (x1 <= x0 || y1 <= y0) return;
    if (!any) *box = {x0, y0, x1, y1};
    box->x0 = std::min(box->x0, x0), box->y0 = std::min(box->y0, y0);
    box->x1 = std::max(box->x1, x1), box->y1 = std::max(box->y1, y1);
    any = true;
  };
  text_walk(font, f, text, x, [&](uint32_t cp, int glyph, double pen, double advance) {
    if (cp == text_greater_less) {
      grow(pen, baseline - font->cap_height * fy, pen + advance, baseline);
      return;
    }
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Font units count upwards and the picture downwards, so the glyph's top y1 gives the smaller
    // y. A glyph without a box, such as a space, adds nothing.
    if (stbtt_GetGlyphBox(&font->tt, glyph, &x0, &y0, &x1, &y1))
      grow(pen + x0 * f, baseline - y1 * fy, pen + x1 * f, baseline - y0 * fy);
  });
  return any;
}

// One text drawn at four times its size over its first box grown by a
// margin; the box of the pixels at least half lit, in quarter pixels.
bool measure_one(const font_info_t* font, const face_layout_item_t* it, face_text_box_t* box) {
  // An empty text or one of spaces alone has no ink; that is a result, not a failure, and gives a
  // box without size at the item's point.
  if (!glyph_union(font, it, box)) {
    *box = {it->x, it->y, it->x, it->y};
    return true;
  }
  const double margin = 0.25 * it->text_size + 2;
  const double ax = box->x0 - margin, ay = box->y0 - margin;
  const double w4 = std::ceil((box->x1 - box->x0 + 2 * margin) * 4),
               h4 = std::ceil((box->y1 - box->y0 + 2 * margin) * 4);
  // Tested on doubles before the conversion, since a value outside int32_t makes the cast
  // undefined. The negated form also catches NaN. *box then stays the union of the glyph boxes.
  if (!(w4 * h4 <= double(kMaxMeasurePixels))) return true;
  const int32_t w = int32_t(w4), h = int32_t(h4);
  try {
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0xFF000000u);
    raster_target_t rt = raster_target_whole(pixels.data(), w, h);
    text_item_t item = text_item_of(it);
    item.x = (it->x - ax) * 4, item.y = (it->y - ay) * 4, item.size = it->text_size * 4;
    if (!text_draw(&rt, font, &item, 0xFFFFFFFFu)) return false;
    int32_t x0, y0, x1, y1;
    // Half of 255 counts as ink, so faint edge pixels do not widen the box. Pixel 10 is 2.5 units
    // from ax. If nothing is that bright, the glyph boxes stand.
    if (lit_box(pixels, w, h, 16, 128, &x0, &y0, &x1, &y1))
      *box = {ax + x0 / 4.0, ay + y0 / 4.0, ax + x1 / 4.0, ay + y1 / 4.0};
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

// The result points into own or fonts, and the next item with another own font overwrites the one
// in own. Null means that the own font did not pass its check.
const font_info_t* face_item_font(const face_fonts_t* fonts, const face_layout_item_t* it, face_own_font_t* own) {
  if (it->own_font != nullptr) {
    // The cache compares the address and the size, not the bytes. A failed check is kept as well,
    // so a bad font is not parsed again for the next item.
    if (own->data != it->own_font || own->size != it->own_font_size) {
      own->data = it->own_font, own->size = it->own_font_size;
      own->ok = font_validate_and_init(&own->info, it->own_font, size_t(it->own_font_size));
    }
    return own->ok ? &own->info : nullptr;
  }
  int32_t slot = it->weight >= 0 && it->weight < FACE_FONT_SLOTS ? it->weight : 0;
  return &fonts->slot[slot];
}

raster_target_t face_raster_target(const face_paint_t* paint) {
  const face_target_t* t = paint->target;
  raster_target_t rt;
  rt.pixels = t->pixels;
  rt.stride = t->stride;
  rt.origin_x = paint->origin_x;
  rt.origin_y = paint->origin_y;
  rt.clip_w = t->width;
  rt.clip_h = t->height;
  rt.covered = paint->covered;
  return rt;
}

bool face_draw_text(const font_info_t* font, const face_paint_t* paint, const face_layout_item_t* it, uint32_t color) {
  raster_target_t rt = face_raster_target(paint);
  text_item_t item = text_item_of(it);
  return text_draw(&rt, font, &item, color);
}

bool face_measure_text(const face_t* face, const face_layout_item_t* items, int64_t count, face_text_box_t* boxes) {
  if (face == nullptr || (count > 0 && (items == nullptr || boxes == nullptr))) return false;
  std::vector<face_fonts_t> fonts(1);
  if (!face_fonts_open(face, fonts.data())) return false;
  std::vector<face_own_font_t> own(1);
  for (int64_t i = 0; i < count; i++) {
    // Set before anything can fail: other kinds of item keep this point, and after a failure the
    // boxes up to the failing item hold values while the later ones are untouched.
    boxes[i] = {items[i].x, items[i].y, items[i].x, items[i].y};
    if (items[i].kind != FACE_ITEM_TEXT) continue;
    const font_info_t* font = face_item_font(fonts.data(), &items[i], own.data());
    if (font == nullptr || !measure_one(font, &items[i], &boxes[i])) return false;
  }
  return true;
}

namespace {

// Weights 1 to 3 name a slot directly; with another value the bold flag chooses between 1 and 0.
int32_t annunciator_slot(const face_layout_t* layout, int32_t index) {
  int32_t w = layout->ann_weight[index];
  if (w >= 1 && w <= 3) return w;
  return layout->ann_bold[index] ? 1 : 0;
}

// The label of annunciator `index` drawn over `area` (display coordinates)
// and the box of its ink in picture coordinates (all zero without ink).
bool label_ink(const face_fonts_t* fonts, const face_layout_t* L, int32_t index, const face_px_rect_t& area,
               face_px_rect_t* box) {
  *box = {0, 0, 0, 0};
  if (area.w <= 0 || area.h <= 0) return true;
  if (int64_t(area.w) * area.h > kMaxMeasurePixels) return false;
  try {
    std::vector<uint32_t> pixels(size_t(area.w) * size_t(area.h), 0xFF000000u);
    face_target_t target{pixels.data(), area.x, area.y, area.w, area.w, area.h, nullptr};
    face_paint_t paint{&target, double(area.x), double(area.y), nullptr};
    face_layout_item_t item = face_annunciator_item(L, index);
    if (!face_draw_text(&fonts->slot[annunciator_slot(L, index)], &paint, &item, item.fill)) return false;
    int32_t x0, y0, x1, y1;
    // Here any trace of ink counts, not only half-lit pixels as in measure_one. With the display
    // at 20, area.x 5 and x0 3, the box starts at picture column 28.
    if (lit_box(pixels, area.w, area.h, 0, 1, &x0, &y0, &x1, &y1))
      *box = {L->display.x + area.x + x0, L->display.y + area.y + y0, x1 - x0, y1 - y0};
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

face_layout_item_t face_annunciator_item(const face_layout_t* L, int32_t index) {
  const face_px_rect_t& r = L->ann_rect[index];
  face_layout_item_t item{};
  item.kind = FACE_ITEM_TEXT;
  // Halves are kept: a rectangle at 5 with width 15 centres its text on 12.5. baseline stays 0, so
  // y is the middle of the capitals.
  item.x = r.x + r.w / 2.0;
  item.y = r.y + r.h / 2.0;
  item.text_size = L->ann_text_size[index];
  item.text_yscale = L->ann_yscale[index];
  item.align = 1;
  item.weight = annunciator_slot(L, index);
  item.text = L->ann_text[index];
  item.fill = 0xFFFFFFFFu;
  return item;
}

bool face_annunciator_ink(const face_t* face, const face_layout_t* L, bool overhang, face_px_rect_t* boxes) {
  if (face == nullptr || L == nullptr || boxes == nullptr) return false;
  std::vector<face_fonts_t> fonts(1);
  if (!face_fonts_open(face, fonts.data())) return false;
  for (int32_t i = 0; i < L->ann_count; i++) {
    const face_px_rect_t& r = L->ann_rect[i];
    // A 16 by 8 rectangle at (20, 10) is searched over 48 by 24 from (4, 2), which may lie partly
    // outside the display.
    const face_px_rect_t area = overhang ? face_px_rect_t{r.x - r.w, r.y - r.h, 3 * r.w, 3 * r.h}
                                         : face_px_rect_t{0, 0, L->display.w, L->display.h};
    if (!label_ink(fonts.data(), L, i, area, &boxes[i])) return false;
  }
  return true;
}

namespace {

// One label alone through face_annunciator_ink.
bool label_bounds(const face_t* face, const face_layout_t* L, int32_t index, bool overhang, face_px_rect_t* box) {
  if (L == nullptr || box == nullptr || index < 0 || index >= L->ann_count) return false;
  face_px_rect_t boxes[FACE_MAX_ANNUNCIATORS];
  // The copy is shallow: it shares the layout's pointers and must not be released.
  face_layout_t one = *L;
  // Only this label: move it first and count one.
  one.ann_count = 1;
  // These are the fields that face_annunciator_item and annunciator_slot read; one more read there
  // needs one more copied here.
  one.ann_rect[0] = L->ann_rect[index], one.ann_text[0] = L->ann_text[index];
  one.ann_text_size[0] = L->ann_text_size[index], one.ann_yscale[0] = L->ann_yscale[index];
  one.ann_weight[0] = L->ann_weight[index], one.ann_bold[0] = L->ann_bold[index];
  if (!face_annunciator_ink(face, &one, overhang, boxes)) return false;
  *box = boxes[0];
  return true;
}

}  // namespace

// Looks over the display only, so ink beyond its edges is not counted.
bool face_text_bounds(const face_t* face, const face_layout_t* L, int32_t index, face_px_rect_t* box) {
  return label_bounds(face, L, index, false, box);
}

bool face_text_overhang_bounds(const face_t* face, const face_layout_t* L, int32_t index, face_px_rect_t* box) {
  return label_bounds(face, L, index, true, box);
}
