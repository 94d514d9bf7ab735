// The text form of the card in the face: where its name, title and key
// labels go in the band, white on black.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "instance/calc.h"
#include "instance/calc_card.h"
#include "instance/card_face.h"
#include "instance/frame/frame_compose.h"

namespace {

void edges(const card_window_rect_t& r, int32_t out[4]) {
  out[0] = r.left;
  out[1] = r.top;
  out[2] = r.right;
  out[3] = r.bottom;
}

}  // namespace

// Rectangles are mapped from picture points into F, while R is used as it stands for the outline.
// The result is true even when no font fits; black_only then tells the caller to ignore the title
// and labels, which stay zero.
bool card_face_text_layout(const calc_t* calc, const card_window_rect_t& R, const card_window_rect_t& F,
                           const card_band_layout_t& L, card_font_measure_fn measure, void* user,
                           card_face_text_t* out) {
  if (!calc || !out) return false;
  memset(out, 0, sizeof *out);
  const card_info_t* info = card_slot_info(calc);
  if (!info) return false;
  const int32_t pw = frame_width(calc), ph = frame_height(calc);
  out->outline_count = card_face_outline(R, card_is_hp65_kind(calc), uint32_t(info->clipped), out->outline);

  const card_window_rect_t T = card_face_rect({L.title[0], L.title[1], L.title[2], L.title[3]}, F, pw, ph);
  // A row of 12 pixels loses one at the top and bottom and leaves 10 for the font; a row of 11
  // keeps all 11.
  const int32_t d = T.bottom - T.top, inset = d > 11 ? 1 : 0;
  out->title_row[0] = T.left;
  out->title_row[1] = T.top + inset;
  out->title_row[2] = T.right;
  out->title_row[3] = T.bottom - inset;
  // The id stands in for a missing name; with both empty, no brackets are written either.
  const char* name = info->name[0] ? info->name : info->id;
  if (name[0]) snprintf(out->name, sizeof out->name, "[%.*s]", int(sizeof info->name), name);
  const int32_t inner = out->title_row[3] - out->title_row[1];
  out->font_height = card_font_fit(inner, inner, out->name, T.right - T.left, measure, user);
  if (out->font_height == 0) {
    out->black_only = true;
    return true;
  }
  int32_t line = 0, width = 0;
  // If measuring fails, the width counts as 0 and the name starts at the row's right edge.
  if (out->name[0] && !measure(user, out->font_height, out->name, &line, &width)) width = 0;
  out->name_left = T.right - width;
  out->title_right = out->name[0] ? out->name_left - 3 : T.right;
  snprintf(out->title, sizeof out->title, "%.*s", int(sizeof info->title - 1), info->title);
  // This uses the full row height, not the inner one: 12 gives 9.
  out->label_size = std::max(1, 3 * d / 4);
  for (int k = 0; k < CARD_BAND_KEYS; k++) {
    const int32_t* b = L.labels[k];
    edges(card_face_rect({b[0], b[1], b[2], b[3]}, F, pw, ph), out->label_boxes[k]);
    memcpy(out->labels[k], info->labels[k], sizeof out->labels[k]);
    // The raw copy may fill the whole field, so its last byte is forced to 0.
    out->labels[k][sizeof out->labels[k] - 1] = 0;
  }
  return true;
}
