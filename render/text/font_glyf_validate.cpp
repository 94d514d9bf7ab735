// The glyf check: every glyph's outline data, composites followed down to
// their simple glyphs with depth, cycle and point limits.
#include <memory>
#include <new>

#include "render/text/font_validate.h"

namespace {

// Zero has to mean unseen, because the state array starts zeroed.
enum : uint8_t { glyph_unseen = 0, glyph_checking = 1, glyph_checked = 2 };

// Results are kept per glyph, so a component shared by many composites is walked once. depth and
// points hold results only once state says glyph_checked.
struct glyf_check_t {
  const font_record_t* font;
  font_span_t glyf;
  font_span_t loca;
  std::unique_ptr<uint8_t[]> state;
  std::unique_ptr<uint8_t[]> depth;   // levels of composites below a checked glyph
  std::unique_ptr<uint32_t[]> points; // points a checked glyph draws
};

// The short form stores half the offset: 100 stands for byte 200. Each glyph ends where the next
// begins, and start equal to end is an empty glyph.
bool glyf_range(const glyf_check_t& c, uint32_t glyph, uint32_t* start, uint32_t* end) {
  if (c.font->long_loca) {
    *start = c.loca.u32(4 * glyph);
    *end = c.loca.u32(4 * glyph + 4);
  } else {
    *start = 2 * c.loca.u16(2 * glyph);
    *end = 2 * c.loca.u16(2 * glyph + 2);
  }
  return *start <= *end && *end <= c.glyf.size;
}

bool glyf_simple_ok(font_span_t g, uint32_t contours, uint32_t* points) {
  if (!g.has(10, 2 * uint64_t(contours) + 2)) return false;
  uint32_t previous = 0, last_start = 0;
  for (uint32_t i = 0; i < contours; ++i) {
    const uint32_t end = g.u16(10 + 2 * i);
    if (i > 0 && end <= previous) return false;
    // Contour ends 3 and 7 give last_start 4 and 8 points.
    if (i > 0) last_start = previous + 1;
    previous = end;
  }
  const uint32_t n = previous + 1;
  const uint32_t instructions = g.u16(10 + 2 * contours);
  uint64_t at = 10 + 2 * uint64_t(contours) + 2 + instructions;
  if (!g.has(at, 0)) return false;
  uint64_t x_bytes = 0, y_bytes = 0;
  for (uint32_t i = 0; i < n;) {
    if (!g.has(at, 1)) return false;
    const uint32_t flags = g.u8(uint32_t(at++));
    uint32_t repeat = 1;
    // The next byte counts further points with the same flags: 3 there means 4 points in all.
    if (flags & 8) {
      if (!g.has(at, 1)) return false;
      repeat += g.u8(uint32_t(at++));
    }
    if (repeat > n - i) repeat = n - i;
    // The engine looks one point ahead from a contour that starts off the
    // curve: a last contour of one such point would read past the outline.
    if (i + repeat == n && last_start == n - 1 && (flags & 1) == 0) return false;
    // Flag 2 means a 1-byte x; without it flag 16 means no byte, and otherwise x takes 2 bytes.
    // Flags 0x02 for 4 points add 4 bytes of x and 8 of y.
    x_bytes += repeat * uint64_t((flags & 2) ? 1 : (flags & 16) ? 0 : 2);
    y_bytes += repeat * uint64_t((flags & 4) ? 1 : (flags & 32) ? 0 : 2);
    i += repeat;
  }
  if (!g.has(at, x_bytes + y_bytes)) return false;
  *points = n;
  return true;
}

bool glyf_check(glyf_check_t* c, uint32_t glyph, int level);

bool glyf_composite_ok(glyf_check_t* c, font_span_t g, int level, uint32_t* points, uint8_t* below) {
  uint64_t at = 10;
  uint64_t total = 0;
  uint32_t flags = 0;
  *below = 0;
  do {
    if (!g.has(at, 4)) return false;
    flags = g.u16(uint32_t(at));
    const uint32_t component = g.u16(uint32_t(at + 2));
    if ((flags & 2) == 0) return false;  // arguments must be x and y offsets
    // Flags, component and offsets take 6 or 8 bytes, then a scale of 2, 4 or 8 bytes may follow.
    at += 4 + ((flags & 1) ? 4 : 2);
    if (flags & 8) at += 2;
    else if (flags & 0x40) at += 4;
    else if (flags & 0x80) at += 8;
    if (!g.has(at, 0)) return false;
    // The index test comes first, since glyf_check uses component to index its arrays.
    if (component >= c->font->glyph_count || !glyf_check(c, component, level + 1)) return false;
    total += c->points[component];
    if (total > font_max_composite_points) return false;
    if (c->depth[component] + 1 > *below) *below = uint8_t(c->depth[component] + 1);
  } while (flags & 0x20);
  if (flags & 0x100) {
    if (!g.has(at, 2) || !g.has(at + 2, g.u16(uint32_t(at)))) return false;
  }
  *points = uint32_t(total);
  return true;
}

bool glyf_check(glyf_check_t* c, uint32_t glyph, int level) {
  if (level > font_max_composite_depth) return false;
  if (c->state[glyph] == glyph_checking) return false;  // a cycle
  // A glyph first checked near the top may sit too deep from here: at level 3 with 2 levels below,
  // it needs a limit of at least 5.
  if (c->state[glyph] == glyph_checked) return level + c->depth[glyph] <= font_max_composite_depth;
  uint32_t start = 0, end = 0;
  if (!glyf_range(*c, glyph, &start, &end)) return false;
  // Marked before the descent, so a component that leads back here meets glyph_checking. The mark
  // stays after a failure, which ends the whole check anyway.
  c->state[glyph] = glyph_checking;
  uint32_t points = 0;
  uint8_t below = 0;
  // An empty glyph passes with no points.
  if (end > start) {
    const font_span_t g{c->glyf.data + start, end - start};
    if (g.size < 10) return false;
    const int32_t contours = g.s16(0);
    if (contours > 0 && !glyf_simple_ok(g, uint32_t(contours), &points)) return false;
    if (contours < 0 && !glyf_composite_ok(c, g, level, &points, &below)) return false;
  }
  c->points[glyph] = points;
  c->depth[glyph] = below;
  c->state[glyph] = glyph_checked;
  return level + below <= font_max_composite_depth;
}

}  // namespace

bool font_glyf_validate(const font_record_t* record) {
  const uint32_t n = record->glyph_count;  // at most 65535: bounded allocations
  glyf_check_t c{record, record->span(font_table_glyf), record->span(font_table_loca),
                 std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[n]()),
                 std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[n]()),
                 std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[n]())};
  // The nothrow allocations give null when memory runs out, and the font is then rejected.
  if (!c.state || !c.depth || !c.points) return false;
  for (uint32_t g = 0; g < n; ++g) {
    if (!glyf_check(&c, g, 0)) return false;
  }
  return true;
}
