// Where the card band of a skin lies: a KML card rectangle, the card window
// a face draws, or the band computed from the keys; and the coverage mask
// of a clip polygon.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "peripherals/cards/card_band.h"
#include "skins/face/face.h"
#include "skins/face/face_layout.h"
#include "skins/kml_skin.h"

// Right and lower edges are exclusive, so rectangles that merely touch do not overlap.
bool rects_overlap(const render_rect_t& a, const render_rect_t& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Each sub-row is cut by the polygon's edges, the crossings are sorted by x, and the spans with a
// non-zero winding add their exact horizontal coverage to the pixels of the row.
bool polygon_coverage(const double* points, int32_t count, int32_t width, int32_t rows, uint8_t* mask) {
  if (!points || !mask || count < 3 || count > CARD_POLYGON_MAX) return false;
  if (width < 1 || width > CARD_MASK_SIDE_MAX || rows < 1 || rows > CARD_MASK_SIDE_MAX) return false;
  std::vector<float> row(size_t(width) + 1);
  struct crossing_t {
    double x;
    int32_t dir;
  };
  crossing_t cross[CARD_POLYGON_MAX];
  for (int32_t r = 0; r < rows; r++) {
    std::fill(row.begin(), row.end(), 0.0f);
    for (int s = 0; s < 16; s++) {
      // Samples the middle of each sub-row, the first at 1/32 of a pixel.
      const double sy = r + (s + 0.5) / 16;
      int32_t n = 0;
      for (int32_t i = 0; i < count; i++) {
        const int32_t j = (i + 1) % count;
        const double x0 = points[2 * i], y0 = points[2 * i + 1], x1 = points[2 * j], y1 = points[2 * j + 1];
        // An end point exactly on the sample line counts as not below it, so a vertex shared by
        // two edges isn't counted twice. Horizontal edges are skipped here as well, which keeps
        // the division below from dividing by zero.
        if ((y0 > sy) == (y1 > sy)) continue;
        const crossing_t c{x0 + (sy - y0) * (x1 - x0) / (y1 - y0), y1 > y0 ? 1 : -1};
        // Insertion sort by x. An edge adds at most one crossing, so cross can't overflow.
        int32_t at = n++;
        while (at > 0 && cross[at - 1].x > c.x) {
          cross[at] = cross[at - 1];
          at--;
        }
        cross[at] = c;
      }
      int32_t winding = 0;
      for (int32_t i = 0; i + 1 < n; i++) {
        winding += cross[i].dir;
        if (winding == 0) continue;
        const double a = std::clamp(cross[i].x, 0.0, double(width));
        const double b = std::clamp(cross[i + 1].x, 0.0, double(width));
        if (b <= a) continue;
        // b is exclusive: a span from 2.25 to 4.5 adds 0.75 to pixel 2, 1 to pixel 3 and 0.5 to
        // pixel 4.
        const int32_t first = int32_t(std::floor(a)), last = std::min(int32_t(std::ceil(b)) - 1, width - 1);
        for (int32_t px = first; px <= last; px++) {
          const double lo = std::max(a, double(px)), hi = std::min(b, double(px + 1));
          if (hi > lo) row[size_t(px)] += float(hi - lo);
        }
      }
    }
    for (int32_t px = 0; px < width; px++) {
      // 15.9375 is 255 / 16, so 16 full sub-rows give 255 and 8 give 128.
      const double v = std::round(double(row[size_t(px)]) * 15.9375);
      mask[size_t(r) * size_t(width) + size_t(px)] = uint8_t(std::clamp(v, 0.0, 255.0));
    }
  }
  return true;
}

bool card_band_from_keys(const char* model, int32_t width, int32_t height, const render_rect_t keys[CARD_BAND_KEYS],
                         card_band_layout_t* out) {
  return card_band_layout(model, width, height, keys, false, out);
}

namespace {

struct edges_t {
  int32_t left, top, right, bottom;
};

// Rounds up, but ignores an excess of up to 0.001 so that floating-point noise in a sum doesn't
// add a pixel: 10.0005 gives 10, 10.01 gives 11.
int32_t ceil_past(double v) {
  const double f = std::floor(v);
  return int32_t(v - f > 0.001 ? f + 1 : f);
}

// The largest filled rectangle of the face in the window colour, in whole pixels.
bool window_rect(const face_layout_t* layout, uint32_t color, bool hp97, edges_t* out) {
  double best = -1;
  for (uint64_t i = 0; i < layout->item_count; i++) {
    const face_layout_item_t& item = layout->items[i];
    if (item.kind != FACE_ITEM_RECT || item.fill != color || item.w <= 0 || item.h <= 0) continue;
    // Of rectangles with equal area the first one stays.
    if (item.w * item.h <= best) continue;
    best = item.w * item.h;
    // For the "97" the edges move in by the line width, at the sides by the corner radius if that
    // is larger, and round inwards. The other models round outwards to cover every touched pixel.
    if (hp97) {
      const double ix = std::max(item.radius, item.width), iy = item.width;
      *out = {int32_t(std::ceil(item.x + ix)), int32_t(std::ceil(item.y + iy)), int32_t(std::floor(item.x + item.w - ix)),
              int32_t(std::floor(item.y + item.h - iy))};
    } else {
      *out = {int32_t(std::floor(item.x)), int32_t(std::floor(item.y)), ceil_past(item.x + item.w),
              ceil_past(item.y + item.h)};
    }
  }
  return best >= 0;
}

int32_t key_pitch(const render_rect_t keys[CARD_BAND_KEYS]) { return (keys[4].x - keys[0].x + 2) / 4; }

// Starts from the band computed from the keys, replaces its sides and rows by the face's window
// where that fits, then lowers the top below whatever lies above the keys. The computed band must
// succeed first, even if the window replaces it.
bool band_from_layout(const char* model, int32_t width, int32_t height, const face_t* face,
                      const face_layout_t* layout, const render_rect_t keys[CARD_BAND_KEYS], card_band_layout_t* out) {
  const bool hp97 = strcmp(model, "97") == 0;
  card_band_layout_t clip{};
  // The clip is read into a local because card_band_layout needs to know about it and then clears
  // out.
  if (hp97) card_band_clip(face, layout, &clip);
  const bool clipped = clip.polygon_count > 0;
  if (!card_band_layout(model, width, height, keys, clipped, out)) return false;
  int32_t top = out->band[1], bottom = out->band[1] + out->band[3];
  uint32_t color = 0;
  edges_t win{};
  const bool has_window = face_color_named(face, hp97 ? "card_slot" : "window", &color) &&
                          window_rect(layout, color, hp97, &win);
  const render_rect_t& a = keys[0];
  const render_rect_t& e = keys[4];
  // The window must lie in the picture and span the whole row of keys from A to E.
  const bool usable = has_window && a.x >= win.left && win.left >= 0 && win.right <= width && win.right >= e.x + e.w;
  bool apply = false;
  // A clip polygon makes the window mandatory, and it must end above the keys. Without one, a
  // window that misses the computed band is ignored and that band stays.
  if (clipped) {
    if (!usable || win.bottom > a.y) return false;
    apply = true;
  } else {
    apply = usable && win.top < bottom && win.bottom > top;
  }
  if (apply && hp97) {
    out->band[0] = win.left;
    out->band[2] = win.right - win.left;
    top = win.top;
    bottom = win.bottom;
    out->polygon_count = clip.polygon_count;
    memcpy(out->polygon, clip.polygon, sizeof clip.polygon);
  } else if (apply) {
    // The margin at each side is one pixel plus one for each 300 pixels of window width: a window
    // 600 wide leaves 594.
    const int32_t k = (win.right - win.left) / 300;
    out->band[0] = win.left + k + 1;
    out->band[2] = win.right - win.left - 2 * k - 2;
    bottom = std::min(bottom, win.bottom - (k + 1));
    card_band_clip(face, layout, out);
    const double c = strcmp(model, "65") == 0 ? 0.1705 : 0.172;
    // The height wanted for this pitch; a "67" with a pitch of 48 gets 43 rows. The band only
    // grows upwards to reach it, and the limits below can take rows away again.
    const int32_t rows = int32_t(std::round((e.x - a.x) / 4.0 / (c * 6.45)));
    top = std::min(top, bottom - rows);
  }
  if (has_window) top = std::max(top, win.top);
  const render_rect_t band{out->band[0], 0, out->band[2], 1};
  auto push = [&](const face_px_rect_t& r) {
    // Only items that end at or above key A's top and share columns with the band count, so A to E
    // themselves never push. A display whose lower edge is 60 moves the top to 61, leaving one row
    // blank.
    if (r.w <= 0 || r.h <= 0 || r.y + r.h > a.y) return;
    if (!(r.x < band.x + band.w && band.x < r.x + r.w)) return;
    top = std::max(top, r.y + r.h + 1);
  };
  for (int32_t i = 0; i < layout->key_count; i++) push(layout->keys[i]);
  push(layout->display);
  out->band[1] = top;
  out->band[3] = bottom - top;
  // Also catches a negative height, when the items above have pushed the top past the bottom.
  if (out->band[3] < (hp97 && has_window ? 7 : 16)) return false;
  // The boxes made by card_band_layout belong to the old band, so they are computed again.
  return card_band_labels(out, keys, key_pitch(keys), out->band[0]);
}

}  // namespace

bool card_band_for_face(const char* model, int32_t width, int32_t height, const face_t* face,
                        const render_rect_t keys[CARD_BAND_KEYS], card_band_layout_t* out) {
  if (!model || !keys || !out) return false;
  if (!face) return card_band_from_keys(model, width, height, keys, out);
  face_layout_t layout{};
  if (!face_layout(face, width, height, &layout)) return false;
  const bool ok = band_from_layout(model, width, height, face, &layout, keys, out);
  // Released on success and failure alike; out holds copies of the points and no pointer into the
  // layout.
  face_drop_layout_data(&layout);
  return ok;
}

bool card_band_for_skin(const char* model, const kml_skin_t* skin, const face_t* face, int32_t width, int32_t height,
                        const render_rect_t keys[CARD_BAND_KEYS], card_band_layout_t* out) {
  if (!model || !keys || !out) return false;
  // A face takes precedence over the skin's card rectangle.
  if (face || !skin || !skin->card.given) return card_band_for_face(model, width, height, face, keys, out);
  // card_band_labels doesn't look at the model, so it is checked here.
  if (strcmp(model, "65") != 0 && strcmp(model, "67") != 0 && strcmp(model, "97") != 0) return false;
  const kml_rect_t& r = skin->card;
  if (r.x < 0 || r.y < 0 || r.h < 16 || r.w <= 0) return false;
  // The 64-bit sums are tested first, so the plain r.y + r.h is known to fit.
  if (int64_t(r.x) + r.w > width || int64_t(r.y) + r.h > height || r.y + r.h > keys[0].y) return false;
  memset(out, 0, sizeof *out);
  out->band[0] = r.x;
  out->band[1] = r.y;
  out->band[2] = r.w;
  out->band[3] = r.h;
  // Must come after the memset and before card_band_labels, which takes the title insets from the
  // settings.
  memcpy(out->settings, skin->card_clip, sizeof out->settings);
  return card_band_labels(out, keys, key_pitch(keys), r.x);
}
