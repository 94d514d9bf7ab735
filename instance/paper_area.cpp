/*
 * Links the calculator to the paper and printer code: mouse hit tests, the view the printer code
 * reads, and the way the face paper is drawn. calc_paper_style installs face_render as the paper's
 * hook with the calculator as its data. When the hook runs, it gathers a fresh view through
 * calc_printer_view and renders from that.
 */
#include "instance/paper_area.h"

#include "instance/calc.h"
#include "instance/calc_skin.h"
#include "instance/hit_test.h"
#include "peripherals/printer/paper_face.h"
#include "peripherals/printer/paper_render.h"
#include "peripherals/printer/printer_kind.h"
#include "skins/kml_skin.h"

namespace {

// The face paper's printer-font renderer (data: the calculator).
bool face_render(void* data, int32_t first, int32_t count, int32_t factor, uint32_t* pixels) {
  calc_t* calc = (calc_t*)data;
  printer_view_t view = calc_printer_view(calc);
  // A text row is 10 dots high: factor 2 and count 3 give 60 pixel rows. The last value is 10 for
  // row 0 and 40 for row 3.
  const paper_view_t geometry{PAPER_COLUMNS * factor, 10 * factor * count, double(factor), double(factor),
                              10.0 * first + 10};
  if (!paper_render(&view, printer_kind(&view), &geometry, pixels, 0xFFFFFF, 0x000000)) return false;
  // The colours passed above have a zero top byte, so it is filled here.
  for (int64_t i = 0; i < int64_t(geometry.width) * geometry.height; i++) pixels[i] |= 0xFF000000u;
  return true;
}

}  // namespace

bool calc_is_topcat(const calc_t* calc) { return calc && calc->sim && calc->sim->platform == PLATFORM_TOPCAT; }

bool paper_area_hit(calc_t* calc, int32_t x, int32_t y) {
  if (!calc || !calc->skin || !calc->skin->paper_button.given || !calc_is_topcat(calc) || !calc->printer_chip)
    return false;
  const kml_rect_t& r = calc->skin->paper_button;
  return rect_contains(x, y, r.x, r.y, r.w, r.h);
}

bool calc_paper_hit(calc_t* calc, int32_t x, int32_t y) {
  return calc && paper_face_hit(&calc->paper, calc->skin, &calc->faces.paper, x, y);
}

void calc_paper_motion_reset(calc_t* calc) {
  if (calc) paper_motion_reset(&calc->paper);
}

printer_view_t calc_printer_view(calc_t* calc) {
  printer_view_t view;
  if (!calc) return view;
  view.sim = calc->sim;
  view.printer_chip = calc->printer_chip;
  view.model = calc_skin_model(calc);
  view.paper = &calc->paper;
  return view;
}

void calc_paper_style(calc_t* calc, bool blue, bool printer_font) {
  if (!calc) return;
  paper_t* paper = &calc->paper;
  paper_face_render_fn hook = printer_font ? face_render : nullptr;
  // The data pointer is compared too, so an unchanged style costs no redraw.
  if (paper->face_blue == blue && paper->face_render_hook == hook && paper->face_render_data == calc) return;
  paper->face_blue = blue;
  paper->face_render_hook = hook;
  paper->face_render_data = calc;
  if (paper->face_area) paper->redraw = 1;
}
