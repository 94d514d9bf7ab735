// Placeholder until the magnified display fit is built: it never succeeds
// (the plain layout stays), and annunciator masks are not placed.
#include "skins/face_services.h"

bool face_fit_display(const render_rect_t* display, const render_rect_t* digits, double pitch, int32_t count,
                      const render_rect_t* annunciators, int32_t annunciator_count, face_fit_t* fit) {
  return false;
}

bool face_layout_annunciator(const face_layout_t* layout, int32_t index, render_rect_t* rect) { return false; }
