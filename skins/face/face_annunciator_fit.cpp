// face_annunciator_fit_ink: annunciator labels widened to the ink of their
// texts, so that no label is cut off by its own rectangle.
#include <algorithm>
#include <cmath>

#include "skins/face/face_layout.h"

void face_annunciator_fit_ink(const face_t* face, face_layout_t* L) {
  const face_font_services_t* services = face_font_services();
  if (face == nullptr || L == nullptr || L->ann_count <= 0 || services == nullptr ||
      services->annunciator_ink == nullptr)
    return;
  face_px_rect_t ink[FACE_MAX_ANNUNCIATORS];
  if (!services->annunciator_ink(face, L, face->matrix_cols > 0, ink)) return;
  int32_t vertical = 0;
  for (int32_t i = 0; i < L->ann_count; i++) {
    const face_px_rect_t& b = ink[i];
    if (b.w <= 0 || b.h <= 0) continue;
    face_px_rect_t& r = L->ann_rect[i];
    const double cx = L->display.x + r.x + r.w / 2.0, cy = L->display.y + r.y + r.h / 2.0;
    // The centre stays put and the side where the ink reaches farther sets the growth: a label
    // from 10 to 30 with ink from 12 to 34 has its centre at 20, needs 14 - 10 = 4 more and
    // becomes 6 to 34.
    const int32_t grow = int32_t(std::ceil(std::max(b.x + b.w - cx, cx - b.x) - r.w / 2.0));
    if (grow > 0) r.x -= grow, r.w += 2 * grow;
    vertical = std::max(vertical, int32_t(std::ceil(std::max(b.y + b.h - cy, cy - b.y) - r.h / 2.0)));
  }
  if (vertical <= 0) return;
  // Every label takes the largest vertical growth, even one without ink, so labels of equal height
  // on one level stay so.
  for (int32_t i = 0; i < L->ann_count; i++) L->ann_rect[i].y -= vertical, L->ann_rect[i].h += 2 * vertical;
}
