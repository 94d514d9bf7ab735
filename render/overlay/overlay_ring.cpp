// The ring name of an overlay: laid out in the frame band right of the
// face's wordmark (or as the wordmark itself), shortening the band so that
// the name and the band do not meet.
#include <algorithm>
#include <cmath>
#include <vector>

#include "render/face/face_raster.h"
#include "render/overlay/overlay_items.h"

namespace {

// RING_MAX_ITEMS limits the whole output list, counting items already in it; RING_GLYPH_POINTS
// sizes the stack buffer for the path commands of one glyph.
enum { RING_MAX_ITEMS = 66, RING_GLYPH_POINTS = 512 };

// item indexes the layout's items. For a frame path, top and bottom cover only its left edge,
// while right comes from the bounds of the whole path.
struct band_t {
  int32_t item;
  double left, right, top, bottom;
};

bool overlaps_vertically(const face_box_t& a, double top, double bottom) { return a.y0 < bottom && top < a.y1; }

// The frame rectangle right of the wordmark, else the first frame path with
// a vertical edge there.
bool find_band(const face_layout_t* L, const face_box_t& wm, band_t* out) {
  bool found = false;
  for (uint64_t i = 0; i < L->item_count; i++) {
    const face_layout_item_t& it = L->items[i];
    if (it.tag != FACE_TAG_FRAME || it.kind != FACE_ITEM_RECT || !(it.w > it.h)) continue;
    // One pixel of overlap is tolerated: with the wordmark ending at 120, a rectangle starting at
    // 119 still qualifies. Rectangles that merely touch the wordmark's height range do not.
    if (it.x < wm.x1 - 1 || !overlaps_vertically(wm, it.y, it.y + it.h)) continue;
    // The leftmost candidate wins, and on equal x the earlier item stays.
    if (found && it.x >= out->left) continue;
    *out = {int32_t(i), it.x, it.x + it.w, it.y, it.y + it.h};
    found = true;
  }
  if (found) return true;
  const double h = wm.y1 - wm.y0;
  for (uint64_t i = 0; i < L->item_count; i++) {
    const face_layout_item_t& it = L->items[i];
    if (it.tag != FACE_TAG_FRAME || it.kind != FACE_ITEM_PATH) continue;
    // The edge is the smallest x right of the wordmark among points at most one wordmark height
    // above or below it. It stays infinite when no point qualifies, and the path is skipped.
    double edge = INFINITY;
    for (int32_t n = 0; n < it.cmd_count; n++) {
      if (it.cmds[n].kind == FACE_PATH_MOVE) continue;
      double x, y;
      face_path_point(&it, n, &x, &y);
      if (x > wm.x1 - 0.5 && y >= wm.y0 - h && y <= wm.y1 + h) edge = std::min(edge, x);
    }
    if (!std::isfinite(edge)) continue;
    // One extreme point is not a vertical edge, so at least two points must share its x within
    // 0.01. Move points count here although they could not set the edge.
    int32_t on_edge = 0;
    double top = INFINITY, bottom = -INFINITY;
    for (int32_t n = 0; n < it.cmd_count; n++) {
      double x, y;
      face_path_point(&it, n, &x, &y);
      if (std::fabs(x - edge) > 0.01) continue;
      on_edge++;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
    if (on_edge < 2) continue;
    const face_box_t b = face_item_bounds(&it);
    *out = {int32_t(i), edge, b.x1, top, bottom};
    return true;
  }
  return false;
}

// The median gap between the wordmark's ink intervals; 0 for fewer than two.
double wordmark_median_gap(const face_t* face, const face_layout_t* L) {
  std::vector<std::pair<double, double>> spans;
  for (uint64_t i = 0; i < L->item_count && spans.size() < 256; i++) {
    const face_layout_item_t* it = &L->items[i];
    if (it->tag != FACE_TAG_WORDMARK) continue;
    if (it->kind == FACE_ITEM_TEXT) {
      face_text_box_t t{};
      if (face_measure_text(face, it, 1, &t) && t.x1 > t.x0) spans.push_back({t.x0, t.x1});
    } else if (it->kind == FACE_ITEM_PATH) {
      for (int32_t n = 0; n < it->cmd_count && spans.size() < 256; n++) {
        // Each subpath yields one span, from its move up to the command before the next move.
        if (it->cmds[n].kind != FACE_PATH_MOVE) continue;
        double x, y;
        face_path_point(it, n, &x, &y);
        double lo = x, hi = x;
        for (int32_t m = n + 1; m < it->cmd_count && it->cmds[m].kind != FACE_PATH_MOVE; m++) {
          face_path_point(it, m, &x, &y);
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
        spans.push_back({lo, hi});
      }
    }
  }
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<double, double>> merged;
  // Touching or overlapping spans become one, so the inner contour of a letter makes no gap of its
  // own: 0-10, 3-7 and 14-20 merge to 0-10 and 14-20, leaving a gap of 4. This relies on the sort
  // by left end.
  for (const auto& s : spans) {
    if (!merged.empty() && s.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, s.second);
    else
      merged.push_back(s);
  }
  if (merged.size() < 2) return 0;
  std::vector<double> gaps;
  for (size_t i = 1; i < merged.size(); i++) gaps.push_back(merged[i].first - merged[i - 1].second);
  std::sort(gaps.begin(), gaps.end());
  // With an even count this takes the upper middle value: gaps 2, 3, 5, 9 give 5.
  return gaps[gaps.size() / 2];
}

// One separately placed piece of the name. A piece without ink has zero extents and only advances
// the pen by a gap.
struct unit_t {
  std::string text;
  double x0, x1;  // ink extent relative to the pen at size 1
  bool ink;
};

// Lays the units out from x; returns where the last one ends.
double ring_text_layout(const face_t* face, const face_layout_item_t& style, const std::vector<std::string>& parts,
                        double x, double room, double gap, double reference, overlay_item_list_t* out) {
  std::vector<unit_t> units;
  for (const std::string& p : parts) {
    face_layout_item_t t = style;
    t.text = p.c_str();
    t.x = 0;
    face_text_box_t b{};
    const bool ink = face_measure_text(face, &t, 1, &b) && b.x1 > b.x0;
    units.push_back({p, ink ? b.x0 : 0, ink ? b.x1 : 0, ink});
  }
  int32_t n = 0;
  double width = 0;
  for (size_t i = 0; i < units.size(); i++) {
    if (units[i].ink)
      width += units[i].x1 - units[i].x0;
    if (i + 1 < units.size() || !units[i].ink) n++;
  }
  if (units.size() == 1) n = 0;
  double factor = 1;
  // Gaps tighten first, down to a tenth of reference, and only then does the text narrow, to half
  // at the least. Three pieces 30 wide in total with gap 5 need 40; a room of 35 cuts the gap to
  // 2.5. With a room of 28 and reference 12 the gap stops at 1.2 and factor becomes 25.6 / 30,
  // about 0.85. Below half, the name overruns the room.
  if (width + n * gap > room) {
    gap = std::max(n > 0 ? (room - width) / n : gap, 0.1 * reference);
    if (width + n * gap > room && width > 0) factor = std::max((room - n * gap) / width, 0.5);
  }
  double pen = x;
  for (const unit_t& u : units) {
    if (!u.ink) {
      pen += gap;
      continue;
    }
    if (out->items.size() >= RING_MAX_ITEMS) break;
    face_layout_item_t t = style;
    t.text_size = style.text_size * factor;
    // The inverse scale offsets the smaller text_size, so the text gets narrower but not lower:
    // factor 0.5 gives 2.
    t.text_yscale = factor == 1 ? style.text_yscale : 1 / factor;
    t.align = 0;
    // Puts the left edge of the ink, not the text origin, on the pen, so gaps are measured between
    // inked edges.
    t.x = pen - u.x0 * factor;
    overlay_list_add(out, t, &u.text, nullptr);
    pen += (u.x1 - u.x0) * factor + gap;
  }
  return pen - gap;
}

// Without a band: the name in the strip between the panel's bottom and the
// frame path's, on a backing of the plate (or panel) colour.
void ring_in_bottom_strip(const overlay_t* o, const face_t* face, const face_layout_t* L,
                          const face_layout_item_t& style, overlay_item_list_t* out) {
  const face_layout_item_t* frame = nullptr;
  const face_layout_item_t* panel = nullptr;
  for (uint64_t i = 0; i < L->item_count; i++) {
    const face_layout_item_t& it = L->items[i];
    if (!frame && it.tag == FACE_TAG_FRAME && it.kind == FACE_ITEM_PATH) frame = &it;
    if (!panel && it.tag == FACE_TAG_PANEL) panel = &it;
  }
  if (!frame || !panel) return;
  const face_box_t fb = face_item_bounds(frame), pb = face_item_bounds(panel);
  const double d = fb.y1 - pb.y1;
  // The strip must exist and be at most a twentieth of the frame's height, so a frame 800 high
  // allows 40.
  if (!(d > 0) || d > 0.05 * (fb.y1 - fb.y0)) return;
  const double middle = (pb.y1 + fb.y1) / 2;
  double lo = INFINITY, hi = -INFINITY;
  for (int32_t n = 0; n < frame->cmd_count; n++) {
    double x, y;
    face_path_point(frame, n, &x, &y);
    // Only frame points in the lower half of the strip set the horizontal limits. If there are
    // none, lo and hi stay infinite and the width test below returns.
    if (y < middle || y > fb.y1) continue;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  const double p = style.text_size;
  lo += 1.2 * p;
  hi -= 1.2 * p;
  if (!(hi > lo)) return;
  face_layout_item_t t = style;
  t.text = o->ring_text.c_str();
  t.x = 0;
  t.y = middle;
  face_text_box_t b{};
  if (!face_measure_text(face, &t, 1, &b) || !(b.x1 > b.x0)) return;
  const double w = b.x1 - b.x0;
  // A name 300 wide in a room of 240 gets 0.8. At the floor of 0.5 it may stick out, equally on
  // both sides because start is centred.
  const double factor = w > hi - lo ? std::max((hi - lo) / w, 0.5) : 1;
  const double start = (lo + hi) / 2 - w * factor / 2;
  face_layout_item_t back{};
  back.kind = FACE_ITEM_RECT;
  // The backing goes into the list before the text. It reaches 0.6 of the text size past the name
  // on each side and 0.75 pixel beyond the strip above and below.
  back.x = start - 0.6 * p;
  back.w = w * factor + 1.2 * p;
  back.y = pb.y1 - 0.75;
  back.h = d + 1.5;
  back.fill = o->plate ? o->plate_color : panel->fill;
  back.path_sx = back.path_sy = 1;
  overlay_list_add(out, back, nullptr, nullptr);
  t.text_size = style.text_size * factor;
  t.text_yscale = factor == 1 ? style.text_yscale : 1 / factor;
  t.x = start - b.x0 * factor;
  overlay_list_add(out, t, &o->ring_text, nullptr);
}

}  // namespace

// Moves the band's left edge while its right edge stays. A rectangle is changed in band itself, a
// path through cmds, which must hold band->cmd_count writable commands.
void overlay_ring_band_apply(face_layout_item_t* band, face_path_cmd_t* cmds, double old_left, double new_left) {
  if (band->kind == FACE_ITEM_RECT) {
    const double right = band->x + band->w;
    band->x = new_left;
    band->w = std::max(right - new_left, 0.0);
    return;
  }
  // A frame path: its points on the old edge move.
  for (int32_t n = 0; n < band->cmd_count; n++) {
    // Compares in pixels, then converts back to path units: with scale 2 and offset 10, a stored
    // 45 lies at 100, and moving it to 130 stores 60. path_sx must not be zero.
    const double x = cmds[n].x * band->path_sx + band->path_dx;
    if (std::fabs(x - old_left) <= 0.01) cmds[n].x = (new_left - band->path_dx) / band->path_sx;
  }
}

// Leaves the layout untouched: the name goes into ring_items, and out reports the band's index
// with its old and new left edge, the values overlay_ring_band_apply needs. Returns true on every
// path, so callers must look at out to learn whether a band was found.
bool overlay_ring_layout(const overlay_t* o, const face_t* face, const face_layout_t* L, const overlay_board_map_t* map,
                         overlay_item_list_t* ring_items, overlay_ring_result_t* out) {
  *out = overlay_ring_result_t{};
  const double S = L->overlay_scale > 0 ? L->overlay_scale : L->s;
  face_layout_item_t style{};
  style.kind = FACE_ITEM_TEXT;
  style.fill = o->ring_color;
  style.weight = int32_t(o->ring_weight);
  style.text_size = o->ring_size * S;
  style.path_sx = style.path_sy = 1;
  bool ok = false;
  const font_ref_t font = keyboard_font_for_text(o, face, style.weight, o->ring_text.c_str(), &ok);
  style.own_font = font.data;
  style.own_font_size = font.length;
  band_t band{};
  if (!map->has_wordmark || !find_band(L, map->wordmark, &band)) {
    if (!o->ring_wordmark) ring_in_bottom_strip(o, face, L, style, ring_items);
    return true;
  }
  const face_box_t& wm = map->wordmark;
  double gap = 0.6 * style.text_size, reference = style.text_size;
  std::vector<std::string> parts;
  if (o->ring_wordmark) {
    const face_layout_item_t* first = nullptr;
    for (uint64_t i = 0; i < L->item_count && !first; i++)
      if (L->items[i].tag == FACE_TAG_WORDMARK &&
          (L->items[i].kind == FACE_ITEM_TEXT || L->items[i].kind == FACE_ITEM_PATH))
        first = &L->items[i];
    if (first && first->kind == FACE_ITEM_TEXT) {
      // Replaces the ring's own colour, size and font with those of the wordmark text. Alignment
      // is reset because ring_text_layout measures and places each piece from its left.
      style = *first;
      style.tag = FACE_TAG_NONE;
      style.align = 0;
    } else if (first) {
      // A drawn wordmark: the name as bold glyph outlines of the wordmark's
      // height on its bottom line, in one path.
      style.fill = first->fill;
      style.text_size = wm.y1 - wm.y0;
      style.baseline = 1;
      style.y = wm.y1;
      reference = (wm.y1 - wm.y0) / 0.729;
    }
    const double median = wordmark_median_gap(face, L);
    gap = median > 0 ? median : 0.1 * (wm.y1 - wm.y0);
    parts = o->ring_chars;
    if (first && first->kind == FACE_ITEM_PATH) {
      std::vector<face_path_cmd_t> cmds;
      double pen = wm.x0;
      for (const std::string& c : parts) {
        face_path_cmd_t glyph[RING_GLYPH_POINTS];
        double w = 0;
        const int32_t n = face_glyph_to_path(face, 1, c.c_str(), wm.y1 - wm.y0, pen, wm.y1, glyph, RING_GLYPH_POINTS, &w);
        // A character without an outline, such as a space, only widens the distance by one gap.
        if (n <= 0) {
          pen += gap;
          continue;
        }
        cmds.insert(cmds.end(), glyph, glyph + n);
        pen += w + gap;
      }
      if (!cmds.empty()) {
        face_layout_item_t p{};
        p.kind = FACE_ITEM_PATH;
        p.fill = first->fill;
        // The glyph commands were generated at their pixel positions, so the path needs unit scale
        // and no offset.
        p.path_sx = p.path_sy = 1;
        overlay_list_add(ring_items, p, nullptr, &cmds);
      }
      const double end = pen - gap;
      out->band_found = true;
      out->band_item = band.item;
      out->old_left = band.left;
      out->new_left = std::min(end + gap, band.right);
      out->top = band.top, out->bottom = band.bottom, out->gap = gap;
      return true;
    }
  } else {
    parts.push_back(o->ring_text);
    style.y = (band.top + band.bottom) / 2;
  }
  // Keeps free the original distance between wordmark and band plus four band heights: a band from
  // 200 to 500, 10 high, after a wordmark ending at 190 gives 500 - 10 - 40 = 450. The lower bound
  // leaves at least 2 pixels of room.
  const double limit = std::max(band.right - (band.left - wm.x1) - 4 * (band.bottom - band.top), wm.x0 + 2);
  const double end = ring_text_layout(face, style, parts, wm.x0, limit - wm.x0, gap, reference, ring_items);
  out->band_found = true;
  out->band_item = band.item;
  out->old_left = band.left;
  // Uses the gap from before any tightening, since ring_text_layout changes only its own copy.
  // Capping at band.right keeps the band's width from going negative.
  out->new_left = std::min(end + gap, band.right);
  out->top = band.top, out->bottom = band.bottom, out->gap = gap;
  return true;
}
