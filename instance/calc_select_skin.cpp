#include "instance/calc_select_skin.h"

#include <cstring>
#include <utility>

#include "core/calcdef/calcdef.h"
#include "core/lp_board/panamatik.h"
#include "instance/face_skin/panamatik_follow.h"
#include "core/sim/sim.h"
#include "core/util/strings.h"
#include "instance/calc.h"
#include "instance/calc_skin.h"
#include "instance/face_skin/face_install.h"
#include "instance/face_skin/skin_state.h"
#include "instance/machine_services.h"
#include "instance/overlay/overlay_select.h"
#include "peripherals/printer/paper.h"
#include "skins/skin_validate.h"

namespace {

bool fail(char* text, size_t size, const char* message) {
  if (text && size) str_copy_bounded(text, message, size);
  return false;
}

const char DIFFERENT_MODEL[] = "The selected skin belongs to a different calculator model.";

// Every member that belongs to the skin; the theme background stays with
// the window.
void exchange_skins(calc_t* a, calc_t* b) {
  std::swap(a->skin, b->skin);
  uint32_t theme = a->render.theme_background;
  std::swap(a->render, b->render);
  b->render.theme_background = a->render.theme_background;
  a->render.theme_background = theme;
  std::swap(a->display_x, b->display_x);
  std::swap(a->display_y, b->display_y);
  std::swap(a->display_w, b->display_w);
  std::swap(a->display_h, b->display_h);
  // The faces go with the skin; the magnify flags and the keyboard hints
  // stay with the window.
  std::swap(a->faces, b->faces);
  std::swap(a->faces.magnify_landscape, b->faces.magnify_landscape);
  std::swap(a->faces.magnify_portrait, b->faces.magnify_portrait);
  std::swap(a->faces.mappings_shown, b->faces.mappings_shown);
}

// Both simulators run a definition of one model (true when either has none).
bool same_definition_model(const calc_t* a, const calc_t* b) {
  const char* ma = a->sim && a->sim->calcdef ? calcdef_get_model(a->sim->calcdef) : nullptr;
  const char* mb = b->sim && b->sim->calcdef ? calcdef_get_model(b->sim->calcdef) : nullptr;
  return !ma || !mb || str_equal_nocase(ma, mb);
}

}  // namespace

bool select_skin_apply(calc_t* calc, const char* kml_path, char* text, size_t size) {
  if (text && size) text[0] = 0;
  if (!calc) return fail(text, size, "Open a calculator first.");
  if (calc->mouse_key != CALC_NO_KEY) return fail(text, size, "Release the calculator key before selecting a skin.");
  skin_check_t check;
  if (!kml_path || !skin_validate(kml_path, &check, text, size)) return false;
  const char* model = calc_skin_model(calc);
  if (!model || strcmp(model, check.model) != 0) return fail(text, size, DIFFERENT_MODEL);

  calc_t* other = calc_open_model_only(kml_path, calc->definition_path[0] ? calc->definition_path : nullptr);
  if (!other) return fail(text, size, calc_open_error());
  // The opened skin can still name another model than its check gave (a
  // definition found beside it); the window keeps its skin then.
  const char* other_model = calc_skin_model(other);
  if (!other_model || strcmp(other_model, model) != 0 || !same_definition_model(calc, other)) {
    calc_free(other);
    return fail(text, size, DIFFERENT_MODEL);
  }
  face_drop_cache(calc);
  exchange_skins(calc, other);
  if (const auto skin_changed = calc_machine(calc)->skin_changed) skin_changed(calc);
  calc->paper.face_area = calc->faces.paper.present;
  paper_motion_reset(&calc->paper);
  calc->repaint = 1;
  if (calc->faces.magnify_landscape || calc->faces.magnify_portrait || calc->faces.mappings_shown ||
      (calc->faces.face && calc->overlay))
    skin_magnify_reapply(calc);
  panamatik_follow_model(calc);
  if (!calc->overlay) overlay_auto_select(calc);
  calc_free(other);
  return true;
}
