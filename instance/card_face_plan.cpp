// What the window draws for the card in the face: the band mapped into the
// window, the picture fitted into it and blended with the coverage of the
// clip polygon or copied through a one-bit mask, or the text form.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "instance/calc.h"
#include "instance/calc_card.h"
#include "instance/card_face.h"
#include "instance/frame/frame_compose.h"
#include "peripherals/cards/card_face_pixels.h"
#include "skins/kml_skin.h"

namespace {

// Zero, negative and oversized sides are all refused, so a band squeezed to nothing never reaches
// the picture fitting.
bool side_ok(int32_t v) { return v >= 1 && v <= CARD_MASK_SIDE_MAX; }

// Dividing by 2.0 keeps the half pixel: edges 10 and 15 give 12.5.
double centre_in(const card_window_rect_t& r) { return (r.left + r.right) / 2.0; }

render_rect_t rect_of(const int32_t r[4]) { return {r[0], r[1], r[2], r[3]}; }

}  // namespace

// The outline is computed for the size of r with its origin at 0, 0, then rounded and moved to r's
// corner. The caller's array must have room for CARD_OUTLINE_POINTS points.
int32_t card_face_outline(const card_window_rect_t& r, bool hp65, uint32_t clipped, int32_t points[][2]) {
  card_point_t p[CARD_OUTLINE_POINTS];
  const int32_t n = card_picture_outline(r.right - r.left, r.bottom - r.top, hp65, clipped, p);
  for (int32_t i = 0; i < n; i++) {
    points[i][0] = r.left + int32_t(std::lround(p[i].x));
    points[i][1] = r.top + int32_t(std::lround(p[i].y));
  }
  return n;
}

// False means nothing to draw, and kind is then CARD_FACE_NOTHING if a plan was passed in. A band
// with a polygon gives a blended bitmap; any other band gives a masked picture, or text when no
// picture is shown or fitted.
bool card_face_plan(calc_t* calc, const card_window_rect_t& F, card_face_plan_t* out) {
  if (!calc || !out) return false;
  out->kind = CARD_FACE_NOTHING;
  out->clip_count = 0;
  out->text_in_bitmap = false;
  out->pixels.clear();
  out->coverage.clear();
  const card_info_t* info = card_slot_info(calc);
  if (!info || !card_face_band(calc, &out->layout)) return false;
  // The choice must be brought up to date for this calculator before its fields are read below.
  card_face_picture_select(calc);
  const card_face_picture_t* face = card_face_picture();
  card_picture_t* picture = const_cast<card_picture_t*>(&face->picture);
  const card_band_layout_t& L = out->layout;
  const int32_t pw = frame_width(calc), ph = frame_height(calc);
  const card_window_rect_t B = card_face_rect(rect_of(L.band), F, pw, ph);
  out->face = F;
  out->band = B;
  out->hp65 = card_is_hp65_kind(calc);
  out->clipped = uint32_t(info->clipped);
  // The centres of the A and E labels are taken relative to B's left edge, because the picture is
  // fitted in the band's own pixels.
  const double dA = centre_in(card_face_rect(rect_of(L.labels[0]), F, pw, ph)) - B.left;
  const double dE = centre_in(card_face_rect(rect_of(L.labels[4]), F, pw, ph)) - B.left;
  // The picture is shared by the process, so this skin's scale is written into it before each fit.
  picture->scale = calc->skin ? calc->skin->card_scale : 0;
  const int32_t bw = B.right - B.left, bh = B.bottom - B.top;
  const bool hp97 = card_face_model_is(calc, "97");
  const bool show_picture = face->valid && !face->text;
  // The clamp to 0 keeps a negative side from turning into a huge unsigned count.
  const size_t count = size_t(std::max(bw, 0)) * size_t(std::max(bh, 0));

  if (L.polygon_count >= 3) {
    if (!side_ok(bw) || !side_ok(bh)) return false;
    double polygon[CARD_POLYGON_MAX * 2];
    card_band_polygon_scale(L.polygon, L.polygon_count, F, pw, ph, B.left, B.top, polygon);
    out->coverage.assign(count, 0);
    if (!polygon_coverage(polygon, L.polygon_count, bw, bh, out->coverage.data())) return false;
    out->pixels.assign(count, 0);
    out->kind = CARD_FACE_BLEND;
    if (show_picture &&
        card_picture_fit(picture, out->pixels.data(), bw, bh, !hp97, dA, dE, polygon, L.polygon_count, nullptr)) {
      card_face_premultiply(out->pixels.data(), out->coverage.data(), count, false);
      return true;
    }
    // The text form needs an all-zero bitmap, whatever a fit that returned false did to it.
    std::fill(out->pixels.begin(), out->pixels.end(), 0u);
    out->text_in_bitmap = true;
    return true;
  }

  const int32_t* inset = L.settings;
  // Insets scale with the band's width alone. A band 200 wide shown 300 wide gives k = 1.5, so an
  // inset of 3 becomes 4.5 and rounds to 5.
  const double k = L.band[2] > 0 ? double(bw) / L.band[2] : 0;
  const int32_t in[4] = {int32_t(std::lround(inset[0] * k)), int32_t(std::lround(inset[1] * k)),
                         int32_t(std::lround(inset[2] * k)), int32_t(std::lround(inset[3] * k))};
  // Corners run clockwise from the top left, and each inset moves its corner sideways, never up or
  // down.
  const int32_t outline[4][2] = {
      {B.left + in[0], B.top}, {B.right - in[1], B.top}, {B.right - in[2], B.bottom}, {B.left + in[3], B.bottom}};
  if (inset[0] || inset[1] || inset[2] || inset[3]) {
    out->clip_count = 4;
    memcpy(out->clip, outline, sizeof outline);
  }
  double fitting[8];
  const double* fit_polygon = nullptr;
  // The fit takes coordinates relative to B. A card from an HP-65 is fitted to the inset outline,
  // an HP-97 to the whole band, and other cards get no polygon.
  if (info->from_hp65) {
    for (int i = 0; i < 4; i++) {
      fitting[2 * i] = outline[i][0] - B.left;
      fitting[2 * i + 1] = outline[i][1] - B.top;
    }
    fit_polygon = fitting;
  } else if (hp97) {
    const double rect[8] = {0, 0, double(bw), 0, double(bw), double(bh), 0, double(bh)};
    memcpy(fitting, rect, sizeof rect);
    fit_polygon = fitting;
  }
  if (show_picture && side_ok(bw) && side_ok(bh)) {
    out->pixels.assign(count, 0);
    if (card_picture_fit(picture, out->pixels.data(), bw, bh, !hp97, dA, dE, fit_polygon, fit_polygon ? 4 : 0,
                         nullptr)) {
      out->kind = CARD_FACE_MASKED;
      return true;
    }
    out->pixels.clear();
  }
  out->kind = CARD_FACE_TEXT;
  return true;
}

void card_face_plan_finish_text(card_face_plan_t* plan) {
  // A masked plan has pixels but no coverage and is turned away here; a text plan has neither, so
  // the count is 0.
  if (!plan || plan->pixels.size() != plan->coverage.size()) return;
  card_face_premultiply(plan->pixels.data(), plan->coverage.data(), plan->pixels.size(), true);
}
