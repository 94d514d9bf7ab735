// Placeholder until the paper drawn in the face is built: no face shows
// printed paper, so there is nothing to hit, stop or tear off.
#include "peripherals/printer/paper_face.h"

bool paper_face_hit(calc_t* calc, int32_t x, int32_t y) { return false; }
void paper_motion_reset(calc_t* calc) {}
void paper_confirm_tear_off(calc_t* calc) {}
