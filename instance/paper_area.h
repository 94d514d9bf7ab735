// The calculator's paper as the window's mouse and painting meet it: the
// paper button, the printed paper in the picture, the printer's view of the
// calculator and the style the face paper is drawn in.
#pragma once
#include <cstdint>

#include "peripherals/printer/printer_view.h"

struct calc_t;

// The calculator is of the topcat platform.
bool calc_is_topcat(const calc_t* calc);
// The skin has a paper button rectangle, the calculator is a topcat with a
// printer chip and the point lies in that rectangle.
bool paper_area_hit(calc_t* calc, int32_t x, int32_t y);
// The point (picture coordinates) lies on the printed paper.
bool calc_paper_hit(calc_t* calc, int32_t x, int32_t y);
// Stops the paper's advance animation in the face.
void calc_paper_motion_reset(calc_t* calc);

// What the printer code sees of the calculator (all none without one).
printer_view_t calc_printer_view(calc_t* calc);
// Draws the face paper in blue ink or black, with the printer font or as
// dots; the paper strip is drawn again when either changes.
void calc_paper_style(calc_t* calc, bool blue, bool printer_font);
