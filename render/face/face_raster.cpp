// Item selection, the item pass and the picture entry points.
#include "render/face/face_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/face/face_draw.h"
#include "render/raster/glyph_draw.h"
#include "render/raster/line_draw.h"
#include "render/render_rect.h"

face_state_t face_default_state(const face_layout_t* layout) {
  face_state_t s{};
  for (int i = 0; i < FACE_MAX_SWITCHES; i++) s.switch_position[i] = layout->default_by_number[i];
  return s;
}

bool face_item_applies(const face_layout_item_t* it, const face_state_t* st) {
  if (it->switch_cond != 0) {
    int32_t sw = it->switch_cond - 1;
    if (sw < 0 || sw >= FACE_MAX_SWITCHES || st->switch_position[sw] != it->switch_pos) return false;
  }
  if (it->tag == FACE_TAG_OVERLAY_DOWN) return false;  // no overlay legends on this face
  if (it->when_key) {
    bool pressed = st->has_pressed && st->pressed_code == it->key_code;
    if (pressed != (it->key_state == 1)) return false;
  }
  return true;
}

namespace {

bool draw_text(const face_fonts_t* fonts, const face_paint_t* paint, const face_layout_item_t* it) {
  const face_target_t* t = paint->target;
  raster_target_t rt;
  rt.pixels = t->pixels;
  rt.stride = t->stride;
  rt.origin_x = paint->origin_x;
  rt.origin_y = paint->origin_y;
  rt.clip_w = t->width;
  rt.clip_h = t->height;
  text_item_t item;
  item.text = it->text != nullptr ? it->text : "";
  item.x = it->x;
  item.y = it->y;
  item.size = it->text_size;
  item.y_scale = it->text_yscale;
  item.align = text_align_t(it->align);
  item.baseline = it->baseline != 0;
  int32_t slot = it->weight >= 0 && it->weight < FACE_FONT_SLOTS ? it->weight : 0;
  return text_draw(&rt, &fonts->slot[slot], &item, it->fill);
}

void draw_line(const face_paint_t* paint, const face_layout_item_t* it) {
  const face_target_t* t = paint->target;
  raster_target_t rt;
  rt.pixels = t->pixels;
  rt.stride = t->stride;
  rt.origin_x = paint->origin_x;
  rt.origin_y = paint->origin_y;
  rt.clip_w = t->width;
  rt.clip_h = t->height;
  raster_line_t line;
  line.x = it->x, line.y = it->y, line.dx = it->w, line.dy = it->h, line.width = it->width, line.color = it->fill;
  line_draw(&rt, &line);
}

}  // namespace

bool face_render_items(const face_fonts_t* fonts, const face_t* face, const face_layout_t* layout,
                       const face_state_t* state, const face_target_t* target, double dx, double dy) {
  (void)face;
  face_paint_t paint{target, target->origin_x + dx, target->origin_y + dy};
  for (uint64_t i = 0; i < layout->item_count; i++) {
    if (target->cancel != nullptr && *target->cancel != 0) return false;
    const face_layout_item_t* it = &layout->items[i];
    if (!face_item_applies(it, state)) continue;
    switch (it->kind) {
      case FACE_ITEM_RECT:
      case FACE_ITEM_ELLIPSE: face_draw_shape(&paint, it, nullptr); break;
      case FACE_ITEM_LINE: draw_line(&paint, it); break;
      case FACE_ITEM_PATH:
        if (!face_draw_path(&paint, it)) return false;
        break;
      case FACE_ITEM_TEXT:
        if (!draw_text(fonts, &paint, it)) return false;
        break;
      default: break;
    }
  }
  return true;
}

bool face_render_region(const face_fonts_t* fonts, const face_t* face, const face_layout_t* layout,
                        const face_state_t* state, const face_target_t* target) {
  uint32_t bg = layout->background | 0xFF000000u;
  for (int32_t row = 0; row < target->height; row++)
    std::fill_n(target->pixels + int64_t(row) * target->stride, target->width, bg);
  return face_render_items(fonts, face, layout, state, target, 0, 0);
}

namespace {

// Opens the fonts and draws the region of the picture at (x, y, w, h).
bool render_rect(const face_t* face, const face_layout_t* layout, const face_state_t* state, int32_t x, int32_t y,
                 int32_t w, int32_t h, uint32_t* pixels) {
  if (face == nullptr || layout == nullptr || pixels == nullptr || w <= 0 || h <= 0) return false;
  std::vector<face_fonts_t> fonts(1);
  if (!face_fonts_open(face, fonts.data())) return false;
  face_target_t target{pixels, x, y, w, w, h, nullptr};
  return face_render_region(fonts.data(), face, layout, state, &target);
}

}  // namespace

bool face_render_image(const face_t* face, const face_layout_t* layout, uint32_t* pixels) {
  if (layout == nullptr) return false;
  face_state_t state = face_default_state(layout);
  return render_rect(face, layout, &state, 0, 0, layout->width, layout->height, pixels);
}

bool face_render_pressed_key(const face_t* face, const face_layout_t* layout, int32_t key, const render_rect_t* rect,
                             uint32_t* pixels) {
  if (layout == nullptr || rect == nullptr || key < 0 || key >= layout->key_count) return false;
  face_state_t state = face_default_state(layout);
  state.has_pressed = true;
  state.pressed_code = layout->key_codes[key];
  return render_rect(face, layout, &state, rect->x, rect->y, rect->w, rect->h, pixels);
}

bool face_render_switch(const face_t* face, const face_layout_t* layout, int32_t row, int32_t position,
                        uint32_t* pixels) {
  if (layout == nullptr || row < 0 || row >= layout->switch_count || position < 0 ||
      position >= layout->switch_positions[row])
    return false;
  face_state_t state = face_default_state(layout);
  int32_t number = layout->switch_number[row];
  if (number >= 0 && number < FACE_MAX_SWITCHES) state.switch_position[number] = position;
  const face_px_rect_t& a = layout->switch_area[row];
  return render_rect(face, layout, &state, a.x, a.y, a.w, a.h, pixels);
}

namespace {

int32_t annunciator_slot(const face_layout_t* layout, int32_t index) {
  int32_t w = layout->ann_weight[index];
  if (w >= 1 && w <= 3) return w;
  return layout->ann_bold[index] ? 1 : 0;
}

// The labels drawn white on black over a buffer of the display's size.
bool annunciator_labels(const face_t* face, const face_layout_t* layout, int32_t only, std::vector<uint32_t>* out) {
  const face_px_rect_t& d = layout->display;
  if (face == nullptr || d.w <= 0 || d.h <= 0) return false;
  std::vector<face_fonts_t> fonts(1);
  if (!face_fonts_open(face, fonts.data())) return false;
  out->assign(size_t(d.w) * size_t(d.h), 0xFF000000u);
  face_target_t target{out->data(), 0, 0, d.w, d.w, d.h, nullptr};
  face_paint_t paint{&target, 0, 0};
  for (int32_t i = 0; i < layout->ann_count; i++) {
    if (only >= 0 && i != only) continue;
    const face_px_rect_t& r = layout->ann_rect[i];
    face_layout_item_t item{};
    item.kind = FACE_ITEM_TEXT;
    item.x = r.x + r.w / 2.0;
    item.y = r.y + r.h / 2.0;
    item.text_size = layout->ann_text_size[i];
    item.text_yscale = layout->ann_yscale[i];
    item.align = 1;
    item.weight = annunciator_slot(layout, i);
    item.text = layout->ann_text[i];
    item.fill = 0xFFFFFFFFu;
    if (!draw_text(fonts.data(), &paint, &item)) return false;
  }
  return true;
}

}  // namespace

bool face_annunciator_mask(const face_t* face, const face_layout_t* layout, int32_t index, uint32_t* pixels) {
  if (layout == nullptr || pixels == nullptr || index < 0 || index >= layout->ann_count) return false;
  const face_px_rect_t& r = layout->ann_rect[index];
  if (r.w <= 0 || r.h <= 0) return false;
  std::vector<uint32_t> labels;
  if (!annunciator_labels(face, layout, index, &labels)) return false;
  const face_px_rect_t& d = layout->display;
  for (int32_t y = 0; y < r.h; y++)
    for (int32_t x = 0; x < r.w; x++) {
      int32_t sx = r.x + x, sy = r.y + y;
      uint32_t c = sx >= 0 && sy >= 0 && sx < d.w && sy < d.h ? labels[size_t(sy) * d.w + sx] & 0xFF : 0;
      pixels[size_t(y) * r.w + x] = c << 24;
    }
  return true;
}

bool face_render_text_alpha(const face_t* face, const face_layout_t* layout, uint32_t* pixels) {
  if (layout == nullptr || pixels == nullptr) return false;
  const face_px_rect_t& d = layout->display;
  std::fill_n(pixels, size_t(std::max(d.w, 0)) * size_t(std::max(d.h, 0)), 0u);
  for (int32_t i = 0; i < layout->ann_count; i++) {
    std::vector<uint32_t> labels;
    if (!annunciator_labels(face, layout, i, &labels)) return false;
    const face_px_rect_t& r = layout->ann_rect[i];
    for (int32_t y = std::max(r.y, 0); y < std::min(r.y + r.h, d.h); y++)
      for (int32_t x = std::max(r.x, 0); x < std::min(r.x + r.w, d.w); x++) {
        uint32_t c = labels[size_t(y) * d.w + x] & 0xFF;
        uint32_t* p = &pixels[size_t(y) * d.w + x];
        if (c > (*p >> 24)) *p = c << 24;
      }
  }
  return true;
}
