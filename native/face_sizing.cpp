/*
 * Turns away windows that cannot take a face, then picks between fitting and exact sizing and
 * passes the skin builder's result on unchanged.
 */
#include "native/face_sizing.h"

#include "instance/face_skin/skin_state.h"

bool face_size_to_window(calc_t* calc, const face_window_size_t* window) {
  if (!window || !skin_has_face(calc) || window->minimized) return false;
  if (window->client_w <= 0 || window->client_h <= 0) return false;
  if (window->keep_proportions && window->maximized)
    return set_skin_size_to_fit(calc, window->client_w, window->client_h);
  return set_skin_size(calc, window->client_w, window->client_h);
}
