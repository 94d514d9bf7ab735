// Placeholder until the paper painter is built: there is nothing to draw.
#include "instance/calc.h"
#include "peripherals/printer/paper_render.h"

bool paper_render_in_face(calc_t* calc) {
  if (calc) calc->paper.redraw = 0;
  return true;
}
