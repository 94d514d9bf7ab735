// The HP-67/97 card: tab bands, side numbers and rules of a labelled card,
// the emblem, title, id, turned text and the key labels of the f and n rows.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "peripherals/cards/card_render_draw.h"
#include "render/markup/markup.h"

namespace {

void fill_outline(card_draw_t* d, picture_canvas_t* canvas, uint32_t color, bool* ok) {
  card_point_t p[CARD_OUTLINE_POINTS];
  const uint32_t clipped = (d->pic->tab1_intact ? 0u : 1u) | (d->pic->tab2_intact ? 0u : 2u);
  const int32_t n = card_outline_points(d->W, d->H, false, clipped, 0, p);
  picture_point_t q[CARD_OUTLINE_POINTS];
  for (int32_t i = 0; i < n; i++) q[i] = {p[i].x, p[i].y};
  *ok = fill_polygon(canvas, q, n, color);
}

// Draws one side's marks in coordinates of the upper left corner; side 2 gets the same code on the
// turned buffer. `s` is the length the corner cut takes on both edges.
void side_number(card_draw_t* d, picture_canvas_t* canvas, const char* text, bool stripes, double s) {
  if (stripes) {
    for (int i = 0; i < 3; i++) {
      // The three stripes follow the line x + y = s. With s = 100 they start at x = 0, 36 and 72
      // and are 22 wide in x, which leaves gaps of 14.
      const double k = 0.36 * i, up = 0.052 * d->h;
      const picture_point_t q[4] = {{k * s, (1 - k) * s},
                                    {(0.22 + k) * s, (1 - 0.22 - k) * s},
                                    {(0.22 + k) * s, (1 - 0.22 - k) * s - up},
                                    {k * s, (1 - k) * s - up}};
      fill_polygon(canvas, q, 4, CARD_INK_DARK);
    }
  }
  if (d->fit && d->fit->band_mode) return;
  const picture_point_t t[3] = {{0.02 * d->W, 0.39 * d->h}, {0.046 * d->W, 0.235 * d->h}, {0.046 * d->W, 0.545 * d->h}};
  fill_polygon(canvas, t, 3, CARD_INK_DARK);
  markup_draw(canvas, text, 0.047 * d->W, 0.466 * d->h, 0.136 * d->h, 0, CARD_INK_DARK);
}

// Draws a one-line label centred on its column, after an optional \mid{...} part half a column to
// the left. Unlike on the HP-65 card, too wide a text only loses size and is not squeezed
// sideways. `y` is the baseline and `factor` the share of W a label may take.
void key_label(card_draw_t* d, picture_canvas_t* canvas, const char* text, int column, double y, uint32_t color,
               double factor) {
  const double size = 0.122 * d->h;
  if (strncmp(text, "\\mid{", 5) == 0) {
    const char* start = text + 5;
    const char* close = markup_group_end(start, start + strlen(start));
    const double mx = ((column - 0.5) * 0.172 + 0.142) * d->W;
    const std::string mid(start, size_t(close - start));
    // The captures are references to locals, so card_fitted has to run the function before it
    // returns.
    card_fitted(d, canvas, [&](picture_canvas_t* c) {
      const double w = markup_width(mid.c_str(), size, 0.02);
      markup_draw(c, mid.c_str(), mx - w / 2, y, size, 0.02, color);
    });
    text = *close ? close + 1 : close;
    while (*text == ' ') text++;
  }
  if (!*text) return;
  const double s = card_is_big_sign(text) ? 1.6 * size : size;
  double w = markup_width(text, s, 0.02);
  const double room = factor * d->W;
  const double fs = w > room && w > 0 ? s * room / w : s;
  w = markup_width(text, fs, 0.02);
  const double cx = (column * 0.172 + 0.142) * d->W;
  card_fitted(d, canvas, [&](picture_canvas_t* c) { markup_draw(c, text, cx - w / 2, y, fs, 0.02, color); });
}

// A title line, its size shrunk so its width is at most E.
void title_line(card_draw_t* d, picture_canvas_t* canvas, const char* line, double size, double spacing, double y,
                uint32_t color) {
  // 0.68 W is the span from 0.075 W to 0.755 W, so a shrunk line can keep both limits applied
  // below.
  const double room = 0.68 * d->W;
  double w = markup_width(line, size, spacing);
  if (w > room && w > 0) {
    size *= room / w;
    w = markup_width(line, size, spacing);
  }
  double x = std::max(0.075 * d->W, (d->pic->reversible ? 0.4 : 0.36) * d->W - w / 2);
  if (x + w > 0.755 * d->W) x = 0.755 * d->W - w;
  card_fitted(d, canvas, [&](picture_canvas_t* c) { markup_draw(c, line, x, y, size, spacing, color); });
}

}  // namespace

bool card_draw_hp67(card_draw_t* d, uint32_t card_color) {
  const card_picture_t* p = d->pic;
  const double W = d->W, H = d->H, h = d->h;
  const double u = 0.066 / 1.121 * W, v = 0.024 * h;
  const bool band_mode = d->fit && d->fit->band_mode;
  // The copy draws into the same pixels but without the notch shift, for shapes placed by the
  // buffer height H rather than the design height h: the outline, the tabs and the gold emblem.
  picture_canvas_t flat = d->canvas;  // no lower shift
  flat.notch_shift = 0;
  bool ok = false;
  fill_outline(d, &flat, p->label ? CARD_COLOR_LIGHT : card_color, &ok);
  if (!ok) return false;
  if (!p->label) {
    if (p->tab1_intact) {
      const picture_point_t q[4] = {{W - u, H}, {W - u + v, H}, {W, H - u + v}, {W, H - u}};
      fill_polygon(&flat, q, 4, CARD_COLOR_TAB);
    }
    if (p->tab2_intact) {
      const picture_point_t q[4] = {{u, 0}, {u - v, 0}, {0, u - v}, {0, u}};
      fill_polygon(&flat, q, 4, CARD_COLOR_TAB);
    }
  }
  picture_canvas_t* canvas = &d->canvas;
  card_draw_notches(d, canvas);
  if (p->label) {
    // Tab 2 is the upper left corner here and tab 1 the lower right one, so the stripes of side 1
    // depend on tab 2 and those of side 2, drawn turned, on tab 1.
    side_number(d, canvas, "1", p->tab2_intact, u);
    card_draw_turned(d, [&](card_draw_t* t, picture_canvas_t* c) { side_number(t, c, "2", p->tab1_intact, u); });
    auto rule = [&](double x0, double x1, double y0, double y1, bool in_place) {
      auto draw = [=](picture_canvas_t* c) { fill_rect(c, x0 * W, y0 * h, x1 * W, y1 * h, CARD_INK_DARK); };
      if (in_place) card_in_place(d, canvas, draw);
      else draw(canvas);
    };
    if (band_mode) {
      rule(0.067, 0.902, 0.065, 0.127, true);
      rule(0.067, 0.902, 0.95, 0.975, true);
    } else {
      rule(0.057, 0.925, 0, 0.091, false);
      rule(0.052, 0.927, 0.95, 1, false);
    }
    // Six separators stand midway between the five columns and beyond both ends. The last lies at
    // 0.916 W; in band mode the limit of 0.893 puts its right edge at 0.9015, just inside the
    // rules that end at 0.902.
    for (int j = 0; j <= 5; j++) {
      double cx = ((j - 0.5) * 0.172 + 0.142);
      if (band_mode) cx = std::min(cx, 0.893);
      rule(cx - 0.0085, cx + 0.0085, 0.865, band_mode ? 0.975 : 1, band_mode);
    }
    if (!band_mode && !p->badge_none) card_draw_emblem(canvas, 0.013 * W, 0.545 * h, 0.033 * W, 0.38 * h, CARD_INK_DARK, false);
  } else if (!p->badge_none && !band_mode) {
    card_draw_emblem(&flat, 0.0146 * W, 0.409 * H, 0.045 * W, 0.51 * H, CARD_COLOR_GOLD, false);
  }
  const uint32_t ink = p->label ? CARD_INK_DARK : CARD_INK_LIGHT;
  const uint32_t title_color = p->label ? CARD_INK_DARK : CARD_COLOR_GOLD;
  const double C = 0.122 * h;
  if (p->title[0]) {
    char first[96];
    const char* second = card_first_line(p->title, first);
    const bool two = strstr(p->title, "\\\\") != nullptr;
    const uint32_t color = p->title_gold ? title_color : ink;
    const double spacing = two ? 0.02 : 0.08, size = two ? 0.95 * C : C;
    // A reversible card shows only the first title line, lower down at 0.6 h.
    if (p->reversible) {
      title_line(d, canvas, first, size, spacing, 0.6 * h, color);
    } else if (two) {
      title_line(d, canvas, first, size, spacing, 0.29 * h, color);
      char rest[96];
      card_first_line(second, rest);
      title_line(d, canvas, rest, size, spacing, 0.43 * h, color);
    } else {
      title_line(d, canvas, first, size, spacing, 0.372 * h, color);
    }
  }
  if (p->id[0]) {
    const double w = markup_width(p->id, C, 0.06);
    double x = (p->reversible ? 0.85 : 0.769) * W;
    // In band mode the id moves left until its right end is at 0.9 W at most.
    if (band_mode) x = std::min(x, 0.9 * W - w);
    const double y = (p->reversible ? 0.6 : 0.366) * h;
    card_fitted(d, canvas, [&](picture_canvas_t* c) { markup_draw(c, p->id, x, y, C, 0.06, title_color); });
  }
  if (p->turned[0]) {
    card_draw_turned(d, [&](card_draw_t* t, picture_canvas_t* c) {
      double size = C, w = markup_width(p->turned, size, 0.08);
      if (w > 0.68 * W && w > 0) {
        size *= 0.68 * W / w;
        w = markup_width(p->turned, size, 0.08);
      }
      const double x = std::max(0.075 * W, 0.4 * W - std::min(w, 0.68 * W) / 2);
      card_fitted(t, c, [&](picture_canvas_t* cc) { markup_draw(cc, p->turned, x, 0.232 * h, size, 0.08, CARD_INK_LIGHT); });
    });
  }
  // The f row belongs to the card's other way up. Drawn on the turned buffer at the same 0.89 h as
  // an unlabelled card's n row, it stands at the lower edge once the card is turned. The loop
  // below therefore leaves it out.
  if (p->reversible) {
    card_draw_turned(d, [&](card_draw_t* t, picture_canvas_t* c) {
      for (int j = 0; j < CARD_LABELS; j++) key_label(t, c, p->f_row[j], j, 0.89 * h, CARD_INK_LIGHT, 0.165);
    });
  }
  for (int j = 0; j < CARD_LABELS; j++) {
    // The emblem's box ends at 0.0596 W. The first label, centred on 0.142 W, could start at
    // 0.0595 W with a share of 0.165 but starts no further left than 0.0636 W with 0.1568, which
    // keeps it clear.
    const double G = j == 0 && !p->label && !p->badge_none && !band_mode ? 0.1568 : 0.165;
    if (!p->reversible) key_label(d, canvas, p->f_row[j], j, 0.64 * h, title_color, G);
    const char* n = p->n_row[j];
    // On an unlabelled card that is not reversible, a two-line n label puts its first line at the
    // height of the f row, in the n row's ink, and the rest in the usual place.
    if (strstr(n, "\\\\") && !p->reversible && !p->label) {
      char first[96];
      n = card_first_line(n, first);
      key_label(d, canvas, first, j, 0.64 * h, ink, G);
    }
    key_label(d, canvas, n, j, (p->label ? 0.82 : 0.89) * h, ink, G);
  }
  card_draw_graphics(d, canvas, CARD_INK_LIGHT, CARD_COLOR_GOLD);
  return true;
}
