// The card renderer's entry, outline, mask and the fitting of elements into
// a face's card band.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "peripherals/cards/card_render_draw.h"
#include "render/fonts/builtin_fonts.h"
#include "render/markup/markup.h"
#include "render/raster/line_draw.h"

namespace {

// Renders a whole card and decides whether each element has room when the card sits in a face's
// band. card_picture_render prepares the drawing state, calls the routine for the template, blanks
// what lies outside the outline and turns the result if asked. card_fitted and card_in_place take
// an element as a function; with a fit they run it once to measure it and again to draw it, so
// both runs must give the same extent. Boxes are tested in the final picture's orientation, which
// is why a turned canvas has its boxes mirrored first.
struct box_t {
  double x0, y0, x1, y1;
};

double notch_depth(const card_draw_t* d) { return d->pic->template_hp65 ? 0.071 / 6.726 * d->W : 0.08 * d->h; }

// Half a turn swaps opposite corners, so x0 stays the smaller: at W 250 the span 10..40 becomes
// 210..240.
box_t mirror(const card_draw_t* d, const box_t& b) { return {d->W - b.x1, d->H - b.y1, d->W - b.x0, d->H - b.y0}; }

box_t snap_flip(const card_draw_t* d, box_t b) {
  if (d->fit->turned) b = mirror(d, b);
  // Rounding outwards makes the box cover each pixel the element touches.
  return {std::floor(b.x0), std::floor(b.y0), std::ceil(b.x1), std::ceil(b.y1)};
}

bool hits_notches(const card_draw_t* d, box_t b) {
  // Undoes the mirroring of snap_flip, so the box is compared in canvas coordinates, with the
  // notches along y = 0.
  if (d->fit->turned) b = mirror(d, b);
  if (b.y0 >= std::ceil(notch_depth(d))) return false;
  double at[CARD_NOTCHES_MAX];
  const int32_t n = card_notch_positions(d->pic, at);
  for (int32_t i = 0; i < n; i++) {
    const double left = at[i] * d->W / 10000;
    // A notch is 116/10000 of the width wide: at W 250 the one at 897 spans 22.4 to 25.3 and
    // blocks 22..26. A box that only touches this range is free.
    if (b.x0 < std::ceil(d->W * 116 / 10000 + left) && b.x1 > std::floor(left)) return true;
  }
  return false;
}

bool inside_polygon(const card_band_fit_t* f, double x, double y) {
  int32_t winding = 0;
  for (int32_t i = 0; i < f->polygon_count; i++) {
    const int32_t j = (i + 1) % f->polygon_count;
    const double x0 = f->polygon[2 * i], y0 = f->polygon[2 * i + 1], x1 = f->polygon[2 * j], y1 = f->polygon[2 * j + 1];
    const double cross = (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0);
    // One end of the edge counts and the other does not, so a corner shared by two edges is not
    // counted twice. Either direction of the outline works, as only zero means outside.
    if (y0 <= y && y1 > y && cross > 0) winding++;
    if (y1 <= y && y0 > y && cross < 0) winding--;
  }
  return winding != 0;
}

// The box (snapped, in the final picture's orientation) fits the band.
bool fits_final(const card_draw_t* d, const box_t& b) {
  const card_band_fit_t* f = d->fit;
  if (b.y0 < f->top_limit || b.y1 > d->H || b.x0 < 0 || b.x1 > d->W) return false;
  if (hits_notches(d, b)) return false;
  // From card to band pixels x is only shifted, but y is also scaled, because the band may squeeze
  // the height. One pixel is added all round: with H 39, 30 band rows and no offset, y 13..26
  // becomes 9..21.
  const double bx0 = b.x0 + f->x_offset - 1, bx1 = b.x1 + f->x_offset + 1;
  const double by0 = std::floor(b.y0 * f->band_height / d->H) + f->y_offset - 1;
  const double by1 = std::ceil(b.y1 * f->band_height / d->H) + f->y_offset + 1;
  if (bx0 < 0 || by0 < 0 || bx1 > f->dest_width || by1 > f->dest_height) return false;
  if (f->polygon_count < 3) return true;
  const double cx = (bx0 + bx1) / 2, cy = (by0 + by1) / 2, hw = (bx1 - bx0) / 2, hh = (by1 - by0) / 2;
  for (int32_t i = 0; i < f->polygon_count; i++) {
    const int32_t j = (i + 1) % f->polygon_count;
    const double x0 = f->polygon[2 * i], y0 = f->polygon[2 * i + 1], x1 = f->polygon[2 * j], y1 = f->polygon[2 * j + 1];
    if (std::max(x0, x1) < bx0 || std::min(x0, x1) > bx1 || std::max(y0, y1) < by0 || std::min(y0, y1) > by1) continue;
    const double dx = x1 - x0, dy = y1 - y0;
    const double cross = dx * (cy - y0) - dy * (cx - x0);
    // Compares the box's reach across the edge with the distance of its centre from the edge's
    // line; both are scaled by the edge length, so no root is needed. Touching counts as a hit.
    if (hw * std::fabs(dy) + hh * std::fabs(dx) >= std::fabs(cross)) return false;
  }
  // No edge meets the box, so it is wholly inside or wholly outside, and its centre settles which.
  return inside_polygon(f, cx, cy);
}

// The polygon's limits left and right of the band's middle over band rows y0..y1.
void side_limits(const card_band_fit_t* f, double y0, double y1, double* left, double* right) {
  const double middle = f->dest_width / 2.0;
  *left = -std::numeric_limits<double>::infinity();
  *right = std::numeric_limits<double>::infinity();
  for (int32_t i = 0; i < f->polygon_count; i++) {
    const int32_t j = (i + 1) % f->polygon_count;
    const double ax = f->polygon[2 * i], ay = f->polygon[2 * i + 1], bx = f->polygon[2 * j], by = f->polygon[2 * j + 1];
    if (ay == by) continue;
    const double lo = std::max(y0, std::min(ay, by)), hi = std::min(y1, std::max(ay, by));
    if (lo > hi) continue;
    const double xa = ax + (lo - ay) * (bx - ax) / (by - ay), xb = ax + (hi - ay) * (bx - ax) / (by - ay);
    // Sides are told by position, not by direction: an edge reaching across the middle sets no
    // limit here, so text_fit has to test the moved box again.
    if (std::max(xa, xb) < middle) *left = std::max(*left, std::max(xa, xb));
    else if (std::min(xa, xb) > middle) *right = std::min(*right, std::min(xa, xb));
  }
}

// Looks for the smallest whole-pixel move that makes the box fit, first up or down, then sideways.
// The shifts are given in canvas directions, hence negated when the canvas is turned.
bool text_fit(const card_draw_t* d, const box_t& raw, double* shift_x, double* shift_y) {
  const card_band_fit_t* f = d->fit;
  box_t b = snap_flip(d, raw);
  *shift_x = *shift_y = 0;
  if (fits_final(d, b)) return true;
  if (f->band_height <= 0) return false;
  // Card rows per band row, 1.3 for H 39 in 30 band rows.
  const double t = d->H / f->band_height;
  double ptop = 0, pbottom = f->dest_height;
  if (f->polygon_count >= 3) {
    ptop = std::numeric_limits<double>::infinity();
    pbottom = -ptop;
    for (int32_t i = 0; i < f->polygon_count; i++) {
      ptop = std::min(ptop, f->polygon[2 * i + 1]);
      pbottom = std::max(pbottom, f->polygon[2 * i + 1]);
    }
  }
  // The free rows, turned back into card rows and rounded inwards. The margin of 2 band rows is
  // one more than fits_final asks for.
  double free_top = std::max(std::ceil((std::max(ptop, 0.0) + 2 - f->y_offset) * t), double(f->top_limit));
  double free_bottom = std::min(d->H, std::floor((std::min(double(f->dest_height), pbottom) - 2 - f->y_offset) * t));
  if (hits_notches(d, b)) {
    // Only a box that hits a notch has to clear the notch depth plus one band row. In a turned
    // picture this edge is at the bottom.
    const double keep = std::ceil(notch_depth(d)) + std::ceil(t);
    if (f->turned) free_bottom = std::min(free_bottom, d->H - keep);
    else free_top = std::max(free_top, keep);
  }
  if (b.y1 - b.y0 > free_bottom - free_top) return false;
  // Zero when the box already lies between the limits; with free_bottom 30, a box ending at 33
  // moves by -3.
  const double dy = std::trunc(std::max(std::min(free_bottom - b.y1, 0.0), free_top - b.y0));
  b.y0 += dy;
  b.y1 += dy;
  double left = -1e300, right = 1e300;
  // Comes after the vertical move, as the polygon's width depends on the rows the box now covers.
  side_limits(f, b.y0 / t + f->y_offset, b.y1 / t + f->y_offset, &left, &right);
  const double free_left = std::isfinite(left) ? std::max(std::floor(left + 1 - f->x_offset) + 1, 0.0) : 0.0;
  const double free_right = std::isfinite(right) ? std::min(std::ceil(right - 1 - f->x_offset) - 1, d->W) : d->W;
  if (b.x1 - b.x0 > free_right - free_left) return false;
  const double dx = std::trunc(std::max(std::min(free_right - b.x1, 0.0), free_left - b.x0));
  b.x0 += dx;
  b.x1 += dx;
  // The sideways move may have brought the box to a notch or a slanted edge, so the full test runs
  // again.
  if (!fits_final(d, b)) return false;
  *shift_x = f->turned ? -dx : dx;
  *shift_y = f->turned ? -dy : dy;
  return true;
}

bool measure(const picture_canvas_t* canvas, const card_element_fn& draw, box_t* box) {
  // The bounds start inside out, so an element that records nothing leaves them so and is reported
  // as empty.
  double bounds[4] = {1e300, 1e300, -1e300, -1e300};
  picture_canvas_t m = *canvas;
  m.bounds = bounds;
  draw(&m);
  if (bounds[0] > bounds[2] || bounds[1] > bounds[3]) return false;
  *box = {bounds[0] + canvas->origin_x, bounds[1] + canvas->origin_y, bounds[2] + canvas->origin_x,
          bounds[3] + canvas->origin_y};
  return true;
}

void count(const card_draw_t* d, int which) {
  if (d->fit->counters) d->fit->counters[which]++;
}

}  // namespace

void card_fitted(card_draw_t* d, picture_canvas_t* canvas, const card_element_fn& draw) {
  if (!d->fit) {
    draw(canvas);
    return;
  }
  box_t box;
  // An empty element is neither drawn nor counted.
  if (!measure(canvas, draw, &box)) return;
  double sx = 0, sy = 0;
  if (!text_fit(d, box, &sx, &sy)) {
    // Counter 1 counts elements dropped for lack of room, counter 0 those drawn.
    count(d, 1);
    return;
  }
  // The shift goes into a copy, so the caller's origin is unchanged for the next element.
  picture_canvas_t shifted = *canvas;
  shifted.origin_x += int32_t(sx);
  shifted.origin_y += int32_t(sy);
  draw(&shifted);
  count(d, 0);
}

void card_in_place(card_draw_t* d, picture_canvas_t* canvas, const card_element_fn& draw) {
  if (!d->fit) {
    draw(canvas);
    return;
  }
  box_t box;
  // The element is never moved: it is drawn where it stands or left out, and neither case is
  // counted.
  if (measure(canvas, draw, &box) && fits_final(d, snap_flip(d, box))) draw(canvas);
}

// The part of the card height d.h that lies above the notch line. A label picture is decided
// before the reversible layout.
double card_kind_factor(const card_picture_t* p) {
  if (p->template_hp65) return 0.08;
  if (p->label) return 0.5;
  if (p->reversible) return 0.3;
  return 0.12;
}

double card_column_x(const card_draw_t* d, double column) {
  // A pitch given by the caller puts the columns on the face's keys; without one they follow the
  // card width, column 1 at 0.3175 * W.
  if (d->column_pitch != 0) return d->column_origin + d->column_pitch * column;
  return (0.147 + 0.1705 * column) * d->W;
}

int32_t card_outline_points(double W, double H, bool hp65, uint32_t clipped, double inset, card_point_t* out) {
  const double r = std::min(H / 2, (hp65 ? 0.026 : 0.025) / 1.121 * W);
  const double s = std::min(H / 4, (hp65 ? 0.035 / 3.363 : 0.01 / 1.121) * W);
  const double c = std::min(H / 2, 0.066 / 1.121 * W);
  // Puts the straight part of a cut corner exactly on the line that meets both card edges at
  // distance c, with arcs of radius s running smoothly into it.
  const double c2 = c + (std::sqrt(2.0) - 1) * s;
  int32_t n = 0;
  raster_point_t arc[16];
  // An inset shrinks each radius around an unchanged centre, which moves the outline inwards.
  // Points beyond CARD_OUTLINE_POINTS are dropped.
  auto add = [&](double cx, double cy, double radius, int32_t a, int32_t b) {
    const int32_t k = arc_points(arc, cx, cy, std::max(0.0, radius - inset), a, b);
    for (int32_t i = 0; i < k && n < CARD_OUTLINE_POINTS; i++) out[n++] = {arc[i].x, arc[i].y};
  };
  // Bit 1 cuts the top left corner of an HP-65 card but the bottom right one of the other
  // template, where bit 2 cuts the top left.
  const bool top_left_clipped = hp65 ? (clipped & 1) : (clipped & 2);
  if (top_left_clipped) add(c2, s, s, 225, 270);
  else add(r, r, r, 180, 270);
  add(W - r, r, r, 270, 360);
  if (!hp65 && (clipped & 1)) {
    add(W - s, H - c2, s, 0, 45);
    add(W - c2, H - s, s, 45, 90);
  } else {
    add(W - r, H - r, r, 0, 90);
  }
  add(r, H - r, r, 90, 180);
  // The second half of the top left cut comes last, because the outline started with its first
  // half and must close clockwise.
  if (top_left_clipped) add(s, c2, s, 180, 225);
  return n;
}

int32_t card_picture_outline(double W, double H, bool hp65, uint32_t clipped, card_point_t* points) {
  return card_outline_points(W, H, hp65, clipped, 0, points);
}

// Reversing the whole buffer turns the picture by 180 degrees: pixel (x, y) goes to (W - 1 - x, H
// - 1 - y).
void reverse_pixels(uint32_t* pixels, int64_t count) { std::reverse(pixels, pixels + count); }

void card_mask_outside(uint32_t* pixels, int32_t W, int32_t H, const card_point_t* p, int32_t n, uint32_t value) {
  for (int32_t y = 0; y < H; y++) {
    // A row the outline does not reach keeps lo = W and hi = 0 and is filled completely. One span
    // per row is enough as long as the outline has no hollows.
    double lo = W, hi = 0;
    for (int32_t i = 0; i < n; i++) {
      const card_point_t& a = p[i];
      const card_point_t& b = p[(i + 1) % n];
      if (a.y == b.y) continue;
      const double top = std::max<double>(y, std::min(a.y, b.y)), bottom = std::min<double>(y + 1, std::max(a.y, b.y));
      if (top > bottom) continue;
      const double xa = a.x + (top - a.y) * (b.x - a.x) / (b.y - a.y);
      const double xb = a.x + (bottom - a.y) * (b.x - a.x) / (b.y - a.y);
      lo = std::min({lo, xa, xb});
      hi = std::max({hi, xa, xb});
    }
    uint32_t* row = pixels + int64_t(y) * W;
    // Rounding outwards keeps pixels that the outline covers only in part.
    const int32_t left = std::clamp(int32_t(std::floor(lo)), 0, W);
    const int32_t right = std::clamp(int32_t(std::ceil(hi)), 0, W);
    for (int32_t x = 0; x < left; x++) row[x] = value;
    for (int32_t x = std::max(right, left); x < W; x++) row[x] = value;
  }
}

void card_draw_turned(card_draw_t* d, const std::function<void(card_draw_t*, picture_canvas_t*)>& draw) {
  const int64_t count = int64_t(d->W) * int64_t(d->H);
  // The buffer is turned, drawn on upright and turned back, so earlier pixels return to their
  // places and the new ones stand upside down. The two reversals must stay paired.
  reverse_pixels(d->canvas.pixels, count);
  card_draw_t turned = *d;
  card_band_fit_t fit{};
  if (d->fit) {
    // A local copy has its direction switched, leaving the caller's fit alone; it lives only as
    // long as this call.
    fit = *d->fit;
    fit.turned = !fit.turned;
    turned.fit = &fit;
  }
  // In the turned buffer the notch line is measured from the opposite edge.
  turned.canvas.notch_line = d->h - card_kind_factor(d->pic) * d->h;
  draw(&turned, &turned.canvas);
  // Only the ink is carried back; other changes to the turned state are lost.
  d->ink = turned.ink;
  reverse_pixels(d->canvas.pixels, count);
}

bool card_picture_render(const card_picture_t* pic, uint32_t* pixels, int32_t width, int32_t height,
                         uint32_t background, uint32_t card_color, const card_band_fit_t* fit, double column_origin,
                         double column_pitch) {
  if (!pic || !pixels || width <= 15 || height <= 3 || !fonts_load_builtin()) return false;
  card_draw_t d{};
  d.pic = pic;
  d.fit = fit;
  d.W = width;
  d.H = height;
  d.h = height * 6.45 / 6.19;
  d.column_pitch = column_pitch;
  d.column_origin = column_origin;
  // Mirrored so that the columns land on the keys after the final turn: width 250, origin 30 and
  // pitch 45 give 40, and column 4 at 220 turns to 30.
  if (pic->rotate) d.column_origin = column_pitch != 0 ? width - column_origin - 4 * column_pitch : 0;
  d.ink = CARD_INK_DARK;
  d.canvas.pixels = pixels;
  d.canvas.width = width;
  d.canvas.height = height;
  d.canvas.unit_width = width;
  d.canvas.notch_line = card_kind_factor(pic) * d.h;
  d.canvas.notch_shift = d.h - d.H;
  std::fill(pixels, pixels + int64_t(width) * height, background);
  const bool drawn = pic->template_hp65 ? card_draw_hp65(&d) : card_draw_hp67(&d, card_color);
  // Reset ahead of the failure return, so later markup does not inherit the card settings in
  // either case.
  markup_set_card_pictures(false);
  markup_set_horizontal_scale(1.0);
  if (!drawn) return false;
  // A tab not marked intact is cut, so a zeroed picture has both corners clipped.
  const uint32_t clipped = (pic->tab1_intact ? 0u : 1u) | (pic->tab2_intact ? 0u : 2u);
  card_point_t outline[CARD_OUTLINE_POINTS];
  const int32_t n = card_outline_points(width, height, pic->template_hp65 != 0, clipped, 0, outline);
  // Comes after the drawing, to remove what ran over the corners, and before the turn, since the
  // outline is that of the upright card.
  card_mask_outside(pixels, width, height, outline, n, background);
  if (pic->rotate) reverse_pixels(pixels, int64_t(width) * height);
  return true;
}

bool card_picture_render_plain(const card_picture_t* picture, uint32_t* pixels, int32_t width, int32_t height,
                               uint32_t background) {
  // With no fit, elements are drawn where they stand, and pitch 0 spaces the columns by the card's
  // own width.
  return card_picture_render(picture, pixels, width, height, background, CARD_COLOR_BLACK, nullptr, 0, 0);
}
