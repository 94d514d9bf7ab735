// The HP-65 template card: the light label card or the black card, its
// notches, emblem, id, title, star, edge text and the stacked key labels.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "peripherals/cards/card_render_draw.h"
#include "render/markup/markup.h"
#include "render/pixel_blend.h"

namespace {

// Builds the card shape from the intact flags and fills it. Points below `max_y` are pulled up
// onto it, so one outline serves for the whole card (1e300) and for its upper part.
void fill_outline(card_draw_t* d, picture_canvas_t* canvas, double inset, double max_y, uint32_t color, bool* ok) {
  card_point_t p[CARD_OUTLINE_POINTS];
  const uint32_t clipped = (d->pic->tab1_intact ? 0u : 1u) | (d->pic->tab2_intact ? 0u : 2u);
  const int32_t n = card_outline_points(d->W, d->H, true, clipped, inset, p);
  picture_point_t q[CARD_OUTLINE_POINTS];
  for (int32_t i = 0; i < n; i++) q[i] = {p[i].x + (inset > 0 ? 0 : 0), std::min(p[i].y, max_y)};
  *ok = fill_polygon(canvas, q, n, color);
}

void draw_title(card_draw_t* d, picture_canvas_t* canvas, double right) {
  const card_picture_t* p = d->pic;
  char first[96], second[96];
  const char* rest = card_first_line(p->title, first);
  card_first_line(rest, second);
  const bool two = strstr(p->title, "\\\\") != nullptr;
  const char* lines[2] = {first, second};
  const double ys[2] = {0.275, 0.43};
  for (int i = 0; i < (two ? 2 : 1); i++) {
    if (!lines[i][0]) continue;
    double size = 0.128 * d->h;
    const double room = right - 0.07 * d->W;
    double w = markup_width(lines[i], size, 0);
    // Too wide a line loses size in proportion, e.g. a width of 400 in a room of 300 leaves 0.75
    // of the size. It is measured again because the placing below needs the final width.
    if (w > room && w > 0) {
      size *= room / w;
      w = markup_width(lines[i], size, 0);
    }
    // A `title_centre` of 0 means the default of 0.36 W; other values are ten-thousandths of the
    // width. The right limit is applied last, so it wins if both cannot hold.
    double x = std::max(0.07 * d->W, (p->title_centre ? p->title_centre / 10000.0 : 0.36) * d->W - w / 2);
    if (x + w > right) x = right - w;
    const double y = (p->title_shift / 10000.0 + (two ? ys[i] : 0.365)) * d->h;
    const std::string text = lines[i];
    const uint32_t ink = d->ink;
    card_fitted(d, canvas, [=](picture_canvas_t* c) { markup_draw(c, text.c_str(), x, y, size, 0, ink); });
  }
}

// Tells label_stack that two stacked lines would come too close: the upper one has a subscript or
// a descender, or the lower one a superscript or an accent. The raw markup is searched, so letters
// within command names count too.
bool raised_before(const char* line, const char* next) {
  if (strstr(line, "_{") || strpbrk(line, "gjpqy")) return true;
  for (const char* m : {"^{", "\\dot{", "\\ddot{", "\\bar{", "\\hat{", "\\vec{"})
    if (strstr(next, m)) return true;
  return false;
}

// Draws one key's label: an optional \mid{...} part half a column to the left, up to three stacked
// lines centred on the column, and a frame if the text is wrapped in \boxall{...}. Each line is
// fitted as an element of its own.
void label_stack(card_draw_t* d, picture_canvas_t* canvas, const char* text, int column, double shift) {
  const double h = d->h, W = d->W;
  const uint32_t ink = d->ink;
  if (strncmp(text, "\\mid{", 5) == 0) {
    const char* start = text + 5;
    const char* close = markup_group_end(start, start + strlen(start));
    const std::string mid(start, size_t(close - start));
    const double s = 0.14 * h, w = markup_width(mid.c_str(), s, 0.02);
    const double x = card_column_x(d, column - 0.5) - w / 2, y = (0.655 + shift) * h;
    card_fitted(d, canvas, [=](picture_canvas_t* c) { markup_draw(c, mid.c_str(), x, y, s, 0.02, ink); });
    // If `close` stands on the terminator there is no brace to skip, and a step further would read
    // beyond the text.
    text = *close ? close + 1 : close;
    while (*text == ' ') text++;
  }
  std::string body = text;
  const bool boxed = body.rfind("\\boxall{", 0) == 0;
  if (boxed) {
    body = body.substr(8);
    if (!body.empty() && body.back() == '}') body.pop_back();
  }
  std::string lines[3];
  int count = 0;
  size_t at = 0;
  // Lines end at a double backslash or a newline, whichever is nearer; npos is the largest size_t,
  // so min picks the one that exists. For A\\B the first line is A and `at` becomes 3. Text after
  // the third line is not drawn.
  while (count < 3) {
    const size_t bs = body.find("\\\\", at), lf = body.find('\n', at);
    const size_t end = std::min(bs, lf);
    lines[count++] = body.substr(at, std::min<size_t>(end == std::string::npos ? body.size() - at : end - at, 95));
    if (end == std::string::npos) break;
    at = end + (end == bs ? 2 : 1);
  }
  if (count == 1 && lines[0].empty()) return;
  static const double one[1] = {0.71}, one_boxed[1] = {0.72}, two[2] = {0.655, 0.835}, two_boxed[2] = {0.58, 0.75},
                      three[3] = {0.565, 0.715, 0.865};
  const double* ys = count == 1 ? (boxed ? one_boxed : one) : count == 2 ? (boxed ? two_boxed : two) : three;
  const double base = count == 1 ? 0.15 : count == 2 ? 0.14 : 0.118;
  const double cx = card_column_x(d, column);
  double widest = 0, top = 1e300, bottom = -1e300;
  for (int i = 0; i < count; i++) {
    double size = base * h;
    if (count == 1 && card_is_big_sign(lines[i].c_str())) size *= 1.6;
    double y = (ys[i] + shift) * h;
    if (i + 1 < count && raised_before(lines[i].c_str(), lines[i + 1].c_str())) y -= 0.035 * h;
    double w = markup_width(lines[i].c_str(), size, 0.02);
    double hscale = 1;
    // A line may take 0.16 W. It is first squeezed sideways, to 0.8 at the least, and only the
    // excess left comes off the size. With W = 1000, a width of 180 gets a scale of 0.89 and keeps
    // its size; a width of 250 gets 0.8, is still 200 wide, and so has its size cut to 0.8 as
    // well.
    if (w > 0.16 * W && w > 0) {
      hscale = std::max(0.8, 0.16 * W / w);
      if (w * hscale > 0.16 * W) size *= 0.16 * W / (w * hscale);
    }
    // The scale is state that outlasts the call, so it is set before measuring, set again inside
    // the drawing function, and put back to 1 so that later texts are not squeezed.
    markup_set_horizontal_scale(hscale);
    w = markup_width(lines[i].c_str(), size, 0.02);
    const std::string line = lines[i];
    card_fitted(d, canvas, [=](picture_canvas_t* c) {
      markup_set_horizontal_scale(hscale);
      markup_draw(c, line.c_str(), cx - w / 2, y, size, 0.02, ink);
    });
    markup_set_horizontal_scale(1);
    widest = std::max(widest, w);
    top = std::min(top, y - size);
    bottom = std::max(bottom, boxed ? y : y + 0.22 * size);
  }
  if (!boxed) return;
  const double bar = 0.042 * h, x0 = cx - widest / 2 - 0.072 * h, x1 = cx + widest / 2 + 0.072 * h;
  const double y0 = top - 0.088 * h, y1 = bottom + 0.088 * h;
  card_fitted(d, canvas, [=](picture_canvas_t* c) {
    fill_rect(c, x0 - bar, y0 - bar, x1 + bar, y0, ink);
    fill_rect(c, x0 - bar, y1, x1 + bar, y1 + bar, ink);
    fill_rect(c, x0 - bar, y0, x0, y1, ink);
    fill_rect(c, x1, y0, x1 + bar, y1, ink);
  });
}

// The edge text drawn white on black into a work picture, then set a quarter
// turn clockwise along the card's right edge.
void edge_text(card_draw_t* d) {
  const card_picture_t* p = d->pic;
  const double h = d->h, W = d->W;
  const double C = 0.15 * h;
  double D = C;
  const double width = markup_width(p->edge, C, 0.06);
  if (width > 0.82 * h && width > 0) D = C * 0.82 * h / width;
  const int32_t R = int32_t(std::ceil(markup_width(p->edge, D, 0.06))), S = int32_t(std::ceil(1.5 * D));
  if (R + 3 > 8191 || S + 3 > 2047 || R < 0 || S < 0) return;
  const int32_t ww = R + 4, wh = S + 4;
  std::vector<uint32_t> work(size_t(ww) * size_t(wh), 0xFF000000u);
  picture_canvas_t wc{};
  wc.pixels = work.data();
  wc.width = ww;
  wc.height = wh;
  wc.unit_width = W;
  markup_draw(&wc, p->edge, 2, 1.2 * D + 2, D, 0.06, 0xFFFFFFFFu);
  // The strip is copied pixel by pixel, past the markup code's handling of the notch shift, so the
  // shift is applied here to the strip as a whole, judged by its middle.
  const double centre = 0.1 * h + ww / 2.0;
  const double a = d->canvas.notch_shift > 0 && centre > d->canvas.notch_line ? d->canvas.notch_shift : 0;
  const int32_t x0 = int32_t(std::lround(0.957 * W + (C - D) / 2)) + S + 3;
  const int32_t y0 = int32_t(std::lround(0.1 * h - a));
  picture_canvas_t& c = d->canvas;
  for (int32_t r = 0; r < wh; r++) {
    for (int32_t k = 0; k < ww; k++) {
      // Work row 0 lands in the rightmost column and work column 0 in the top row, so the text
      // reads downwards with the letter tops to the right.
      const int32_t x = x0 - r + c.origin_x, y = y0 + k + c.origin_y;
      if (x < 0 || y < 0 || x >= c.width || y >= c.height) continue;
      // White on black makes the low byte the coverage of the text, which is then blended in the
      // label ink.
      blend_coverage_pixel(&c.pixels[size_t(y) * size_t(c.width) + size_t(x)], d->ink,
                           work[size_t(r) * size_t(ww) + size_t(k)] & 0xFF);
    }
  }
}

}  // namespace

// Paints from back to front, so the order of the steps decides what covers what. Returns false
// only if an outline cannot be filled; a dropped element is no failure.
bool card_draw_hp65(card_draw_t* d) {
  const card_picture_t* p = d->pic;
  const double W = d->W, H = d->H, h = d->h;
  d->ink = p->label ? CARD_INK_DARK : CARD_INK_LIGHT;
  picture_canvas_t* canvas = &d->canvas;
  bool ok = false;
  if (p->label) {
    fill_outline(d, canvas, 0, 1e300, CARD_COLOR_EDGE, &ok);
    if (!ok) return false;
    // The light top ends at 0.435 h; where the buffer is lower than the design height, that edge
    // moves up by the difference.
    fill_outline(d, canvas, 0.016 * h, 0.435 * h - (h - H), CARD_COLOR_LIGHT, &ok);
    for (int j = 0; j < CARD_LABELS; j++) {
      const double x = card_column_x(d, j) - 0.078 * W;
      card_in_place(d, canvas, [=](picture_canvas_t* c) { fill_rounded_rect(c, x, 0.46 * h, 0.156 * W, 0.47 * h, 0.06 * h); });
    }
    if (p->tab1_intact) {
      const double u = 0.066 / 1.121 * W;
      const picture_point_t q[4] = {{0, u - 0.025 * h}, {u - 0.025 * h, 0}, {u, 0}, {0, u}};
      fill_polygon(canvas, q, 4, CARD_COLOR_EDGE);
    }
    if (!d->fit) {
      const picture_point_t t[3] = {{0.021 * W, 0.7 * h}, {0.05 * W, 0.54 * h}, {0.05 * W, 0.86 * h}};
      fill_polygon(canvas, t, 3, CARD_COLOR_LIGHT);
    }
  } else {
    fill_outline(d, canvas, 0, 1e300, CARD_COLOR_BLACK, &ok);
    if (!ok) return false;
  }
  card_draw_notches(d, canvas);
  if (!d->fit && !p->badge_none) {
    if (p->label) card_draw_emblem(canvas, 0.948 * W, 0.5 * h, 0.032 * W, 0.36 * h, CARD_COLOR_LIGHT, false);
    else
      card_draw_emblem(canvas, (p->badge_right ? 0.949 : 0.0157) * W, (p->badge_right ? 0.51 : 0.545) * H, 0.0335 * W,
                       0.384 * H, d->ink, !p->badge_right);
  }
  const double id_size = 0.175 * h;
  const double id_w = markup_width(p->id, id_size, 0);
  double id_right = (p->id_right ? p->id_right / 10000.0 : 0.88) * W;
  if (d->fit) id_right = std::min(id_right, 0.88 * W);
  const double id_left = id_right - id_w;
  if (p->id[0]) {
    const double y = (p->id_shift / 10000.0 + 0.4) * h;
    const uint32_t ink = d->ink;
    card_fitted(d, canvas, [=](picture_canvas_t* c) { markup_draw(c, p->id, id_left, y, id_size, 0, ink); });
  }
  if (p->title[0]) draw_title(d, canvas, id_left - 0.025 * W);
  if (p->star && p->n_row[0][0]) {
    char first[96];
    card_first_line(p->n_row[0], first);
    const bool single = strstr(p->n_row[0], "\\\\") == nullptr;
    // Repeats the size and squeeze that label_stack gives the first line, so that the star stands
    // just left of what is drawn there. The two must change together.
    double C = markup_width(first, (single ? 0.15 : 0.14) * h, 0.02);
    if (C > 0.16 * W) C = std::min(C * std::max(0.8, 0.16 * W / C), 0.16 * W);
    const double F = 0.125 * h;
    const double x = std::max(0.075 * W, card_column_x(d, 0) - C / 2 - 0.023 * W) - 0.46 * F;
    const uint32_t ink = d->ink;
    card_fitted(d, canvas, [=](picture_canvas_t* c) { markup_draw(c, "*", x, 0.495 * h + F, F, 0, ink); });
  }
  if (!d->fit && p->edge[0]) edge_text(d);
  markup_set_card_pictures(true);
  for (int j = 0; j < CARD_LABELS; j++) label_stack(d, canvas, p->n_row[j], j, p->label_shift / 10000.0);
  markup_set_card_pictures(false);
  card_draw_graphics(d, canvas, d->ink, d->ink);
  d->ink = CARD_INK_DARK;
  return true;
}
