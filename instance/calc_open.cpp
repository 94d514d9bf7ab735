// Opening the calculator of a KML skin: the skin, the definition that
// belongs to it, the pictures of a shown bitmap skin, and the machine.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/lp_board/panamatik.h"
#include "core/util/file_read.h"
#include "core/util/strings.h"
#include "instance/calc.h"
#include "instance/calc_open.h"
#include "instance/calc_skin.h"
#include "instance/face_skin/face_install.h"
#include "instance/frame/display_layout.h"
#include "render/dm/dm_display.h"
#include "render/frame/render_state.h"
#include "skins/kml_images.h"
#include "skins/kml_skin.h"
#include "core/util/model_id.h"

namespace {

// Largest display side accepted from a skin without a matrix: 512 passes, 513 fails. The error
// text in open_build spells out the same limits, so change both together.
enum { DISPLAY_SIDE_MAX = 512 };

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Start offsets of the path's components (up to 64, the last ones kept).
int path_components(const char* path, size_t* starts, int max) {
  int n = 0;
  size_t len = strlen(path);
  for (size_t i = 0; i <= len; i++) {
    // A component begins at offset 0 or after a separator, and empty ones between separators are
    // skipped: "a//b" gives 0 and 3. A trailing separator still yields an empty last component,
    // since i runs up to len.
    if (i == 0 || is_separator(path[i - 1])) {
      if (i < len && is_separator(path[i])) continue;
      // When the table is full the oldest start is shifted out. The caller counts back from the
      // end (n - 1, n - 3, n - 4), so the last components are the ones that matter.
      if (n == max) {
        memmove(starts, starts + 1, sizeof(size_t) * (size_t)(max - 1));
        n--;
      }
      starts[n++] = i;
    }
  }
  return n;
}

bool component_is(const char* path, size_t start, const char* name) {
  size_t len = strlen(name);
  // The match must end at a separator, so "faceplates2" is not taken for "faceplates". A
  // successful strncmp also proves the path reaches start + len, so that index is at worst the
  // terminator.
  return strncmp(path + start, name, len) == 0 && is_separator(path[start + len]);
}

void set_error(const char* text) { snprintf(calc_open_error_text(), CALC_ERROR_MAX, "%s", text); }

// The general failure text with the reason under it.
void set_reason(const char* reason) {
  char* pos = calc_open_error_text();
  int left = CALC_ERROR_MAX;
  buffer_printf(&pos, &left, "%s\n\n%s", CALC_OPEN_FAILED, reason);
}

// The classic models' keys travel: each button's cover is one pixel larger
// on every side, clipped to the picture.
void widen_classic_covers(calc_t* calc) {
  static const char* const models[] = {"35", "45", "55", "70", "80"};
  const char* model = calc->skin->model;
  bool classic = false;
  // The whole model name must match: "45" is classic, "45X" is not.
  for (const char* m : models) classic = classic || strcmp(model, m) == 0;
  if (!classic) return;
  int32_t width = calc->render.images.base.width, height = calc->render.images.base.height;
  for (int i = 0; i < calc->skin->button_count; i++) {
    kml_button_t* b = calc->skin->buttons[i];
    if (!b || b->is_virtual || b->size.w <= 0 || b->size.h <= 0) continue;
    int32_t left = b->offset.x - 1, top = b->offset.y - 1;
    // Right and bottom are exclusive edges: offset 10 and width 20 give 9 to 31, a cover 22 wide.
    // At offset 0 the left edge is clipped and the cover is 21 wide.
    int32_t right = b->offset.x + b->size.w + 1, bottom = b->offset.y + b->size.h + 1;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > width) right = width;
    if (bottom > height) bottom = height;
    // A button that lies wholly outside the picture has nothing left after clipping and keeps the
    // cover it had.
    if (right <= left || bottom <= top) continue;
    b->cover_x = left;
    b->cover_y = top;
    b->cover_w = right - left;
    b->cover_h = bottom - top;
  }
}

// The pictures and the frame of a shown bitmap skin.
bool load_pictures(calc_t* calc, const char* skin_path) {
  char why[CALC_ERROR_MAX];
  // The images come first because widen_classic_covers clips against the base picture's width and
  // height.
  if (!kml_load_images(&calc->render.images, calc->skin, skin_path, why, sizeof why)) {
    set_reason(why);
    return false;
  }
  if (!render_frame_alloc(&calc->render)) {
    set_reason("Not enough memory for the window's picture.");
    return false;
  }
  // Display coverage is prepared only for skins without a matrix; a positive column count skips
  // it.
  if (calc->skin->matrix_cols <= 0 && !display_prepare(calc)) {
    set_error("Cannot build display coverage: invalid segment dimensions or insufficient memory.");
    return false;
  }
  widen_classic_covers(calc);
  return true;
}

// "FILE: what is wrong." under the general text.
void say_about(const char* path, const char* what) {
  char why[CALC_ERROR_MAX], *pos = why;
  int left = CALC_ERROR_MAX;
  buffer_printf(&pos, &left, "%s: %s", path, what);
  set_reason(why);
}

void say_missing_definition(const kml_skin_t* skin, const char* looked_at, const char* fallback) {
  char why[CALC_ERROR_MAX], *pos = why;
  int left = CALC_ERROR_MAX;
  buffer_printf(&pos, &left, "The definition of model \"%s\" is missing: it was looked for at %s", skin->model,
                looked_at);
  // The second place is named only when a fallback was given and differs from the path already
  // reported.
  if (fallback && fallback[0] && strcmp(fallback, looked_at) != 0) buffer_printf(&pos, &left, " and at %s", fallback);
  buffer_printf(&pos, &left, ".");
  set_reason(why);
}

calc_t* open_build(const char* skin_path, const char* fallback, bool shown) {
  // The general text is set before anything can fail, so the early returns below already have a
  // message. Later failures replace it with a more exact one, and success empties it.
  set_error(CALC_OPEN_FAILED);
  if (!skin_path || !skin_path[0] || strlen(skin_path) > CALC_SKIN_PATH_MAX) return nullptr;
  calc_t* calc = calc_alloc();
  if (!calc) return nullptr;
  calc_set_defaults(calc, shown);
  bool ok = false;
  // The loop runs once; a `break` at any step jumps to the single cleanup below, which hands the
  // partly built calculator to calc_free. `ok` becomes true only after the last step.
  do {
    kml_diag_t diag = {};
    calc->skin = kml_load(skin_path, &diag);
    kml_skin_t* skin = calc->skin;
    if (!skin) {
      char why[CALC_ERROR_MAX];
      kml_load_failure_text(skin_path, &diag, why, sizeof why);
      set_reason(why);
      break;
    }
    if (skin->face && !face_install_from_kml(calc, skin_path)) {
      set_error("Cannot load the adaptive face named by the skin.");
      break;
    }
    // The face's matrix size replaces the skin's before the display test, so a face with columns
    // passes that test without a display size in the skin.
    if (skin->face) face_get_matrix(calc->faces.face, &skin->matrix_cols, &skin->matrix_rows);
    if (skin->dm_style && !skin->face) {
      set_error("DM Style requires a Voyager adaptive face.");
      break;
    }
    if (skin->dm_style && !calc->render.dm && !(calc->render.dm = dm_cache_new())) {
      set_error("Not enough memory for the window's picture.");
      break;
    }
    bool display = skin->matrix_cols > 0 || (skin->display_size.w >= 1 && skin->display_size.w <= DISPLAY_SIDE_MAX &&
                                             skin->display_size.h >= 1 && skin->display_size.h <= DISPLAY_SIDE_MAX);
    if (!skin->model || !skin->model[0]) {
      say_about(skin_path, "the skin names no calculator model.");
      break;
    }
    if (!display) {
      say_about(skin_path, "the skin's display size is missing or outside 1 to 512 pixels.");
      break;
    }
    if (!calc_definition_path(skin_path, skin->model, calc->definition_path, sizeof calc->definition_path)) {
      say_about(skin_path, "no definition file name can be made for the skin.");
      break;
    }
    // The definition that belongs to the skin wins. The fallback is tried only when that one
    // cannot be read, and must itself be readable and shorter than CALC_PATH_MAX.
    if (!file_readable(calc->definition_path)) {
      if (!fallback || strlen(fallback) >= CALC_PATH_MAX || !file_readable(fallback)) {
        say_missing_definition(skin, calc->definition_path, fallback);
        break;
      }
      snprintf(calc->definition_path, sizeof calc->definition_path, "%s", fallback);
    }
    // Hidden calculators and adaptive faces skip the bitmap pictures, so a picture that fails to
    // load stops only a shown bitmap skin.
    if (!skin->face && shown && !load_pictures(calc, skin_path)) break;
    calc->display_x = skin->display_offset.x;
    calc->display_y = skin->display_offset.y;
    calc->display_w = skin->display_size.w;
    calc->display_h = skin->display_size.h;
    // The machine is built from definition_path, which must be final by now. The two checks after
    // it read `calc->sim`, so they cannot move above this line.
    if (!calc_make_machine(calc) || !calc_has_firmware(calc)) break;
    if (!calc_skin_suits(calc, calc->sim)) {
      set_error("An HP-25C skin requires an HP-25C definition. Use the bundled 25c.vcd.");
      break;
    }
    if (skin->dm_style && calc->sim->platform != PLATFORM_VOYAGER) {
      set_error("DM Style requires Voyager firmware.");
      break;
    }
    // Starting comes after every check, so a calculator that is refused has never been started.
    calc_start_machine(calc, true);
    ok = true;
  } while (false);
  if (!ok) {
    calc_free(calc);
    return nullptr;
  }
  calc_open_error_text()[0] = 0;
  return calc;
}

}  // namespace

bool calc_definition_path(const char* skin_path, const char* model, char* out, size_t size) {
  if (!skin_path || !out || !size) return false;
  size_t starts[64];
  int n = path_components(skin_path, starts, 64);
  if (n == 0) return false;
  const char* file = skin_path + starts[n - 1];
  const char* dot = strrchr(file, '.');
  // A file name needs a dot with something before it: "skin" and ".kml" are both refused, because
  // no stem would be left for the definition's name.
  if (!dot || dot == file) return false;
  if (model_id_is_plain(model)) {
    int root = -1;
    // The root folder must sit at a fixed depth: two levels above the file for "faceplates", three
    // for "faceplate-pacs". With a plain model M, "/s/faceplates/a/b.kml" becomes
    // "/s/calculators/M/M.vcd"; `%.*s` copies only the "/s/" before the root.
    if (n >= 3 && component_is(skin_path, starts[n - 3], "faceplates"))
      root = n - 3;
    else if (n >= 4 && component_is(skin_path, starts[n - 4], "faceplate-pacs"))
      root = n - 4;
    if (root >= 0) {
      // The path's own separator: the one after the root folder's name.
      char sep = skin_path[starts[root] + strcspn(skin_path + starts[root], "/\\")];
      int len = snprintf(out, size, "%.*scalculators%c%s%c%s.vcd", (int)starts[root], skin_path, sep, model, sep,
                         model);
      // A shared path that does not fit is not used cut short; control falls through to the name
      // beside the skin.
      if (len >= 1 && (size_t)len < size && len <= CALC_PATH_MAX - 1) return true;
    }
  }
  size_t stem = (size_t)(dot - skin_path);
  // The 5 bytes are ".vcd" and its terminator: "b.kml" has a stem of 1 and needs 6 bytes.
  if (stem + 5 > size) return false;
  memcpy(out, skin_path, stem);
  memcpy(out + stem, ".vcd", 5);
  return true;
}

calc_t* calc_open(const char* skin_path) { return calc_open_model(skin_path, nullptr); }

calc_t* calc_open_model(const char* skin_path, const char* fallback) {
  calc_t* calc = open_build(skin_path, fallback, true);
  // This selection is the one difference from calc_open_model_only, and needs the simulator of a
  // successful open.
  if (calc) panamatik_select_for_options(calc->sim);
  return calc;
}

calc_t* calc_open_model_only(const char* skin_path, const char* fallback) {
  return open_build(skin_path, fallback, true);
}

calc_t* calc_open_hidden(const char* skin_path) { return open_build(skin_path, nullptr, false); }
