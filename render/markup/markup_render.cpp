/*
 * Walks the markup from left to right, moving a pen by the advance of each character or command. A
 * command isolates its brace group and typesets it by calling markup_render again with its own
 * size and baseline. Where a width is needed before placing, the group is first run with a null
 * canvas, so nested groups may be walked several times. Parsing never fails: an unclosed group
 * runs to the end of the text, and an unknown command is set as plain characters.
 */
#include <algorithm>
#include <cstring>
#include <iterator>

#include "render/markup/markup.h"
#include "render/text/utf8.h"

namespace {

// The length is compared first, so nothing past end is read; p must not lie beyond end.
bool markup_starts(const char* p, const char* end, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return size_t(end - p) >= n && std::memcmp(p, prefix, n) == 0;
}

// A group: its text and where the typesetting resumes after it.
struct markup_group_t {
  const char* begin;
  const char* end;
  const char* after;
};

// begin is the first character inside the brace. Without a closing brace both the group and the
// resume point fall on end.
markup_group_t markup_group_at(const char* begin, const char* end) {
  const char* close = markup_group_end(begin, end);
  return {begin, close, close < end ? close + 1 : end};
}

// Tells whether marks above the group can sit lower. An empty group answers false and so gets the
// tall position.
bool markup_all_of(const markup_group_t& g, const char* letters, bool greek) {
  if (g.begin == g.end) return false;
  // Greek small letters of low height; beta, delta or theta are absent and make the group count as
  // tall.
  static const uint32_t small_greek[] = {0x3B1, 0x3B3, 0x3B5, 0x3B7, 0x3B9, 0x3BA, 0x3BC, 0x3BD, 0x3BF,
                                         0x3C0, 0x3C1, 0x3C2, 0x3C3, 0x3C4, 0x3C5, 0x3C7, 0x3C9};
  for (const char* p = g.begin; p < g.end;) {
    const uint32_t c = utf8_next_lenient(&p);
    if (c < 0x80 && std::strchr(letters, int(c)) != nullptr) continue;
    if (greek && std::find(std::begin(small_greek), std::end(small_greek), c) != std::end(small_greek)) continue;
    return false;
  }
  return true;
}

constexpr const char* markup_low_letters = "acegmnopqrsuvwxyz";

struct markup_size_group_t {
  const char* prefix;
  double factor;
  double shift;  // times s
};

// y grows downwards, so a positive shift lowers the text. At s = 20, \big sets size 32 with its
// baseline 3.6 lower, and \raise sets 14.8 with its baseline 3.4 higher.
constexpr markup_size_group_t markup_size_groups[] = {
    {"\\big{", 1.6, 0.18}, {"\\large{", 1.25, 0}, {"\\small{", 0.84, 0}, {"\\raise{", 0.74, -0.17}};

struct markup_pen_t {
  picture_canvas_t* canvas;
  double x, y, s, d;
  uint32_t color;

  // The width includes the spacing after the group's last character, just as the advance from draw
  // does.
  double measure(const markup_group_t& g, double size) const {
    return markup_render(nullptr, g.begin, g.end, 0, 0, size, d, color);
  }
  // Leaves the pen where it is; the caller adds the advance once its lines and marks are placed.
  double draw(const markup_group_t& g, double x0, double y0, double size) const {
    return markup_render(canvas, g.begin, g.end, x0, y0, size, d, color);
  }
  void rect(double x0, double y0, double x1, double y1) const {
    if (canvas != nullptr) fill_rect(canvas, x0, y0, x1, y1, color);
  }
  void shape(std::initializer_list<picture_point_t> points) const {
    if (canvas != nullptr) fill_polygon(canvas, points.begin(), int32_t(points.size()), color);
  }
};

// \frac{A}{B} and \stack{A}{B}; returns where to resume.
const char* markup_fraction(markup_pen_t* pen, const char* p, const char* end, bool frac) {
  const markup_group_t a = markup_group_at(p, end);
  // The second group counts only when its brace directly follows the first group. In \frac{1}2 the
  // lower part stays empty and the 2 is set afterwards as ordinary text.
  markup_group_t b{a.after, a.after, a.after};
  if (a.end < end && a.after < end && *a.after == '{') b = markup_group_at(a.after + 1, end);
  const double s = pen->s, f = (frac ? 0.72 : 0.8) * s;
  // Both parts are measured first because each is centred in the wider one plus 0.1 s. With s = 20
  // and widths 10 and 16, l is 18 and the parts start 4 and 1 pixels in.
  const double wa = pen->measure(a, f), wb = pen->measure(b, f);
  const double l = std::max(wa, wb) + 0.1 * s;
  pen->draw(a, pen->x + (l - wa) / 2, pen->y - (frac ? 0.66 : 0.78) * s, f);
  pen->draw(b, pen->x + (l - wb) / 2, pen->y + (frac ? 0.32 : 0.36) * s, f);
  if (frac) pen->rect(pen->x, pen->y - 0.43 * s, pen->x + l, pen->y - 0.36 * s);
  pen->x += l;
  return b.after;
}

// The frame is the text plus 0.15 s of padding at each side. The advance adds 0.06 s before the
// frame and 0.08 s after it.
void markup_keycap(markup_pen_t* pen, const markup_group_t& t) {
  const double s = pen->s, k = 0.52 * s, wt = pen->measure(t, k), g = wt + 0.3 * s;
  const double l = pen->x + 0.06 * s, m = pen->y + 0.03 * s, u = 0.055 * s;
  pen->draw(t, l + 0.15 * s, m - 0.17 * s, k);
  pen->rect(l, m - 0.8 * s, l + g, m - 0.8 * s + u);
  pen->rect(l, m - u, l + g, m);
  pen->rect(l, m - 0.8 * s, l + u, m);
  pen->rect(l + g - u, m - 0.8 * s, l + g, m);
  pen->x += 0.14 * s + g;
}

void markup_box(markup_pen_t* pen, const markup_group_t& t) {
  const double s = pen->s, wt = pen->measure(t, s);
  // Padding is at least 0.72 s per side and grows for short text until the box is 2.1 s wide. At s
  // = 20 a text of width 10 gets 16 per side, 42 in all.
  const double h = std::max(0.72 * s, (2.1 * s - wt) / 2);
  pen->draw(t, pen->x + h, pen->y, s);
  const double x = pen->x, o = x + wt + 2 * h, th = 0.27 * s, m = pen->y - 1.62 * s, n = pen->y + 0.48 * s;
  pen->rect(x, m, o, m + th);
  pen->rect(x, n - th, o, n);
  pen->rect(x, m, x + th, n);
  pen->rect(o - th, m, o, n);
  pen->x += wt + 2 * h;
}

void markup_dots(markup_pen_t* pen, const markup_group_t& t, bool two) {
  const double s = pen->s, wt = pen->draw(t, pen->x, pen->y, s);
  const bool low = markup_all_of(t, markup_low_letters, false);
  // Over low letters the dots come down to 0.74 of the height. At s = 20 their centre is 19.2
  // above the baseline instead of 24.4.
  const double q = 0.16 * s, c = pen->y - (low ? 0.74 * s : s) - 0.22 * s, o = pen->x + wt / 2;
  if (two) {
    pen->rect(o - 1.6 * q, c - q / 2, o - 0.6 * q, c + q / 2);
    pen->rect(o + 0.6 * q, c - q / 2, o + 1.6 * q, c + q / 2);
  } else {
    pen->rect(o - q / 2, c - q / 2, o + q / 2, c + q / 2);
  }
  pen->x += wt;
}

enum markup_accent_t { accent_bar, accent_vec, accent_hat };

void markup_accent(markup_pen_t* pen, const markup_group_t& t, markup_accent_t kind) {
  const double s = pen->s, wt = pen->draw(t, pen->x, pen->y, s);
  const char var = markup_var_code(t.begin, t.end);
  // markup_var_code looks only at the first seven characters, so the length test makes sure that
  // nothing follows the variable.
  const bool exact_var = var != 0 && t.end - t.begin == 7;
  // A \var group starts with a backslash and fails the letter test, so its low letters x, y and z
  // are recognised separately.
  const bool low = markup_all_of(t, markup_low_letters, true) || (exact_var && var != 'E');
  const bool bar = kind == accent_bar;
  const double g = bar ? 0.085 * s : 0.07 * s;
  // h is the lower edge of the line. For a bar over a low letter at s = 20 it lies 14.8 + 2.8 =
  // 17.6 above the baseline.
  double h = pen->y - (bar ? 1.0 : 1.04) * s * (low ? 0.74 : 1) - 0.14 * s;
  if (kind == accent_vec && exact_var) h -= 0.08 * s;
  const double a = pen->x + (bar ? 0.12 : 0.22) * wt, b = pen->x + (bar ? 0.88 : 0.78) * wt;
  if (kind != accent_hat) {
    pen->rect(a, h - g, b, h);
    if (kind == accent_vec) {
      // The head is centred on the middle of the line, h - 0.5 g, and its tip reaches 1.6 g beyond
      // the line's end.
      pen->shape({{b + 1.6 * g, h - 0.5 * g}, {b - 2.2 * g, h - 3.2 * g}, {b - 2.2 * g, h + 2.2 * g}});
    }
  } else {
    // The hat is two mirrored strokes that meet at the middle w, their feet 0.42 of the accent's
    // width to either side.
    const double w = (a + b) / 2, e = 0.42 * (b - a), p = h - 0.22 * s, v = h + g, th = 1.6 * g, g2 = 0.9 * g;
    pen->shape({{w - e, v}, {w, p}, {w, p + th}, {w - e + g2, v}});
    pen->shape({{w + e, v}, {w, p}, {w, p + th}, {w + e - g2, v}});
  }
  pen->x += wt;
}

}  // namespace

// The opening brace is already behind text, so the first closing brace at depth 0 is the match.
// From "x^{2}}" the last brace is returned.
const char* markup_group_end(const char* text, const char* end) {
  int depth = 0;
  for (const char* p = text; p < end; ++p) {
    if (*p == '{') {
      ++depth;
    } else if (*p == '}') {
      if (depth == 0) return p;
      --depth;
    }
  }
  return end;
}

char markup_var_code(const char* text, const char* end) {
  if (end - text < 7 || std::memcmp(text, "\\var{", 5) != 0 || text[6] != '}') return 0;
  // strchr also finds the terminating NUL of its list, so a zero character has to be excluded
  // explicitly.
  return std::strchr("Exyz", text[5]) != nullptr && text[5] != 0 ? text[5] : 0;
}

double markup_render(picture_canvas_t* canvas, const char* text, const char* end, double x, double y, double s,
                     double d, uint32_t color) {
  markup_pen_t pen{canvas, x, y, s, d, color};
  const char* p = text;
  while (p < end && *p != 0) {
    if (const char v = markup_var_code(p, end)) {
      // x, y and z are set at 1.2 times the size, while the spacing after them still follows s.
      pen.x += s * d + markup_glyph(canvas, uint32_t(v), pen.x, y, v == 'E' ? s : 1.2 * s, color, true);
      p += 7;
      continue;
    }
    if (markup_starts(p, end, "\\frac{")) {
      p = markup_fraction(&pen, p + 6, end, true);
      continue;
    }
    if (markup_starts(p, end, "\\stack{")) {
      p = markup_fraction(&pen, p + 7, end, false);
      continue;
    }
    bool sized = false;
    // Factors multiply when nested, because the group is rendered with the reduced size as its s:
    // \small inside \small gives 0.84 * 0.84, about 0.71.
    for (const markup_size_group_t& g : markup_size_groups) {
      if (!markup_starts(p, end, g.prefix)) continue;
      const markup_group_t t = markup_group_at(p + std::strlen(g.prefix), end);
      pen.x += pen.draw(t, pen.x, y + g.shift * s, g.factor * s);
      p = t.after;
      sized = true;
      break;
    }
    if (sized) continue;
    struct group_kind_t {
      const char* prefix;
      int kind;
    };
    // Each prefix includes its opening brace and none begins another, so the order of this table
    // does not affect the match.
    static constexpr group_kind_t kinds[] = {{"\\key{", 0}, {"\\box{", 1}, {"\\dot{", 2}, {"\\ddot{", 3},
                                             {"\\bar{", 4}, {"\\vec{", 5}, {"\\hat{", 6}, {"^{", 7}, {"_{", 8}};
    const group_kind_t* found = nullptr;
    for (const group_kind_t& k : kinds) {
      if (markup_starts(p, end, k.prefix)) {
        found = &k;
        break;
      }
    }
    if (found != nullptr) {
      const markup_group_t t = markup_group_at(p + std::strlen(found->prefix), end);
      switch (found->kind) {
        case 0: markup_keycap(&pen, t); break;
        case 1: markup_box(&pen, t); break;
        case 2: markup_dots(&pen, t, false); break;
        case 3: markup_dots(&pen, t, true); break;
        case 4: markup_accent(&pen, t, accent_bar); break;
        case 5: markup_accent(&pen, t, accent_vec); break;
        case 6: markup_accent(&pen, t, accent_hat); break;
        // Superscripts and subscripts both advance the pen, so "_{a}^{b}" sets them one after the
        // other, not stacked.
        case 7: pen.x += pen.draw(t, pen.x, y - 0.5 * s, 0.74 * s); break;
        default: pen.x += pen.draw(t, pen.x, y + 0.32 * s, 0.74 * s); break;
      }
      p = t.after;
      continue;
    }
    const uint32_t c = utf8_next_lenient(&p);
    pen.x += s * d + markup_glyph(canvas, c, pen.x, y, s, color, false);
  }
  return pen.x - x;
}

double markup_draw(picture_canvas_t* canvas, const char* text, double x, double y, double s, double d, uint32_t color) {
  return markup_render(canvas, text, text + std::strlen(text), x, y, s, d, color);
}

double markup_width(const char* text, double s, double d) {
  // Each plain character is followed by s * d, and the one after the last is not part of the
  // visible width. Empty text therefore yields -s * d.
  return markup_render(nullptr, text, text + std::strlen(text), 0, 0, s, d, 0) - s * d;
}
