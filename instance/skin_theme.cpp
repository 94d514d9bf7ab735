/*
 * Stores the backdrop colour for the renderer, and does nothing without a calculator or skin, or
 * when unchanged.
 */
#include "instance/skin_theme.h"

#include "instance/calc.h"
#include "skins/kml_skin.h"

void set_background_for_theme(calc_t* calc, bool dark) {
  if (!calc || !calc->skin || calc->skin->face) return;
  uint32_t color = dark ? 0xFF000000u : 0xFFFFFFFFu;
  if (calc->render.theme_background == color) return;
  calc->render.theme_background = color;
  calc->repaint = 1;
}
