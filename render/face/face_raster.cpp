// Item selection, the item pass and the picture entry points.
#include "render/face/face_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "render/face/face_draw.h"
#include "render/raster/glyph_draw.h"
#include "render/raster/line_draw.h"
#include "render/render_rect.h"

// Draws laid-out face items into ARGB pictures for a given state of switches, pressed key and
// overlay. The entry points take the default state, change at most one thing in it and go through
// render_rect to face_render_region, which lays the background and cuts a compact face into tiles.
// For each tile the item pass first walks the items backwards to learn which pixels later opaque
// items will cover, then paints forwards and skips those. The annunciator functions bypass that
// pass: they draw a label on black and read its coverage back as alpha. A false return can leave
// the pixel buffer partly written.
face_state_t face_default_state(const face_layout_t* layout) {
  face_state_t s{};
  for (int i = 0; i < FACE_MAX_SWITCHES; i++) s.switch_position[i] = layout->default_by_number[i];
  s.overlay_applied = layout->overlay_applied != 0;
  return s;
}

bool face_item_applies(const face_layout_item_t* it, const face_state_t* st) {
  // switch_cond is one-based and 0 means no condition: 3 tests switch_position[2]. A number beyond
  // the table hides the item rather than reading past the array.
  if (it->switch_cond != 0) {
    int32_t sw = it->switch_cond - 1;
    if (sw < 0 || sw >= FACE_MAX_SWITCHES || st->switch_position[sw] != it->switch_pos) return false;
  }
  if (it->tag == FACE_TAG_OVERLAY_UP && st->overlay_applied) return false;
  if (it->tag == FACE_TAG_OVERLAY_DOWN && !st->overlay_applied) return false;
  if (it->when_key) {
    // has_pressed is tested first, so a leftover pressed_code of 0 cannot match a key whose code
    // is 0. Items with key_state 1 show only while their key is pressed, those with another
    // key_state only while it is not.
    bool pressed = st->has_pressed && st->pressed_code == it->key_code;
    if (pressed != (it->key_state == 1)) return false;
  }
  return true;
}

namespace {

void draw_line(const face_paint_t* paint, const face_layout_item_t* it) {
  raster_target_t rt = face_raster_target(paint);
  raster_line_t line;
  line.x = it->x, line.y = it->y, line.dx = it->w, line.dy = it->h, line.width = it->width, line.color = it->fill;
  line_draw(&rt, &line);
}

bool span_empty(const raster_span_t& s) { return s.x0 >= s.x1; }

// The covered spans of the occlusion pass. Walking the items from last to
// first, each row keeps a stack of the spans it took on, marked with the
// item that added them; the drawing pass pops an item's entries when it
// reaches that item, so each item sees the spans of the items after it.
struct cover_entry_t {
  uint64_t item;
  // The row's whole merged span after this item was added, not the item's own part, so popping the
  // entry brings back the earlier span exactly.
  raster_span_t span;
};
// Past this many entries the pass stops adding (earlier items then skip less).
constexpr size_t kMaxCoverEntries = size_t(4) << 20;

// cover_build fills this completely before the first enter, and enter must then be called in
// rising item order, because the lowest item index lies on top of each stack.
struct cover_t {
  std::vector<std::vector<cover_entry_t>> rows;
  std::vector<int32_t> first_row, end_row;  // per item, the rows it added to
  std::vector<raster_span_t> visible;       // per row, what the current item skips
  size_t entries = 0;

  // With [10, 20) on top, adding [18, 30) pushes [10, 30), while adding [12, 15) changes nothing
  // and pushes nothing.
  void add(uint64_t item, int32_t row, raster_span_t span) {
    std::vector<cover_entry_t>& stack = rows[size_t(row)];
    raster_span_t now = stack.empty() ? raster_span_t{0, 0} : stack.back().span;
    raster_span_t merged = span_merge(now, span);
    if (merged.x0 == now.x0 && merged.x1 == now.x1) return;
    stack.push_back({item, merged});
    entries++;
    // An untouched item has the empty range [0, 0). Without this reset the minimum below would
    // stay at 0 and enter would walk rows the item never reached.
    if (first_row[item] >= end_row[item]) first_row[item] = row;
    first_row[item] = std::min(first_row[item], row);
    end_row[item] = std::max(end_row[item], row + 1);
  }
  // Before drawing item: its own spans only served the items before it.
  void enter(uint64_t item) {
    for (int32_t row = first_row[item]; row < end_row[item]; row++) {
      // The range may include rows where the item pushed nothing, so the entry's item number
      // decides whether it is popped.
      std::vector<cover_entry_t>& stack = rows[size_t(row)];
      while (!stack.empty() && stack.back().item == item) stack.pop_back();
      // Only these rows need refreshing: elsewhere the top of the stack has not changed since
      // visible was last set.
      visible[size_t(row)] = stack.empty() ? raster_span_t{0, 0} : stack.back().span;
    }
  }
};

bool item_opaque(const face_layout_item_t* it) {
  if (it->kind != FACE_ITEM_RECT && it->kind != FACE_ITEM_ELLIPSE && it->kind != FACE_ITEM_PATH) return false;
  // Both gradient ends need alpha 255, since a single translucent end would let the items beneath
  // show through part of the shape.
  return (it->fill >> 24) == 255 && (!it->gradient || (it->fill2 >> 24) == 255);
}

// The longest run of full coverage in each row of a path's mask.
void add_path_spans(cover_t* cover, uint64_t item, const face_path_mask_t& m) {
  for (int32_t row = 0; row < m.h; row++) {
    const uint8_t* line = m.coverage.data() + size_t(row) * m.w;
    raster_span_t best{0, 0};
    for (int32_t col = 0; col < m.w;) {
      if (line[col] != 255) {
        col++;
        continue;
      }
      int32_t end = col;
      while (end < m.w && line[end] == 255) end++;
      // A row can hold only one span, so the longest run wins, and the leftmost among equals.
      // Adding m.x turns mask columns into target columns.
      if (end - col > best.x1 - best.x0) best = {col + m.x, end + m.x};
      col = end;
    }
    if (!span_empty(best)) cover->add(item, row + m.y, best);
  }
}

// The occlusion pass; false when memory runs out.
bool cover_build(const face_layout_t* layout, const face_state_t* state, const face_paint_t* paint, cover_t* cover) {
  const int32_t height = paint->target->height;
  try {
    cover->rows.resize(size_t(height));
    cover->visible.assign(size_t(height), raster_span_t{0, 0});
    cover->first_row.assign(layout->item_count, 0);
    cover->end_row.assign(layout->item_count, 0);
    std::vector<raster_span_t> spans;
    // The test comes before the decrement, so the unsigned index ends cleanly at 0 and an empty
    // layout never enters the loop.
    for (uint64_t i = layout->item_count; i-- > 0 && cover->entries < kMaxCoverEntries;) {
      const face_layout_item_t* it = &layout->items[i];
      // The state test must be the same as in the drawing pass: a hidden item counted here would
      // leave holes where nothing is painted.
      if (!item_opaque(it) || !face_item_applies(it, state)) continue;
      if (it->kind == FACE_ITEM_PATH) {
        face_path_mask_t m;
        if (!face_path_mask(paint, it, &m)) return false;
        add_path_spans(cover, i, m);
        continue;
      }
      int32_t x0, y0, x1, y1;
      if (!target_clip_box(paint, it, &x0, &y0, &x1, &y1)) continue;
      // The spans are indexed from y0, the first row of the clipped box, and not from the top of
      // the target.
      spans.resize(size_t(y1 - y0));
      face_shape_inner_spans(paint, it, y0, y1, spans.data());
      for (int32_t row = y0; row < y1; row++)
        if (!span_empty(spans[size_t(row - y0)])) cover->add(i, row, spans[size_t(row - y0)]);
    }
    // Items drawn before the first opaque one read these values, as enter changes only the rows of
    // its own item.
    for (int32_t row = 0; row < height; row++)
      if (!cover->rows[size_t(row)].empty()) cover->visible[size_t(row)] = cover->rows[size_t(row)].back().span;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// One side of the split on an axis: picture columns (or rows) [lo, hi) drawn
// with the items moved by `shift`.
struct tile_axis_t {
  int32_t lo, hi;
  double shift;
};

// The range [lo, hi) cut at the split when the offset is not 0.
int32_t cut_axis(int32_t lo, int32_t hi, int32_t split, double offset, tile_axis_t* out) {
  if (lo >= hi) return 0;
  if (offset == 0 || split >= hi) {
    out[0] = {lo, hi, 0};
    return 1;
  }
  if (split <= lo) {
    out[0] = {lo, hi, offset};
    return 1;
  }
  out[0] = {lo, split, 0};
  out[1] = {split, hi, offset};
  return 2;
}

}  // namespace

// The result never claims a column that neither span covers. [0, 10) and [10, 20) touch and give
// [0, 20), but [0, 10) and [12, 20) leave a gap, so the longer one, [0, 10), is kept; on a tie row
// stays.
raster_span_t span_merge(raster_span_t row, raster_span_t add) {
  if (span_empty(add)) return row;
  if (span_empty(row)) return add;
  if (add.x0 <= row.x1 && row.x0 <= add.x1) return {std::min(row.x0, add.x0), std::max(row.x1, add.x1)};
  return add.x1 - add.x0 > row.x1 - row.x0 ? add : row;
}

bool face_render_items(const face_fonts_t* fonts, const face_t* face, const face_layout_t* layout,
                       const face_state_t* state, const face_target_t* target, double dx, double dy) {
  (void)face;
  if (target->width <= 0 || target->height <= 0) return true;
  // Adding dx to the origin moves the items left by dx. The covered pointer stays null until the
  // occlusion pass has finished, which needs only the geometry.
  face_paint_t paint{target, target->origin_x + dx, target->origin_y + dy, nullptr};
  cover_t cover;
  if (!cover_build(layout, state, &paint, &cover)) return false;
  // enter rewrites visible in place and never resizes it, so this pointer stays valid for the
  // whole loop.
  paint.covered = cover.visible.data();
  face_own_font_t own;
  for (uint64_t i = 0; i < layout->item_count; i++) {
    // Read again before each item, so a cancel takes effect between items and not in the middle of
    // one.
    if (target->cancel != nullptr && *target->cancel != 0) return false;
    const face_layout_item_t* it = &layout->items[i];
    // Skipping enter is harmless here, because an item that does not apply added no spans either.
    if (!face_item_applies(it, state)) continue;
    cover.enter(i);
    switch (it->kind) {
      case FACE_ITEM_RECT:
      case FACE_ITEM_ELLIPSE:
        if (!face_draw_shape(&paint, it, nullptr)) return false;
        break;
      case FACE_ITEM_LINE: draw_line(&paint, it); break;
      case FACE_ITEM_PATH:
        if (!face_draw_path(&paint, it)) return false;
        break;
      case FACE_ITEM_TEXT: {
        const font_info_t* font = face_item_font(fonts, it, &own);
        if (font == nullptr || !face_draw_text(font, &paint, it, it->fill)) return false;
        break;
      }
      // An unknown kind draws nothing and does not fail the picture.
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
  if (!layout->compact_on) return face_render_items(fonts, face, layout, state, target, 0, 0);
  // A compact face: only its crop is drawn, cut at the collapse lines; the
  // parts beyond them show the items moved by the collapsed lengths.
  const face_px_rect_t& region = layout->crop;
  tile_axis_t columns[2], rows[2];
  // The crop is first limited to the target. If they do not meet, the count is 0, no tile is drawn
  // and the background alone remains.
  int32_t nc =
      cut_axis(std::max(region.x, target->origin_x), std::min(region.x + region.w, target->origin_x + target->width),
               layout->collapse_x_start, layout->collapse_x_length, columns);
  int32_t nr =
      cut_axis(std::max(region.y, target->origin_y), std::min(region.y + region.h, target->origin_y + target->height),
               layout->collapse_y_start, layout->collapse_y_length, rows);
  for (int32_t r = 0; r < nr; r++)
    for (int32_t c = 0; c < nc; c++) {
      // The copy keeps the stride of the whole picture and the cancel byte; only the start, origin
      // and size change. With target origin 100 and a piece starting at column 140, the tile
      // begins 40 pixels into the row.
      face_target_t tile = *target;
      tile.pixels =
          target->pixels + int64_t(rows[r].lo - target->origin_y) * target->stride + (columns[c].lo - target->origin_x);
      tile.origin_x = columns[c].lo, tile.origin_y = rows[r].lo;
      tile.width = columns[c].hi - columns[c].lo, tile.height = rows[r].hi - rows[r].lo;
      if (!face_render_items(fonts, face, layout, state, &tile, columns[c].shift, rows[r].shift)) return false;
    }
  return true;
}

namespace {

// Opens the fonts and draws the region of the picture at (x, y, w, h).
bool render_rect(const face_t* face, const face_layout_t* layout, const face_state_t* state, int32_t x, int32_t y,
                 int32_t w, int32_t h, uint32_t* pixels) {
  if (face == nullptr || layout == nullptr || pixels == nullptr || w <= 0 || h <= 0) return false;
  std::vector<face_fonts_t> fonts(1);
  if (!face_fonts_open(face, fonts.data())) return false;
  // The stride equals w, so the caller's buffer must hold w * h pixels without padding between
  // rows.
  face_target_t target{pixels, x, y, w, w, h, nullptr};
  return face_render_region(fonts.data(), face, layout, state, &target);
}

}  // namespace

bool face_render_image(const face_t* face, const face_layout_t* layout, uint32_t* pixels) {
  // Checked here as well as in render_rect, because face_default_state reads the layout first.
  if (layout == nullptr) return false;
  face_state_t state = face_default_state(layout);
  return render_rect(face, layout, &state, 0, 0, layout->width, layout->height, pixels);
}

bool face_render_pressed_key(const face_t* face, const face_layout_t* layout, int32_t key, const render_rect_t* rect,
                             uint32_t* pixels) {
  if (layout == nullptr || rect == nullptr || key < 0 || key >= layout->key_count) return false;
  face_state_t state = face_default_state(layout);
  state.has_pressed = true;
  // Items are matched by key code and not by index, so keys that share a code are all drawn
  // pressed.
  state.pressed_code = layout->key_codes[key];
  return render_rect(face, layout, &state, rect->x, rect->y, rect->w, rect->h, pixels);
}

bool face_render_switch(const face_t* face, const face_layout_t* layout, int32_t row, int32_t position,
                        uint32_t* pixels) {
  if (layout == nullptr || row < 0 || row >= layout->switch_count || position < 0 ||
      position >= layout->switch_positions[row])
    return false;
  face_state_t state = face_default_state(layout);
  // row indexes the layout's switch tables, while the state is indexed by switch number. A number
  // outside the state's table leaves the default positions and the area is still drawn.
  int32_t number = layout->switch_number[row];
  if (number >= 0 && number < FACE_MAX_SWITCHES) state.switch_position[number] = position;
  const face_px_rect_t& a = layout->switch_area[row];
  return render_rect(face, layout, &state, a.x, a.y, a.w, a.h, pixels);
}

namespace {

// Label `index` drawn white on black over a buffer of the display's size.
bool annunciator_label(const face_fonts_t* fonts, const face_layout_t* layout, int32_t index,
                       std::vector<uint32_t>* out) {
  const face_px_rect_t& d = layout->display;
  if (d.w <= 0 || d.h <= 0) return false;
  // Refilled on each call, so a buffer reused for several labels carries no ink over from the last
  // one.
  out->assign(size_t(d.w) * size_t(d.h), 0xFF000000u);
  face_target_t target{out->data(), 0, 0, d.w, d.w, d.h, nullptr};
  face_paint_t paint{&target, 0, 0, nullptr};
  const face_layout_item_t item = face_annunciator_item(layout, index);
  return face_draw_text(&fonts->slot[item.weight], &paint, &item, item.fill);
}

}  // namespace

bool face_annunciator_mask(const face_t* face, const face_layout_t* layout, int32_t index, uint32_t* pixels) {
  if (layout == nullptr || pixels == nullptr || index < 0 || index >= layout->ann_count) return false;
  const face_px_rect_t& r = layout->ann_rect[index];
  if (r.w <= 0 || r.h <= 0) return false;
  std::vector<face_fonts_t> fonts(1);
  std::vector<uint32_t> labels;
  if (face == nullptr || !face_fonts_open(face, fonts.data()) ||
      !annunciator_label(fonts.data(), layout, index, &labels))
    return false;
  const face_px_rect_t& d = layout->display;
  for (int32_t y = 0; y < r.h; y++)
    for (int32_t x = 0; x < r.w; x++) {
      int32_t sx = r.x + x, sy = r.y + y;
      // The rectangle may reach beyond the display, where coverage is 0. White on black makes any
      // colour channel the coverage: 0xFF808080 gives 0x80 and is stored as 0x80000000.
      uint32_t c = sx >= 0 && sy >= 0 && sx < d.w && sy < d.h ? labels[size_t(sy) * d.w + sx] & 0xFF : 0;
      pixels[size_t(y) * r.w + x] = c << 24;
    }
  return true;
}

bool face_render_text_alpha(const face_t* face, const face_layout_t* layout, uint32_t* pixels) {
  if (layout == nullptr || pixels == nullptr) return false;
  const face_px_rect_t& d = layout->display;
  // Cleared first, because the labels below are combined with what the buffer already holds.
  std::fill_n(pixels, size_t(std::max(d.w, 0)) * size_t(std::max(d.h, 0)), 0u);
  std::vector<face_fonts_t> fonts(1);
  // Without annunciators no font is needed, so even a null face succeeds with an empty mask.
  if (layout->ann_count > 0 && (face == nullptr || !face_fonts_open(face, fonts.data()))) return false;
  std::vector<uint32_t> labels;
  for (int32_t i = 0; i < layout->ann_count; i++) {
    if (!annunciator_label(fonts.data(), layout, i, &labels)) return false;
    const face_px_rect_t& r = layout->ann_rect[i];
    // Clipping to the display keeps both buffers in bounds, as they share its size and row length.
    for (int32_t y = std::max(r.y, 0); y < std::min(r.y + r.h, d.h); y++)
      for (int32_t x = std::max(r.x, 0); x < std::min(r.x + r.w, d.w); x++) {
        uint32_t c = labels[size_t(y) * d.w + x] & 0xFF;
        uint32_t* p = &pixels[size_t(y) * d.w + x];
        // Where rectangles overlap the stronger coverage stays: 0x40 followed by 0x90 gives 0x90,
        // with no sum that could overflow the alpha byte.
        if (c > (*p >> 24)) *p = c << 24;
      }
  }
  return true;
}
