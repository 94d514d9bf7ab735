/*
 * Draws the card onto a device context and puts that context's state back afterwards.
 * card_face_paint gets a plan, limits drawing to the plan's band and then blends a bitmap, copies
 * a picture through a mask, or draws the text form directly. The text form is also the fallback
 * when the blend or the mask copy fails. Clipping here only narrows the region, so the steps rely
 * on the SaveDC and RestoreDC pairs to widen it again.
 */
#include "instance/win32/card_face_paint_win32.h"

#include <cstdlib>
#include <cstring>

#include "peripherals/cards/card_face_pixels.h"
#include "peripherals/cards/win32/card_text_gdi.h"

// The negative height puts row 0 at the top, and 32-bit rows need no padding, so a whole picture
// can be copied in or out with one memcpy.
BITMAPINFO card_bitmap_info(int32_t w, int32_t h) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

namespace {

// With fewer than three points there is no area, and the clip region stays as it was.
void clip_polygon(HDC dc, const int32_t (*points)[2], int32_t count) {
  if (count < 3) return;
  POINT p[CARD_OUTLINE_POINTS];
  for (int32_t i = 0; i < count && i < CARD_OUTLINE_POINTS; i++) p[i] = {points[i][0], points[i][1]};
  HRGN region = CreatePolygonRgn(p, count, WINDING);
  if (!region) return;
  ExtSelectClipRgn(dc, region, RGN_AND);
  // The device context keeps its own copy of the region, so this one can be deleted at once.
  DeleteObject(region);
}

void fill_black(HDC dc, const RECT& r) { FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))); }

// Turns window coordinates into coordinates relative to (dx, dy): with a band at (90, 150), the
// face (0, 0, 600, 400) becomes (-90, -150, 510, 250).
card_window_rect_t moved(const card_window_rect_t& r, int32_t dx, int32_t dy) {
  return {r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
}

// The clip polygon's bitmap: the fitted picture, or the text form drawn
// into it, blended onto the window with its coverage; false when the
// bitmap could not be made.
bool paint_blended(HDC dc, const calc_t* calc, card_face_plan_t* plan) {
  const card_window_rect_t& B = plan->band;
  const int32_t w = B.right - B.left, h = B.bottom - B.top;
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) return false;
  BITMAPINFO bi = card_bitmap_info(w, h);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    return false;
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  const size_t bytes = plan->pixels.size() * sizeof(uint32_t);
  memcpy(bits, plan->pixels.data(), bytes);
  if (plan->text_in_bitmap) {
    // The bitmap's origin is the band's corner, so the face rectangle is shifted by the same
    // amount and the text keeps its place relative to the face.
    card_face_text(memory, calc, {0, 0, w, h}, moved(plan->face, B.left, B.top), plan->layout);
    // GDI may still hold batched drawing; without the flush the copy below could miss the text.
    GdiFlush();
    memcpy(plan->pixels.data(), bits, bytes);
    // GDI drawing does not maintain the alpha byte that the blend reads, so the pixels are
    // finished in the plan and copied back first.
    card_face_plan_finish_text(plan);
    memcpy(bits, plan->pixels.data(), bytes);
    card_face_clip_outline(dc, B, plan->hp65, plan->clipped);
  }
  // The constant alpha of 255 leaves the strength to each pixel's own alpha.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const bool drawn = GdiAlphaBlend(dc, B.left, B.top, w, h, memory, 0, 0, w, h, blend);
  // A bitmap cannot be deleted while it is selected, so the old one goes back first.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return drawn;
}

// The fitted picture copied where its alpha is not 0; false when a pass
// did not draw every row.
bool paint_masked(HDC dc, const card_face_plan_t& plan) {
  const card_window_rect_t& B = plan.band;
  const int32_t w = B.right - B.left, h = B.bottom - B.top;
  std::vector<uint32_t> mask(plan.pixels.size()), image(plan.pixels.size());
  card_face_mask_split(plan.pixels.data(), plan.pixels.size(), mask.data(), image.data());
  BITMAPINFO bi = card_bitmap_info(w, h);
  // The AND pass keeps the window where the mask is ones and blackens it where the mask is zeros;
  // the OR pass then adds the picture. A face pixel 0x808080 stays with mask 0xFFFFFF and image 0,
  // and becomes 0x123456 with mask 0 and that image.
  const int a = StretchDIBits(dc, B.left, B.top, w, h, 0, 0, w, h, mask.data(), &bi, DIB_RGB_COLORS, SRCAND);
  const int o = StretchDIBits(dc, B.left, B.top, w, h, 0, 0, w, h, image.data(), &bi, DIB_RGB_COLORS, SRCPAINT);
  // A top-down bitmap may report its rows as a negative count.
  return std::abs(a) == h && std::abs(o) == h;
}

}  // namespace

void card_face_clip_outline(HDC dc, const card_window_rect_t& r, bool hp65, uint32_t clipped) {
  int32_t points[CARD_OUTLINE_POINTS][2];
  clip_polygon(dc, points, card_face_outline(r, hp65, clipped, points));
}

void card_face_text(HDC dc, const calc_t* calc, const card_window_rect_t& R, const card_window_rect_t& F,
                    const card_band_layout_t& layout) {
  card_face_text_t t;
  // Without a layout nothing is drawn, not even the black band.
  if (!card_face_text_layout(calc, R, F, layout, card_font_measure_gdi, dc, &t)) return;
  const int saved = SaveDC(dc);
  clip_polygon(dc, t.outline, t.outline_count);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  fill_black(dc, {R.left, R.top, R.right, R.bottom});
  if (!t.black_only) {
    HFONT font = card_font_create(t.font_height);
    // When no font could be made, the text is drawn with the font already selected.
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    const UINT line = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    RECT name = {t.name_left, t.title_row[1], t.title_row[2], t.title_row[3]};
    card_text_draw_gdi(dc, t.name, &name, line | DT_RIGHT);
    RECT title = {t.title_row[0], t.title_row[1], t.title_right, t.title_row[3]};
    // The title ends in an ellipsis at title_right rather than running on towards the name.
    card_text_draw_gdi(dc, t.title, &title, line | DT_LEFT | DT_END_ELLIPSIS);
    if (font) {
      SelectObject(dc, old);
      DeleteObject(font);
    }
    for (int k = 0; k < CARD_BAND_KEYS; k++) {
      const RECT box = {t.label_boxes[k][0], t.label_boxes[k][1], t.label_boxes[k][2], t.label_boxes[k][3]};
      fill_black(dc, box);
      card_label_draw_gdi(dc, box, t.label_size, t.labels[k]);
    }
  }
  RestoreDC(dc, saved);
}

void card_face_paint(HDC dc, calc_t* calc, const RECT& face) {
  card_face_plan_t plan;
  if (!card_face_plan(calc, {face.left, face.top, face.right, face.bottom}, &plan) || plan.kind == CARD_FACE_NOTHING)
    return;
  const card_window_rect_t& B = plan.band;
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, B.left, B.top, B.right, B.bottom);
  if (plan.kind == CARD_FACE_BLEND) {
    // Without the bitmap the text form goes straight into the card outline.
    if (!paint_blended(dc, calc, &plan)) {
      card_face_clip_outline(dc, B, plan.hp65, plan.clipped);
      card_face_text(dc, calc, B, plan.face, plan.layout);
    }
  } else {
    clip_polygon(dc, plan.clip, plan.clip_count);
    // A mask copy that fails part way is covered by the text form, inside the same clip polygon.
    if (plan.kind != CARD_FACE_MASKED || !paint_masked(dc, plan)) card_face_text(dc, calc, B, plan.face, plan.layout);
  }
  RestoreDC(dc, saved);
}
