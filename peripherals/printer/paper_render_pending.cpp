// Placeholder until the paper painter is built: a skin without a paper area
// has nothing to draw; one with a paper area is never drawn whole.
#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_render.h"
#include "skins/kml_skin.h"

bool paper_render_in_face(paper_t* paper, const kml_skin_t* skin, render_state_t* render) {
  if (skin && skin->paper.given) return false;
  if (paper) paper->redraw = 0;
  return true;
}
