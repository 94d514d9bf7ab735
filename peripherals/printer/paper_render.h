// What the frame composition asks of the paper painter.
#pragma once

struct calc_t;

// Draws the printed paper into the frame's paper area and clears the paper's
// redraw flag; false when the paper could not be drawn whole.
bool paper_render_in_face(calc_t* calc);
