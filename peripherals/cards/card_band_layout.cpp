// The card band computed from the keys A to E, its title area and label
// boxes, and the clip polygon a face draws for it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "peripherals/cards/card_band.h"
#include "skins/face/face.h"
#include "skins/face/face_layout.h"

namespace {

// In units of one key pitch over c: band width, band height, left offset.
struct band_model_t {
  const char* name;
  // c is the key pitch and e, d and b are the band's width, height and left offset in the same
  // units, so a length in pixels is value * pitch / c. For "67" a pitch of 48 pixels gives a band
  // of 246 x 45 that starts 9 pixels left of key A.
  int32_t c, e, d, b;
};

constexpr band_model_t band_models[] = {
    {"65", 54, 293, 51, 16},
    {"67", 48, 246, 45, 9},
    {"97", 39, 227, 37, 19},
};
constexpr int32_t gap_units = 4;

const band_model_t* band_model(const char* name) {
  for (const band_model_t& m : band_models)
    if (strcmp(m.name, name) == 0) return &m;
  return nullptr;
}

// Rejects empty keys and keys that reach outside the picture; the sums are 64-bit so that large
// coordinates can't wrap past the check.
bool keys_inside(const render_rect_t keys[CARD_BAND_KEYS], int32_t width, int32_t height) {
  for (int k = 0; k < CARD_BAND_KEYS; k++) {
    const render_rect_t& r = keys[k];
    if (r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0) return false;
    if (int64_t(r.x) + r.w > width || int64_t(r.y) + r.h > height) return false;
  }
  return true;
}

// Checks that A to E form one row: the same y, no overlap, and sizes and spacing within one pixel.
// The tolerance is needed because g is a rounded average: a span of 193 gives g = 48 while one of
// the gaps is 49.
bool keys_regular(const render_rect_t keys[CARD_BAND_KEYS], int32_t g) {
  const render_rect_t& a = keys[0];
  for (int k = 0; k + 1 < CARD_BAND_KEYS; k++) {
    const render_rect_t& p = keys[k];
    const render_rect_t& n = keys[k + 1];
    if (std::abs(n.x - p.x - g) > 1) return false;
    if (n.y != a.y || std::abs(n.w - a.w) > 1 || std::abs(n.h - a.h) > 1) return false;
    if (n.x < p.x + p.w) return false;
  }
  return true;
}

}  // namespace

bool card_band_layout(const char* model, int32_t width, int32_t height, const render_rect_t keys[CARD_BAND_KEYS],
                      bool clipped, card_band_layout_t* out) {
  if (!model || !keys || !out) return false;
  if (width < 1 || width > CARD_MASK_SIDE_MAX || height < 1 || height > CARD_MASK_SIDE_MAX) return false;
  const band_model_t* m = band_model(model);
  if (!m || !keys_inside(keys, width, height)) return false;
  const int32_t span = keys[4].x - keys[0].x;
  if (span <= 29) return false;
  const int32_t g = (span + 2) / 4;
  if (g > width / 4 || !keys_regular(keys, g)) return false;
  // The key width must be 58 to 85 percent of the pitch, which is 28 to 40 pixels at a pitch of
  // 48.
  if (!clipped && (100 * keys[0].w < 58 * g || 100 * keys[0].w > 85 * g)) return false;
  const int32_t half = m->c / 2;
  // Adding half of c before dividing rounds to the nearest pixel. The picture side limit and g <=
  // width / 4 keep these products well inside 32 bits.
  const int32_t gap = std::max(1, (gap_units * g + half) / m->c);
  const int32_t rows = (m->d * g + half) / m->c;
  const int32_t cols = std::min((m->e * g + half) / m->c, width);
  // A band that would stick out at either side is shifted back into the picture, not narrowed.
  const int32_t x = std::max(0, std::min(width - cols, keys[0].x - (m->b * g + half) / m->c));
  const int32_t y = keys[0].y - gap - rows;
  if (rows <= 15 || y < 0) return false;
  // Also clears the settings and the polygon, so a caller has to fill those in after this call.
  memset(out, 0, sizeof *out);
  out->band[0] = x;
  out->band[1] = y;
  out->band[2] = cols;
  out->band[3] = rows;
  return card_band_labels(out, keys, g, x);
}

bool card_band_labels(card_band_layout_t* layout, const render_rect_t keys[CARD_BAND_KEYS], int32_t pitch,
                      int32_t band_x) {
  if (!layout || !keys) return false;
  (void)band_x;  // the band's own x decides; callers pass it for the record
  const int32_t x = layout->band[0], y = layout->band[1], w = layout->band[2], h = layout->band[3];
  // The title takes 30 percent of the height, rounded, but 7 rows for bands of 12 to 21 rows,
  // where the share would give only 4 to 6.
  const int32_t t = h >= 12 && h <= 21 ? 7 : (3 * h + 5) / 10;
  // The left inset is 6.1 percent of the width, rounded up: 16 for a width of 246. A setting of 20
  // would raise it to 21.
  int32_t inset = int32_t((61 * int64_t(w) + 999) / 1000);
  if (layout->settings[0] >= inset) inset = layout->settings[0] + 1;
  const int32_t title_w = w - inset - std::max(layout->settings[1], layout->settings[2]) - 2;
  if (title_w <= 0) return false;
  layout->title[0] = x + inset;
  layout->title[1] = y + 1;
  layout->title[2] = title_w;
  layout->title[3] = t;
  for (int k = 0; k < CARD_BAND_KEYS; k++) {
    // o is twice the key's centre, which keeps half pixels exact. The box is the widest one
    // centred there that stays a pixel inside the band and two pixels narrower than the pitch.
    const int32_t o = 2 * keys[k].x + keys[k].w;
    int32_t bw = std::min({2 * x + 2 * w - 2 - o, o - 2 * x - 2, pitch - 2});
    // An odd difference would put the box half a pixel off centre, so it loses one pixel.
    if ((o - bw) % 2 != 0) bw--;
    if (bw < 8) return false;
    const int32_t bx = (o - bw) / 2, bh = h - t - 3;
    if (bh <= 0 || bx < x || bx + bw > x + w) return false;
    int32_t* box = layout->labels[k];
    box[0] = bx;
    // One blank row separates title and labels, and another stays free below: with h = 45 the
    // title has rows 1 to 14 and the boxes rows 16 to 43.
    box[1] = y + t + 2;
    box[2] = bw;
    box[3] = bh;
  }
  return true;
}

namespace {

bool plain_fill(const face_layout_item_t& item) {
  return !item.gradient && item.texture.kind == FACE_TEXTURE_NONE && item.width == 0 && !item.when_key &&
         item.switch_cond == 0;
}

// The item's points in pixels when it is a usable polygon.
bool clip_points(const face_layout_item_t& item, const face_layout_t* layout, double* points, int32_t* count) {
  if (item.cmd_count < 3 || item.cmd_count > CARD_POLYGON_MAX || !item.cmds) return false;
  double area = 0;
  for (int32_t i = 0; i < item.cmd_count; i++) {
    const face_path_cmd_t& c = item.cmds[i];
    // Only a single outline of straight lines is accepted; a curve or a second move rejects the
    // item.
    if (c.kind != (i == 0 ? FACE_PATH_MOVE : FACE_PATH_LINE)) return false;
    const double x = c.x * item.path_sx + item.path_dx, y = c.y * item.path_sy + item.path_dy;
    // Written as a negated test so that NaN coordinates fail too.
    if (!(x >= 0 && x <= layout->width && y >= 0 && y <= layout->height)) return false;
    points[2 * i] = x;
    points[2 * i + 1] = y;
  }
  // The shoelace sum is twice the signed area; its absolute value accepts both directions and
  // drops shapes below one square pixel.
  for (int32_t i = 0; i < item.cmd_count; i++) {
    const int32_t j = (i + 1) % item.cmd_count;
    area += points[2 * i] * points[2 * j + 1] - points[2 * j] * points[2 * i + 1];
  }
  if (std::fabs(area / 2) < 1) return false;
  *count = item.cmd_count;
  return true;
}

}  // namespace

// The first usable item in the clip colour wins. If there is none, out stays as it was, so its
// polygon_count must already be set.
void card_band_clip(const face_t* face, const face_layout_t* layout, card_band_layout_t* out) {
  uint32_t color = 0;
  if (!face || !layout || !out || !face_color_named(face, "card_clip", &color) || (color >> 24) != 0) return;
  for (uint64_t i = 0; i < layout->item_count; i++) {
    const face_layout_item_t& item = layout->items[i];
    if (item.kind != FACE_ITEM_PATH || item.fill != color || !plain_fill(item)) continue;
    double points[CARD_POLYGON_MAX * 2];
    int32_t count = 0;
    if (!clip_points(item, layout, points, &count)) continue;
    out->polygon_count = count;
    memcpy(out->polygon, points, sizeof(double) * 2 * count);
    return;
  }
}
