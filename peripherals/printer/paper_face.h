// The printed paper drawn inside a calculator's face, as the main window's
// mouse and painting use it.
#pragma once
#include <cstdint>

struct calc_t;

// The point lies on the printed paper drawn in the face.
bool paper_face_hit(calc_t* calc, int32_t x, int32_t y);
// Stops the paper's advance animation in the face.
void paper_motion_reset(calc_t* calc);
// Asks the user whether to tear off the printed paper, and does it.
void paper_confirm_tear_off(calc_t* calc);
