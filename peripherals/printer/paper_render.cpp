// paper_render: the paper drawn oversampled in black and white, glyph by
// glyph or dot by dot, reduced to coverage, its glyphs' ink matched to their
// dots, then coloured.
#include "peripherals/printer/paper_render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/util/diagnostics.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_lines.h"
#include "peripherals/printer/printer_charsets.h"
#include "peripherals/printer/printer_font.h"
#include "peripherals/printer/printer_kind.h"
#include "peripherals/printer/printer_view.h"

namespace {

// Draws paper lines into a black-and-white picture several times larger than the target and
// averages it down to a coverage for each output pixel. Lines that can be read as characters use
// font glyphs, cached for one rendering, and the rest use plain dots. A later pass walks the same
// lines again and thickens glyphs that came out lighter than their dots, so it must run after the
// averaging and before the coverage is turned into colours.
enum { LINE_CHARS = 24, GAIN_STEPS = 24 };

// The oversampled black-and-white picture (1 = ink) with a row clip.
struct work_t {
  int32_t width, height;
  std::vector<uint8_t> ink;
  int32_t clip_top, clip_bottom;

  // Fills a rectangle whose right and bottom edges are excluded, cut to the picture's width and to
  // the current row clip.
  void fill(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    x0 = std::max<int64_t>(x0, 0), x1 = std::min<int64_t>(x1, width);
    y0 = std::max<int64_t>(y0, clip_top), y1 = std::min<int64_t>(y1, clip_bottom);
    for (int64_t y = y0; y < y1; y++)
      if (x1 > x0) memset(&ink[size_t(y) * size_t(width) + size_t(x0)], 1, size_t(x1 - x0));
  }
};

// A glyph rasterised once per rendering (all glyphs share one scale).
struct glyph_bitmap_t {
  // Set even when the glyph turns out to have no area, so an empty glyph is not measured again.
  bool made = false;
  int32_t x0 = 0, y0 = 0, width = 0, height = 0;
  std::vector<uint8_t> ink;
};

struct renderer_t {
  const printer_view_t* view;
  int kind;
  double H, w;  // work pixels per dot column and per dot row
  float scale_x, scale_y;
  work_t work;
  std::vector<glyph_bitmap_t> glyphs;
};

// Takes the largest factor from 8 down to 3 that uses at most a quarter of the work limit, which
// is 8,000,000 work pixels. A target of 400 x 300 gets 8 (7,680,000), one of 1000 x 500 gets 4
// (exactly 8,000,000). The fallback 2 is not checked here; the caller tests it against the full
// limit.
int oversampling(int32_t width, int32_t height) {
  for (int s = 8; s >= 3; s--)
    if (uint64_t(width) * uint64_t(height) * uint64_t(s * s) * 4 <= PAPER_RENDER_WORK_MAX) return s;
  return 2;
}

const char* printer_name(int kind) {
  if (kind == PRINTER_KIND_PICK) return "PICK";
  if (kind == PRINTER_KIND_HP10) return "HP-10";
  return "HP-41";
}

void note_missing_glyph(const renderer_t& r, int glyph) {
  // Kept for the life of the program, so each missing glyph is reported once for a printer kind
  // and not on each redraw.
  static bool told[4][128];
  if (glyph < 0 || glyph > 127 || r.kind < 0 || r.kind > 3 || told[r.kind][glyph]) return;
  told[r.kind][glyph] = true;
  diag_error("Vantrel+: the HP printer font has no glyph for %s code %d (%s); drawing the ROM dot pattern.\n",
             printer_name(r.kind), glyph, printer_code_name(r.view, glyph));
}

// Dot row k of column j of the line whose top is E.
void fill_dot(renderer_t& r, int64_t E, int j, int k) {
  // Both edges are rounded from the dot grid, so the right edge of one dot is the left edge of the
  // next and no seam opens at fractional scales. The 2 skips the blank rows on top of a line: at 4
  // work pixels a row, bit 0 covers rows 8 to 11 below E.
  r.work.fill(std::lround(j * r.H), E + std::lround((k + 2) * r.w), std::lround((j + 1) * r.H),
              E + std::lround((k + 3) * r.w));
}

void fill_dots(renderer_t& r, const uint8_t* line, int64_t E, int first, int end) {
  for (int j = std::max(first, 0); j < end && j < PAPER_COLUMNS; j++)
    for (int k = 0; k < 8; k++)
      if (line[j] >> k & 1) fill_dot(r, E, j, k);
}

const glyph_bitmap_t& glyph_bitmap(renderer_t& r, int glyph) {
  glyph_bitmap_t& g = r.glyphs[size_t(glyph)];
  if (g.made) return g;
  g.made = true;
  const stbtt_fontinfo* tt = &printer_font()->tt;
  int x0, y0, x1, y1;
  stbtt_GetGlyphBitmapBox(tt, glyph, r.scale_x, r.scale_y, &x0, &y0, &x1, &y1);
  if (x1 <= x0 || y1 <= y0) return g;
  std::vector<uint8_t> coverage(size_t(x1 - x0) * size_t(y1 - y0));
  stbtt_MakeGlyphBitmap(tt, coverage.data(), x1 - x0, y1 - y0, x1 - x0, r.scale_x, r.scale_y, glyph);
  g.x0 = x0, g.y0 = y0, g.width = x1 - x0, g.height = y1 - y0;
  g.ink.resize(coverage.size());
  // Without antialiasing: a work pixel is ink when its centre lies inside.
  for (size_t i = 0; i < coverage.size(); i++) g.ink[i] = coverage[i] >= 128;
  return g;
}

void draw_glyph(renderer_t& r, int glyph, int32_t column, int64_t E) {
  const glyph_bitmap_t& g = glyph_bitmap(r, glyph);
  // Puts the font's first dot column on the centre of the paper's column. Dividing H by the font's
  // column pitch gives work pixels per font unit.
  const int64_t ox = std::lround((column + 0.5) * r.H - PRINTER_FONT_FIRST_COLUMN * (r.H / PRINTER_FONT_COLUMN));
  // Row 8 of the line holds bit 6, and its centre lies at 8.5 rows; the font's bottom dot row is
  // placed there.
  const int64_t oy = std::lround(8.5 * r.w + double(E) + PRINTER_FONT_BOTTOM_ROW * (r.w / PRINTER_FONT_ROW));
  for (int32_t y = 0; y < g.height; y++) {
    const int64_t wy = oy + g.y0 + y;
    if (wy < r.work.clip_top || wy >= r.work.clip_bottom) continue;
    for (int32_t x = 0; x < g.width; x++) {
      const int64_t wx = ox + g.x0 + x;
      // Only ink is written, so overlapping glyph boxes do not erase each other.
      if (wx >= 0 && wx < r.work.width && g.ink[size_t(y) * size_t(g.width) + size_t(x)])
        r.work.ink[size_t(wy) * size_t(r.work.width) + size_t(wx)] = 1;
    }
  }
}

int32_t first_line(double scroll) { return scroll <= 10 ? 0 : int32_t(std::trunc(scroll / 10)) - 1; }

void draw_lines(renderer_t& r, const paper_view_t& v) {
  const int32_t lines = paper_lines(r.view->paper);
  paper_char_t chars[LINE_CHARS];
  for (int32_t i = std::max(first_line(v.scroll), 0); i < lines; i++) {
    const int64_t E = std::lround((10.0 * i + 10 - v.scroll) * r.w);
    // Lines run downwards, so the first one below the picture ends the loop.
    if (E >= r.work.height) break;
    if (double(E) + 10 * r.w < 0) continue;
    const uint8_t* line = paper_row(r.view->paper, i);
    const int n = paper_line_chars(r.view, i, chars, LINE_CHARS);
    // The clip of the previous line is still set, and dots of this line would be cut by it.
    r.work.clip_top = 0, r.work.clip_bottom = r.work.height;
    if (n < 0) {
      fill_dots(r, line, E, 0, PAPER_COLUMNS);
      continue;
    }
    // Holds glyphs to dot rows 2 to 9 of their own line, so a tall outline cannot run into its
    // neighbours.
    r.work.clip_top = int32_t(std::clamp<int64_t>(E + std::lround(2 * r.w), 0, r.work.height));
    r.work.clip_bottom = int32_t(std::clamp<int64_t>(E + std::lround(10 * r.w), 0, r.work.height));
    for (int c = 0; c < n; c++) {
      if (chars[c].code == 32) continue;
      const int glyph = printer_font_glyph(chars[c].code);
      // Index 0 counts as having no glyph; the five dot columns are drawn instead.
      if (glyph > 0) {
        draw_glyph(r, glyph, chars[c].x, E);
      } else {
        note_missing_glyph(r, chars[c].glyph);
        fill_dots(r, line, E, chars[c].x, chars[c].x + 5);
      }
    }
  }
}

// Coverage of each output pixel: the share of its s x s work pixels in ink.
void reduce(const work_t& work, int s, const paper_view_t& v, std::vector<float>* coverage) {
  // With s = 8 a pixel averages 64 work pixels, so 16 in ink give a coverage of 0.25.
  const float area = float(s * s);
  for (int32_t y = 0; y < v.height; y++)
    for (int32_t x = 0; x < v.width; x++) {
      int count = 0;
      for (int dy = 0; dy < s; dy++) {
        const uint8_t* p = &work.ink[size_t(y * s + dy) * size_t(work.width) + size_t(x * s)];
        for (int dx = 0; dx < s; dx++) count += p[dx];
      }
      (*coverage)[size_t(y) * size_t(v.width) + size_t(x)] = float(count) / area;
    }
}

int set_dots(const uint8_t* line, int32_t column) {
  int d = 0;
  for (int j = column; j < column + 5 && j < PAPER_COLUMNS; j++)
    if (j >= 0) d += __builtin_popcount(line[j]);
  return d;
}

// Each drawn glyph gets as much ink as the dots it stands for.
void match_ink(const renderer_t& r, const paper_view_t& v, std::vector<float>* coverage) {
  // Repeats the walk of draw_lines, but in output pixels. A line that cannot be read returns -1
  // characters, so the inner loop skips it.
  const int32_t lines = paper_lines(r.view->paper);
  paper_char_t chars[LINE_CHARS];
  for (int32_t i = std::max(first_line(v.scroll), 0); i < lines; i++) {
    const double G = (10.0 * i + 10 - v.scroll) * v.y_scale;
    if (G >= v.height) break;
    if (G + 10 * v.y_scale < 0) continue;
    const int n = paper_line_chars(r.view, i, chars, LINE_CHARS);
    const uint8_t* line = paper_row(r.view->paper, i);
    for (int c = 0; c < n; c++) {
      // Blanks and characters drawn as dots already have the right ink.
      if (chars[c].code == 0 || chars[c].code == 32 || printer_font_glyph(chars[c].code) == 0) continue;
      const int64_t top = int64_t(std::floor(G + 2 * v.y_scale)), bottom = int64_t(std::ceil(G + 10 * v.y_scale));
      // The box takes in the two gap columns to the left. For glyphs 7 columns apart it begins
      // exactly where the previous box ended, so no pixel is scaled twice.
      const int64_t left = std::clamp<int64_t>(std::lround((chars[c].x - 2) * v.x_scale), 0, v.width);
      const int64_t right = std::clamp<int64_t>(std::lround((chars[c].x + 5) * v.x_scale), 0, v.width);
      // A glyph cut by the top or bottom edge is left as drawn, because its visible part cannot be
      // compared with the dots of the whole glyph.
      if (right <= left || top < 0 || bottom > v.height || bottom <= top) continue;
      double T = 0;
      for (int64_t y = top; y < bottom; y++)
        for (int64_t x = left; x < right; x++) T += (*coverage)[size_t(y) * size_t(v.width) + size_t(x)];
      // The ink wanted is the dot count times the pixel area of a dot: 15 dots at 2 x 2 pixels
      // give 60.
      const double A = set_dots(line, chars[c].x) * v.x_scale * v.y_scale;
      // Ink is only added: a glyph already dark enough stays as it is, and one without coverage
      // has nothing to scale.
      if (!(T > 0 && T < A)) continue;
      // Pixels saturate at 1, so the gain cannot be had by one division and is found by halving
      // the range from 1 to 8. `low` is the largest gain tried that still gives too little ink; it
      // nears 8 if even that is not enough.
      double low = 1, high = 8;
      for (int step = 0; step < GAIN_STEPS; step++) {
        const double g = (low + high) / 2;
        double sum = 0;
        for (int64_t y = top; y < bottom; y++)
          for (int64_t x = left; x < right; x++)
            sum += std::min(1.0, g * (*coverage)[size_t(y) * size_t(v.width) + size_t(x)]);
        (sum < A ? low : high) = g;
      }
      for (int64_t y = top; y < bottom; y++)
        for (int64_t x = left; x < right; x++) {
          float& c2 = (*coverage)[size_t(y) * size_t(v.width) + size_t(x)];
          c2 = float(std::min(1.0, low * c2));
        }
    }
  }
}

uint32_t channel(uint32_t rgb, int shift) { return rgb >> shift & 0xFF; }

uint32_t blend(uint32_t paper, uint32_t ink, float c) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double p = channel(paper, shift), k = channel(ink, shift);
    // Coverage 0 gives the paper colour and 1 the ink: from 255 to 0 at 0.25 the channel becomes
    // 191.
    out |= uint32_t(std::lround(p + (k - p) * c)) << shift;
  }
  return out;
}

}  // namespace

bool paper_uses_font(const printer_view_t* view, bool dot_matrix_style, bool printer_font_style) {
  // The font is loaded only once the choice has fallen on it.
  return paper_kind_choose(view, !dot_matrix_style, printer_font_style) && printer_font_load();
}

bool paper_render(const printer_view_t* view, int kind, const paper_view_t* v, uint32_t* pixels, uint32_t paper_rgb,
                  uint32_t ink_rgb) {
  if (!view || !view->paper || !view->paper->rows || !v || !pixels || v->width <= 0 || v->height <= 0 ||
      !(v->x_scale > 0) || !(v->y_scale > 0) || !std::isfinite(v->scroll) || !printer_font_load())
    return false;
  const int s = oversampling(v->width, v->height);
  if (uint64_t(v->width) * uint64_t(v->height) * uint64_t(s * s) > PAPER_RENDER_WORK_MAX) return false;
  renderer_t r{view, kind, s * v->x_scale, s * v->y_scale, 0, 0, {}, {}};
  // The em is rounded to whole work pixels and kept at 1 or more, so a tiny scale does not lead to
  // a font size of zero.
  const double em = std::max(1.0, double(std::lround(PRINTER_FONT_EM * r.w / PRINTER_FONT_ROW)));
  r.scale_y = float(em / PRINTER_FONT_EM);
  // Stretches the glyphs sideways so that their column pitch follows H as their row pitch follows
  // w, even when the two output scales differ.
  r.scale_x = float(r.scale_y * (r.H / PRINTER_FONT_COLUMN) / (r.w / PRINTER_FONT_ROW));
  r.work.width = v->width * s, r.work.height = v->height * s;
  std::vector<float> coverage;
  try {
    r.work.ink.assign(size_t(r.work.width) * size_t(r.work.height), 0);
    // One entry for each glyph of the font, indexed by glyph number. The size stays fixed while
    // drawing, so references into it remain valid.
    r.glyphs.resize(size_t(printer_font()->tt.numGlyphs));
    coverage.assign(size_t(v->width) * size_t(v->height), 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  draw_lines(r, *v);
  reduce(r.work, s, *v, &coverage);
  match_ink(r, *v, &coverage);
  for (size_t i = 0; i < coverage.size(); i++) pixels[i] = blend(paper_rgb & 0xFFFFFF, ink_rgb & 0xFFFFFF, coverage[i]);
  return true;
}
