#include "instance/paper_area.h"

#include "instance/calc.h"
#include "instance/hit_test.h"
#include "skins/kml_skin.h"

bool calc_is_topcat(const calc_t* calc) { return calc && calc->sim && calc->sim->platform == PLATFORM_TOPCAT; }

bool paper_area_hit(calc_t* calc, int32_t x, int32_t y) {
  if (!calc || !calc->skin || !calc->skin->paper_button.given || !calc_is_topcat(calc) || !calc->printer_chip)
    return false;
  const kml_rect_t& r = calc->skin->paper_button;
  return rect_contains(x, y, r.x, r.y, r.w, r.h);
}
