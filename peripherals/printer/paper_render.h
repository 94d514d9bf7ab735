// What the frame composition asks of the paper painter.
#pragma once

struct paper_t;
struct kml_skin_t;
struct render_state_t;

// Draws the printed paper into the window's frame at the skin's paper area
// and clears the paper's redraw flag; false when the paper could not be
// drawn whole.
bool paper_render_in_face(paper_t* paper, const kml_skin_t* skin, render_state_t* render);
