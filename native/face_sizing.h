// How a face skin follows the window: whenever the client area changes size
// the face is built again at the size the window needs, so it is drawn 1:1
// instead of the design-size picture being scaled.
#pragma once
#include <cstdint>

struct calc_t;

// What the window tells about its client area.
struct face_window_size_t {
  int32_t client_w, client_h;
  bool minimized, maximized;
  bool keep_proportions;  // the shell's Keep Proportions setting
};

// Builds the window's face for its client area: in a maximised window with
// Keep Proportions on, the largest size of the face that fits; otherwise the
// client size. Nothing for a bitmap skin, a minimised window or an empty
// client. False when nothing was built; a failed build leaves the window's
// picture as it was (the shell then scales that one).
bool face_size_to_window(calc_t* calc, const face_window_size_t* window);
