// Placeholder until the face layout is built: there are no faces, and the
// magnified display fit never succeeds (the plain layout stays).
#include "skins/face_services.h"

int32_t face_content_width(const face_t* face) { return 0; }
int32_t face_content_height(const face_t* face) { return 0; }

bool face_fit_display(const render_rect_t* display, const render_rect_t* digits, double pitch, int32_t count,
                      const render_rect_t* annunciators, int32_t annunciator_count, face_fit_t* fit) {
  return false;
}

bool face_layout_annunciator(const face_layout_t* layout, int32_t index, render_rect_t* rect) { return false; }
