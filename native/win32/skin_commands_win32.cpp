/*
 * Fills the skin menus, keeps their marks current and carries out their commands. The catalog
 * entries, the browsed file and a paired skin file all go through select_skin_file, which switches
 * the skin and then brings the paint caches, path, title, lock and zoom into line. shell.skin_path
 * records the skin on show, and select_entry compares against it. An entry's command number is an
 * offset into the catalog, so it is meaningful only for the catalog that the last scan produced.
 */
#include "native/win32/skin_commands_win32.h"

#include <cstring>

#include "core/sim/sim.h"
#include "core/util/strings.h"
#include "instance/calc.h"
#include "instance/calc_select_skin.h"
#include "instance/calc_skin.h"
#include "instance/face_skin/skin_state.h"
#include "instance/orientation_lock.h"
#include "native/choose_calculator.h"
#include "native/file_filter.h"
#include "native/model_settings.h"
#include "native/win32/file_dialog_win32.h"
#include "native/win32/main_paint_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"
#include "native/win32/zoom_win32.h"
#include "skins/catalog/skin_catalog.h"
#include "skins/catalog/skin_menu.h"
#include "skins/face/face.h"
#include "skins/face_services.h"

namespace {

enum : int { CMD_ROTATE_ORIENTATION = 174, CMD_MAGNIFY_DISPLAY = 189, CMD_KEYBOARD_MAPPINGS = 223 };

void fill(HMENU menu, skin_menu_kind_t kind) {
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  static skin_menu_t items;
  const skin_menu_current_t current = skin_current();
  skin_menu_fill(&items, kind, &current);
  for (int i = 0; i < items.count; i++) {
    const skin_menu_item_t& item = items.items[i];
    if (item.separator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    wchar_t wide[SKIN_MENU_TEXT_MAX];
    // An item whose text cannot be converted is left out. The others keep their command numbers,
    // which do not depend on the menu position.
    if (!win32_utf8_to_wide(item.text, wide, SKIN_MENU_TEXT_MAX)) continue;
    AppendMenuW(menu, MF_STRING | (item.checked ? MF_CHECKED : 0), (UINT_PTR)item.command, wide);
  }
}

// Loads the entry unless the window shows it already, and remembers it for
// the model once the window shows it (the default entry: the model's
// remembered variant is forgotten).
void select_entry(HWND window, const skin_catalog_entry_t* entry, bool is_default) {
  const skin_menu_current_t current = skin_current();
  // Only an entry of the current model is accepted, because the switch keeps the calculator and
  // changes just its skin.
  if (!entry || !current.model || strcmp(entry->model, current.model) != 0) return;
  if (same_path(entry->kml_path, shell.skin_path)) return;
  // The path is compared again after the switch, so the variant is remembered only when
  // shell.skin_path really names this entry. A path cut to fit the buffer would fail here.
  if (!select_skin_file(window, entry->kml_path) || !same_path(entry->kml_path, shell.skin_path)) return;
  char name[MODEL_VARIANT_NAME_MAX] = "";
  if (!is_default) model_variant_name_of(entry, name, sizeof name);
  model_variant_save(entry->model, name);
}

}  // namespace

skin_menu_current_t skin_current() {
  const calc_t* calc = main_window_state.calc;
  // The model is null without a calculator or a skin. select_entry then refuses each entry and the
  // default command does nothing.
  return {calc && calc->skin ? calc_skin_model(calc) : nullptr, shell.skin_path};
}

void skin_menus_fill(HMENU select_menu, HMENU variant_menu) {
  // The scan comes first because both menus are filled from its result.
  choose_calculator_scan(shell.program_folder);
  fill(select_menu, SKIN_MENU_SELECT);
  fill(variant_menu, SKIN_MENU_VARIANTS);
}

bool skin_menus_enabled() { return main_window_state.calc && main_window_state.calc->skin; }

// The check marks are read from the calculator each time, so they are right even when the state
// changed by another way than the menu.
void skin_menus_refresh(HMENU menu) {
  calc_t* calc = main_window_state.calc;
  const bool skin = calc && calc->skin;
  EnableMenuItem(menu, CMD_ROTATE_ORIENTATION, MF_BYCOMMAND | (skin ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(menu, CMD_MAGNIFY_DISPLAY, MF_BYCOMMAND | (skin ? MF_ENABLED : MF_GRAYED));
  CheckMenuItem(menu, CMD_MAGNIFY_DISPLAY, MF_BYCOMMAND | (skin_magnify_active(calc) ? MF_CHECKED : MF_UNCHECKED));
  EnableMenuItem(menu, CMD_KEYBOARD_MAPPINGS, MF_BYCOMMAND | (face_supports_mappings(calc) ? MF_ENABLED : MF_GRAYED));
  CheckMenuItem(menu, CMD_KEYBOARD_MAPPINGS,
                MF_BYCOMMAND | (skin_keyboard_mappings_shown(calc) ? MF_CHECKED : MF_UNCHECKED));
}

// True means that the id belongs here, even when nothing could be done, for example without a
// calculator. False leaves the id to other handlers.
bool skin_menu_command(HWND window, int id) {
  calc_t* calc = main_window_state.calc;
  if (id == CMD_ROTATE_ORIENTATION) {
    if (calc && calc->skin) rotate_orientation(window);
    return true;
  }
  if (id == CMD_MAGNIFY_DISPLAY || id == CMD_KEYBOARD_MAPPINGS) {
    if (calc && calc->skin && id == CMD_MAGNIFY_DISPLAY) set_magnified_display(calc, !skin_magnify_active(calc));
    if (id == CMD_KEYBOARD_MAPPINGS) set_keyboard_mappings(calc, !skin_keyboard_mappings_shown(calc));
    InvalidateRect(window, nullptr, FALSE);
    return true;
  }
  if (id == SKIN_MENU_BROWSE_COMMAND) {
    char path[CHOOSE_FILE_PATH_MAX] = "";
    // Unlike select_entry, this neither compares the model here nor remembers the file as the
    // model's variant.
    if (calc && choose_file(window, path, false, FILTER_SKIN)) select_skin_file(window, path);
    return true;
  }
  const skin_menu_current_t current = skin_current();
  if (id == SKIN_MENU_DEFAULT_COMMAND) {
    if (current.model) select_entry(window, skin_catalog_find(current.model), true);
    return true;
  }
  // The whole range up to SKIN_CATALOG_MAX is claimed, whatever the catalog holds. With 5 entries,
  // offset 4 selects the last one and offset 5 is taken without effect.
  if (id < SKIN_MENU_ENTRY_COMMAND || id >= int(SKIN_MENU_ENTRY_COMMAND) + int(SKIN_CATALOG_MAX)) return false;
  if (id - SKIN_MENU_ENTRY_COMMAND < skin_catalog_count())
    select_entry(window, skin_catalog_entry(id - SKIN_MENU_ENTRY_COMMAND), false);
  return true;
}

bool select_skin_file(HWND window, const char* kml_path) {
  calc_t* calc = main_window_state.calc;
  char text[512];
  text[0] = 0;
  // On failure the function returns before any window state changes, so path, title and zoom still
  // describe the old skin.
  if (!select_skin_apply(calc, kml_path, text, sizeof text)) {
    message_box_utf8(window, text, "Select skin", MB_OK | MB_ICONERROR);
    return false;
  }
  // A simulator that stands still after the switch gets the Pause mark. A running one leaves the
  // mark as it is.
  if (calc->sim && !sim_running(calc->sim)) CheckMenuItem(shell.edit_menu, CMD_PAUSE, MF_BYCOMMAND | MF_CHECKED);
  // The caches were made for the old skin and must go before the next paint.
  main_paint_caches_free();
  str_copy_bounded(shell.skin_path, kml_path, sizeof shell.skin_path);
  set_window_title(window);
  orientation_lock_load(main_window_state.calc);
  // Zoom 0 asks for the model's default zoom, so a new skin does not keep the old zoom.
  face_zoom_apply(window, 0);
  InvalidateRect(window, nullptr, FALSE);
  return true;
}

// There are two ways to rotate. A skin with a paired face changes to it in place and keeps the
// zoom where it fits; otherwise the skin file of the other orientation is looked up and selected
// like any other skin.
void rotate_orientation(HWND window) {
  calc_t* calc = main_window_state.calc;
  if (skin_has_face(calc) && calc->faces.paired) {
    // Kept so that a failed rotation can put the lock back.
    const char lock = calc->orientation_lock;
    const char current = skin_orientation(calc);
    // The size of a maximized or minimized window does not reflect the chosen zoom, so the window
    // is restored before the zoom is read.
    if (IsZoomed(window) || IsIconic(window)) ShowWindow(window, SW_RESTORE);
    const double zoom = current_zoom(window);
    // An existing lock is turned to the other orientation before the new size is set, so that it
    // does not hold the face where it is. An unlocked calculator stays unlocked.
    if (lock) set_orientation_lock(calc, current == 'L' ? 'P' : 'L');
    // The shell shows a face at its content size scaled by the zoom, so the
    // other face is built at its own content size and the zoom is kept.
    const face_t* paired = calc->faces.paired;
    // Both tests are needed: the size must be accepted and the paired face must be the one now in
    // use. Only then is the changed lock saved.
    if (set_skin_size(calc, face_content_width(paired), face_content_height(paired)) && calc->faces.face == paired) {
      if (lock) orientation_lock_save(calc->skin->model, calc->orientation_lock);
      main_paint_caches_free();
      zoom_fit_info_t info;
      zoom_fit_info(window, &info);
      const double largest = zoom_largest_fitting(&info);
      // The fit is computed after the switch, for the new face. With a zoom of 2.0 and a largest
      // fitting zoom of 1.5 the result is 1.5, while a zoom of 1.0 is kept.
      face_zoom_apply(window, zoom < largest ? zoom : largest);
      return;
    }
    // Only the lock in memory was changed, so setting it back is enough; the saved one was not
    // touched.
    set_orientation_lock(calc, lock);
    InvalidateRect(window, nullptr, FALSE);
    message_box_utf8(window,
                     "The other orientation of this face cannot be laid out at this size. The current state is "
                     "unchanged.",
                     "Rotate Orientation", MB_OK | MB_ICONINFORMATION);
    return;
  }
  char path[SHELL_PATH_MAX];
  // Reached when the skin has no paired face. If the file is found but cannot be applied,
  // select_skin_file shows the reason itself.
  if (paired_skin_path(calc, shell.skin_path, path, sizeof path)) {
    select_skin_file(window, path);
    return;
  }
  message_box_utf8(window,
                   "No valid paired orientation skin is available for this calculator. The current state is "
                   "unchanged.",
                   "Rotate Orientation", MB_OK | MB_ICONINFORMATION);
}
