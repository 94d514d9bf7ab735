/*
 * Chooses which of a calculator's two faces fills the window, at what size and in which display
 * mode, and rebuilds the skin when one of these changes. A change is first built into a local
 * skin_build_t and applied to the skin's geometry; only then does skin_install_build hand it to
 * the window, and skin_build_free releases the rest. The active face is calc->faces.face and the
 * other one faces.paired; they change places on a turn. set_skin_size keeps the replaced base
 * picture in faces.cache, so that going back to it saves a rendering.
 */
#include "instance/face_skin/skin_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "instance/calc.h"
#include "instance/face_skin/face_install.h"
#include "instance/frame/display_layout.h"
#include "instance/orientation_lock.h"
#include "render/face_keys/face_keys.h"
#include "render/overlay/overlay_layout.h"
#include "skins/catalog/skin_catalog.h"
#include "skins/face_services.h"

namespace {

// Gives the place of the flag so that callers can write it. Null for any other letter, including
// the 0 of a missing skin, so it also serves as the test for a valid orientation.
bool* remembered(calc_t* calc, int letter) {
  if (letter == ORIENTATION_LANDSCAPE) return &calc->faces.magnify_landscape;
  if (letter == ORIENTATION_PORTRAIT) return &calc->faces.magnify_portrait;
  return nullptr;
}

bool remembered_flag(const calc_t* calc, int letter) {
  return skin_magnify_active_for(calc, letter);
}

// Builds the face at width x height (reusing *base when given) and writes
// it into the skin; false, with nothing changed, when either step fails.
bool build_and_apply(calc_t* calc, const face_t* face, int32_t width, int32_t height, bool magnify, uint32_t** base,
                     skin_build_t* build) {
  // The options point to hints and keys, so both must live until face_build_skin has returned.
  key_hints_t hints;
  model_keys_t keys;
  const skin_build_options_t options = face_build_options(calc, magnify, &hints, width, height, &keys);
  if (!face_build_skin(face, width, height, &options, calc->skin, base, build)) return false;
  if (kml_apply_build(calc->skin, build)) return true;
  // A build that cannot be applied is released here, so callers free it only after success.
  skin_build_free(build);
  return false;
}

// The window's face again at its picture size.
bool rebuild(calc_t* calc, bool magnify) {
  skin_build_t build;
  // No base is offered for reuse: what is drawn may have changed although the size has not.
  if (!build_and_apply(calc, calc->faces.face, calc->render.images.base.width, calc->render.images.base.height,
                       magnify, nullptr, &build))
    return false;
  skin_install_build(calc, &build);
  skin_build_free(&build);
  return true;
}

face_t* other_face(calc_t* calc, const face_t* face) {
  return face == calc->faces.face ? calc->faces.paired : calc->faces.face;
}

}  // namespace

bool skin_has_face(const calc_t* calc) { return calc && calc->faces.face; }

// A square face counts as landscape, as a square picture does in skin_orientation. 0 stands for no
// face.
char face_letter(const face_t* face) {
  if (!face) return 0;
  return face->width >= face->height ? ORIENTATION_LANDSCAPE : ORIENTATION_PORTRAIT;
}

char skin_orientation(const calc_t* calc) {
  if (!calc || !calc->skin) return 0;
  if (calc->faces.face) return face_letter(calc->faces.face);
  const kml_picture_t& base = calc->render.images.base;
  if (!base.pixels) return 0;
  return base.width >= base.height ? ORIENTATION_LANDSCAPE : ORIENTATION_PORTRAIT;
}

// Two faces of the same orientation do not allow a turn, so the orientation lock has no effect on
// them.
bool face_turn_possible(const calc_t* calc) {
  return calc && calc->faces.face && calc->faces.paired &&
         face_letter(calc->faces.face) != face_letter(calc->faces.paired);
}

// When there is a second face it must have the compact form too, because set_compact_mode switches
// both.
bool face_supports_compact(const calc_t* calc) {
  if (!calc || !calc->faces.face || !calc->faces.face->compact_present) return false;
  return !calc->faces.paired || calc->faces.paired->compact_present;
}

bool skin_compact_active(const calc_t* calc) { return face_supports_compact(calc) && calc->faces.face->compact_on; }

bool face_supports_mappings(const calc_t* calc) { return calc && calc->faces.face && calc->faces.mappings_possible; }

bool skin_keyboard_mappings_shown(const calc_t* calc) {
  return face_supports_mappings(calc) && calc->faces.mappings_shown;
}

bool skin_magnify_active(const calc_t* calc) { return calc && calc->render.magnify; }

// This is the choice remembered for an orientation, which may not be on show; skin_magnify_active
// tells what the window uses now.
bool skin_magnify_active_for(const calc_t* calc, int letter) {
  if (!calc) return false;
  if (letter == ORIENTATION_LANDSCAPE) return calc->faces.magnify_landscape;
  if (letter == ORIENTATION_PORTRAIT) return calc->faces.magnify_portrait;
  return false;
}

// Changes face only when the other one suits the size better. With a portrait face on show, 800 x
// 600 picks a landscape partner, while a square or empty size, or a partner of the same
// orientation, keeps the present face.
const face_t* face_pick_for_size(const face_t* face, const face_t* other, int32_t width, int32_t height) {
  if (!face || !other || width <= 0 || height <= 0 || width == height) return face;
  const char letter = face_letter(face);
  if (letter == face_letter(other)) return face;
  const char wanted = width > height ? ORIENTATION_LANDSCAPE : ORIENTATION_PORTRAIT;
  return letter == wanted ? face : other;
}

const face_t* face_for_size(const calc_t* calc, int32_t width, int32_t height) {
  if (!calc || !calc->faces.face) return nullptr;
  const face_skin_state_t& st = calc->faces;
  // The lock outranks the shape of the window, but only when the two faces really differ in
  // orientation.
  if (calc->orientation_lock && face_turn_possible(calc))
    return face_letter(st.face) == calc->orientation_lock ? st.face : st.paired;
  return face_pick_for_size(st.face, st.paired, width, height);
}

bool skin_cache_serves(const calc_t* calc, int32_t width, int32_t height) {
  if (!calc || !calc->faces.face) return false;
  const face_cache_t& c = calc->faces.cache;
  const face_t* face = face_for_size(calc, width, height);
  // All that the entry records must agree, or the kept picture would show another face, size or
  // overlay.
  if (!c.base || c.face != face || c.width != width || c.height != height || c.overlay != calc->overlay) return false;
  // Has to be the same choice that set_skin_size makes: the present mode for the active face, the
  // remembered one for the face being turned to.
  const bool magnify =
      face == calc->faces.face ? calc->render.magnify != 0 : remembered_flag(calc, face_letter(face));
  return c.magnify == magnify;
}

// Until the build has been applied the window keeps its face and picture, so a failure costs at
// most the cached base. After that the old picture goes into the cache, the faces change places on
// a turn and the new build is installed.
bool set_skin_size(calc_t* calc, int32_t width, int32_t height) {
  if (!calc || !calc->faces.face || !calc->skin) return false;
  face_skin_state_t* st = &calc->faces;
  render_state_t* r = &calc->render;
  const face_t* face = face_for_size(calc, width, height);
  const bool same_face = face == st->face;
  if (same_face && width == r->images.base.width && height == r->images.base.height) return true;
  const bool magnify = same_face ? r->magnify != 0 : remembered_flag(calc, face_letter(face));
  uint32_t* reuse = nullptr;
  if (skin_cache_serves(calc, width, height)) {
    // The picture is taken out of the cache before the build may claim it, so that it never has
    // two owners.
    reuse = st->cache.base;
    st->cache = {};
  }
  skin_build_t build;
  const bool built = build_and_apply(calc, face, width, height, magnify, &reuse, &build);
  // A build that took the base has cleared the pointer, and free does nothing then.
  free(reuse);  // not taken
  if (!built) return false;
  face_drop_cache(calc);
  // The entry describes the picture being replaced, so it is written before the faces are swapped
  // and before magnify takes its new value.
  st->cache = {r->images.base.pixels, st->face, r->images.base.width, r->images.base.height, r->magnify != 0,
               calc->overlay};
  // The cache owns these pixels now; clearing the pointer keeps the install from treating them as
  // the window's.
  r->images.base.pixels = nullptr;
  if (!same_face) {
    std::swap(st->face, st->paired);
    r->magnify = magnify;
  }
  skin_install_build(calc, &build);
  skin_build_free(&build);
  return true;
}

bool set_skin_size_to_fit(calc_t* calc, int32_t width, int32_t height) {
  if (!calc || width <= 0 || height <= 0) return false;
  const face_t* face = face_for_size(calc, width, height);
  const int32_t cw = face_content_width(face), ch = face_content_height(face);
  if (cw <= 0 || ch <= 0) return false;
  // The smaller ratio keeps the whole face inside the window: content of 300 x 600 in 800 x 500
  // gives 500/600 against 800/300, so the skin becomes 250 x 500.
  const double scale = std::min(double(height) / ch, double(width) / cw);
  return set_skin_size(calc, int32_t(std::lround(cw * scale)), int32_t(std::lround(ch * scale)));
}

void set_magnified_display(calc_t* calc, bool on) {
  if (!calc || !calc->skin) return;
  calc->render.magnify = on;
  // The mode is also remembered for the orientation on show, so that it comes back after a turn
  // away and back.
  if (bool* flag = remembered(calc, skin_orientation(calc))) *flag = on;
  face_drop_cache(calc);
  // A skin without a face has no layout to build from; only its display segments are fitted again.
  if (!calc->faces.face) {
    display_fit_segments(calc);
    return;
  }
  rebuild(calc, on);
}

void set_magnified_display_for(calc_t* calc, int letter, bool on) {
  if (!calc || !remembered(calc, letter)) return;
  if (letter == skin_orientation(calc))
    set_magnified_display(calc, on);
  else
    *remembered(calc, letter) = on;
}

void skin_magnify_reapply(calc_t* calc) {
  // Goes through set_magnified_display even if the mode is unchanged, so the skin is rebuilt in
  // any case.
  if (calc && remembered(calc, skin_orientation(calc)))
    set_magnified_display(calc, skin_magnify_active_for(calc, skin_orientation(calc)));
}

void set_keyboard_mappings(calc_t* calc, bool shown) {
  if (!face_supports_mappings(calc) || calc->faces.mappings_shown == shown) return;
  calc->faces.mappings_shown = shown;
  skin_reapply(calc);
}

void skin_refresh_keyboard_mappings(calc_t* calc) {
  if (skin_keyboard_mappings_shown(calc)) skin_reapply(calc);
}

void set_compact_mode(calc_t* calc, bool on) {
  if (!face_supports_compact(calc) || (calc->faces.face->compact_on != 0) == on) return;
  // The cache entry does not record the compact form, so skin_cache_serves could not tell that its
  // picture is out of date.
  face_drop_cache(calc);
  face_set_compact(calc->faces.face, on);
  // The second face is switched along with the first, so a later turn stays in the same form.
  face_set_compact(calc->faces.paired, on);
  rebuild(calc, calc->render.magnify != 0);
}

// Takes over the overlay whatever happens: each failing path frees it, and on success calc keeps
// it. The caller must not use it after a false result. The build is written out here rather than
// left to rebuild, because the new overlay may enter calc only once it is known to work.
bool skin_apply_overlay(calc_t* calc, overlay_t* overlay, char* text, size_t size) {
  if (!skin_has_face(calc)) {
    snprintf(text, size, "Overlays need an adaptive skin.");
    overlay_free(overlay);
    return false;
  }
  // Both faces are checked because a later turn builds the second one with the same overlay.
  if (overlay && (!overlay_fonts_check(overlay, calc->faces.face, text, size) ||
                  (calc->faces.paired && !overlay_fonts_check(overlay, calc->faces.paired, text, size)))) {
    overlay_free(overlay);
    return false;
  }
  face_drop_cache(calc);
  key_hints_t hints;
  model_keys_t keys;
  skin_build_options_t options =
      face_build_options(calc, calc->render.magnify != 0, &hints, calc->render.images.base.width,
                         calc->render.images.base.height, &keys);
  // Set by hand because calc still holds the old overlay at this point.
  options.overlay = overlay;
  skin_build_t build;
  if (!face_build_skin(calc->faces.face, calc->render.images.base.width, calc->render.images.base.height, &options,
                       calc->skin, nullptr, &build)) {
    snprintf(text, size, "This skin's faceplate cannot take an overlay.");
    overlay_free(overlay);
    return false;
  }
  if (!kml_apply_build(calc->skin, &build)) {
    skin_build_free(&build);
    snprintf(text, size, "This skin's faceplate cannot take an overlay.");
    overlay_free(overlay);
    return false;
  }
  // The old overlay is released only now, so a refused one leaves it in use.
  overlay_free(calc->overlay);
  calc->overlay = overlay;
  skin_install_build(calc, &build);
  skin_build_free(&build);
  return true;
}

bool orientation_lock_apply(calc_t* calc) {
  if (!calc || !calc->orientation_lock || !face_turn_possible(calc)) return false;
  const face_t* face = face_letter(calc->faces.face) == calc->orientation_lock
                           ? calc->faces.face
                           : other_face(calc, calc->faces.face);
  // The face's content size is requested, and face_for_size arrives at the same face because it
  // follows the lock too.
  return set_skin_size(calc, face_content_width(face), face_content_height(face));
}

void orientation_lock_load(calc_t* calc) {
  if (!skin_has_face(calc) || !calc->skin->model) return;
  // The lock has to be stored first, since orientation_lock_apply reads it from calc.
  set_orientation_lock(calc, orientation_lock_read(calc->skin->model));
  orientation_lock_apply(calc);
}

bool paired_skin_path(const calc_t* calc, const char* skin_path, char* out, size_t size) {
  // Cleared before the checks, so an early false leaves an empty string; with size 0 nothing is
  // written.
  if (size) out[0] = 0;
  if (!calc || !calc->skin || !calc->skin->model || !skin_path) return false;
  char folder[SKIN_CATALOG_PATH_MAX];
  // A path that is too long is refused rather than cut, which also makes the copy below fit.
  if (strlen(skin_path) >= sizeof folder) return false;
  strcpy(folder, skin_path);
  // Takes off the file name and then its folder: "skins/a/b.kml" becomes "skins/a" and then
  // "skins". Both kinds of slash count, and a path with too few parts ends in false.
  for (int cut = 0; cut < 2; cut++) {
    char* end = folder + strlen(folder);
    while (end > folder && end[-1] != '/' && end[-1] != '\\') end--;
    if (end == folder) return false;
    end[-1] = 0;
  }
  int avoid = int(calc->skin->orientation);
  // An orientation of 0 is settled from the picture: taller than wide gives 2, anything else 1.
  if (avoid == 0) avoid = calc->render.images.base.width < calc->render.images.base.height ? 2 : 1;
  // The skin's own surroundings come first; the catalog's root is searched only when they have no
  // match.
  if (skin_find_model_skin(folder, calc->skin->model, avoid, out, size)) return true;
  return skin_find_model_skin(skin_catalog_root(), calc->skin->model, avoid, out, size);
}
