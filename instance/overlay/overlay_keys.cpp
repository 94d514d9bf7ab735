// The keys a board overlay hides, kept apart from the overlay choice so
// that the key path needs nothing of the skin build.
#include "instance/calc.h"
#include "instance/overlay/overlay_select.h"
#include "skins/kml_skin.h"
#include "skins/overlay/overlay.h"

bool overlay_hides_key(const calc_t* calc, int32_t code) {
  if (!calc || !overlay_has_board(calc->overlay) || !calc->skin) return false;
  const int slot = kml_button_index(calc->skin, code);
  if (slot < 0) return false;
  const kml_button_t* b = calc->skin->buttons[slot];
  return b && (b->size.w <= 0 || b->size.h <= 0);
}
