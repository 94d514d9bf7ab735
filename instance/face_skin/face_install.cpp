/*
 * Builds a window's skin from the face its KML file names, and builds it again later at the
 * current picture size. Both routes run face_build_skin, then kml_apply_build to update the skin,
 * then skin_install_build to move the buffers into the window. On opening, the window's state
 * takes the loaded faces just before the install, because the render state keeps a plain pointer
 * to the face without owning it. The steps that report failure come before the old pictures are
 * freed.
 */
#include "instance/face_skin/face_install.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "instance/calc.h"
#include "instance/calc_keymap.h"
#include "instance/face_skin/face_skin_state.h"
#include "peripherals/printer/paper.h"
#include "render/face_keys/face_keys.h"
#include "render/fonts/builtin_fonts.h"
#include "render/frame/render_state.h"
#include "render/segments/segment_atlas.h"
#include "skins/face_services.h"
#include "skins/overlay/overlay.h"

namespace {

// Destroys its face on each early return of the loading code; release gives the face away, leaving
// nothing to destroy.
struct owned_face_t {
  face_t* face = nullptr;
  ~owned_face_t() { face_destroy(face); }
  face_t* release() {
    face_t* f = face;
    face = nullptr;
    return f;
  }
};

// The picture becomes the owner of the pixels. Null pixels leave it with zero width and height, so
// a size never stands without a buffer.
void take_picture(kml_picture_t* picture, uint32_t* pixels, int32_t width, int32_t height) {
  free(picture->pixels);
  *picture = pixels ? kml_picture_t{pixels, width, height} : kml_picture_t{};
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// The name of the folder that holds the file: its start and length.
bool parent_folder(const char* path, size_t* start, size_t* length) {
  // For "skins/33e-old/a.kml", end stops at 14, just past the second slash, and begin walks back
  // to 6. The folder is then the 7 characters from 6, "33e-old".
  size_t end = strlen(path);
  while (end > 0 && !is_separator(path[end - 1])) end--;
  if (end == 0) return false;
  size_t begin = end - 1;
  while (begin > 0 && !is_separator(path[begin - 1])) begin--;
  *start = begin;
  *length = end - 1 - begin;
  return true;
}

// The length must match exactly, so a folder that merely begins with the model and suffix does not
// count.
bool folder_is(const char* path, size_t start, size_t length, const char* model, const char* suffix) {
  const size_t m = strlen(model), s = strlen(suffix);
  return length == m + s && strncmp(path + start, model, m) == 0 && strncmp(path + start + m, suffix, s) == 0;
}

// Takes ownership of both faces and frees the previous ones. The skin must exist, and kml_path
// must not be the state's own stored string, which is freed before the copy is made.
void face_state_take(calc_t* calc, face_t* face, face_t* paired, const char* kml_path) {
  face_skin_state_t* st = &calc->faces;
  face_destroy(st->face);
  face_destroy(st->paired);
  st->face = face;
  st->paired = paired;
  free(st->adaptive_prefix);
  st->adaptive_prefix = nullptr;
  free(st->kml_path);
  st->kml_path = strdup(kml_path);
  // The skin gets its own title back before the shown keys are dropped. Clearing the pointer
  // matters, since shown_model_keys_free would otherwise free the title the skin now uses.
  if (st->shown.active && calc->skin && st->shown.own_title) {
    free(calc->skin->title);
    calc->skin->title = st->shown.own_title;
    st->shown.own_title = nullptr;
  }
  shown_model_keys_free(&st->shown);
  const char* model = calc->skin->model ? calc->skin->model : "";
  size_t start = 0, length = 0;
  const bool has_folder = parent_folder(kml_path, &start, &length);
  if (has_folder && (folder_is(kml_path, start, length, model, "-adaptive") ||
                     folder_is(kml_path, start, length, model, "-old"))) {
    // The prefix ends with the separator before the folder: "skins/33e-old/a.kml" with model "33e"
    // keeps "skins/". If the allocation fails it stays null.
    st->adaptive_prefix = static_cast<char*>(malloc(start + 1));
    if (st->adaptive_prefix) {
      memcpy(st->adaptive_prefix, kml_path, start);
      st->adaptive_prefix[start] = 0;
    }
  }
  // A new face starts without an overlay.
  overlay_free(calc->overlay);
  calc->overlay = nullptr;
  calc->overlay_selection = 0;
  calc->overlay_auto = 0;
  st->mappings_shown = false;
  // Hints need a face with keys and are ruled out in a folder named after the model plus "-basic".
  st->mappings_possible = face->key_count > 0 && !(has_folder && folder_is(kml_path, start, length, model, "-basic"));
}

}  // namespace

// The base picture is the one thing the cache owns; its face and overlay pointers are just
// forgotten.
void face_drop_cache(calc_t* calc) {
  if (!calc) return;
  free(calc->faces.cache.base);
  calc->faces.cache = {};
}

int32_t face_natural_width(const face_t* face) { return face ? face_nearest(face->width) : 0; }

int32_t face_natural_height(const face_t* face) { return face ? face_nearest(face->height) : 0; }

// The returned options point into hints and keys, so both must outlive the build that uses them.
// Passing null for either leaves that part out.
skin_build_options_t face_build_options(const calc_t* calc, bool magnify, key_hints_t* hints, int32_t width,
                                        int32_t height, model_keys_t* keys) {
  skin_build_options_t o{};
  o.magnify = magnify;
  o.overlay = calc->overlay;
  const face_skin_state_t& st = calc->faces;
  const shown_model_keys_t& shown = st.shown;
  if (keys && shown.active && (shown.portrait || shown.landscape)) {
    memset(keys, 0, sizeof *keys);
    // A build of 800 x 480 takes the landscape face if there is one and 480 x 800 the portrait
    // one; when the preferred face is missing, the other is used.
    keys->face = (width >= height && shown.landscape) || !shown.portrait ? shown.landscape : shown.portrait;
    snprintf(keys->name, sizeof keys->name, "%s", shown.label);
    const font_ref_t font = builtin_font_bytes(builtin_font_legend);
    keys->font = font.data;
    keys->font_size = font.length;
    keys->row_shift = shown.row_shift;
    keys->letters = shown.letters;
    o.model_keys = keys;
  }
  if (!hints || !calc->skin || !st.mappings_possible || !st.mappings_shown) return o;
  memset(hints, 0, sizeof *hints);
  const font_ref_t font = builtin_font_bytes(builtin_font_legend);
  hints->font = font.data;
  hints->font_size = font.length;
  bool paper_hinted = false;
  // True means a hint was added. A full table, a code without hints or an empty first label adds
  // nothing.
  auto ask = [&](int32_t code) {
    char text[32] = {};
    if (hints->count >= KEY_HINTS_MAX || keymap_key_hints(calc, code, text) <= 0 || !text[0]) return false;
    hints->codes[hints->count] = code;
    // The text holds two labels, at 0 and 16. Copying one byte less than the field keeps the zero
    // from the memset as terminator.
    memcpy(hints->labels[hints->count][0], text, KEY_HINT_LABEL - 1);
    memcpy(hints->labels[hints->count][1], text + 16, KEY_HINT_LABEL - 1);
    hints->count++;
    return true;
  };
  for (int i = 0; i < calc->skin->button_count && i < KML_MAX_BUTTONS; i++) {
    const kml_button_t* b = calc->skin->buttons[i];
    if (!b || b->is_virtual) continue;
    if (ask(b->scancode) && b->scancode == KEY_HINT_PAPER_CODE) paper_hinted = true;
  }
  // The paper code is asked for separately unless a button already supplied it, which avoids a
  // second entry.
  if (!paper_hinted) ask(KEY_HINT_PAPER_CODE);
  o.hints = hints->count > 0 ? hints : nullptr;
  return o;
}

// Moves ownership out of the build, freeing what the window held before. The build must already be
// applied to the skin, since key slots are looked up there by key code.
void skin_install_build(calc_t* calc, skin_build_t* build) {
  render_state_t* r = &calc->render;
  face_skin_state_t* st = &calc->faces;
  face_layout_t& L = build->layout;
  take_picture(&r->images.base, build->base, L.width, L.height);
  free(r->frame);
  r->frame = build->frame;
  r->frame_version = 0;
  take_picture(&r->images.annunciators, build->annunciators, L.display.w, L.display.h);
  take_picture(&r->images.segments, build->segment_map, build->map_width, build->map_height);
  segment_atlas_free(r->atlas);
  r->atlas = build->atlas;
  face_paper_layers_free(&st->paper);
  st->paper = build->paper;
  calc->paper.face_area = st->paper.present;
  // Without a paper area, any paper motion from the previous skin is reset.
  if (!st->paper.present) paper_motion_reset(&calc->paper);
  free(st->cell_mask);
  st->cell_mask = build->cell_mask;
  st->cell_width = L.digit_cell.w;
  st->cell_height = L.digit_cell.h;

  for (int k = 0; k < KML_SWITCH_PICTURES; k++)
    take_picture(&r->images.switch_positions[k], build->switch_pictures[k], build->switch_width[k],
                 build->switch_height[k]);
  // Offsets are cleared first, so a switch absent from the new layout does not keep its old one.
  for (int s = 0; s < KML_SWITCHES; s++) r->switch_offset_x[s] = r->switch_offset_y[s] = 0;
  for (int32_t s = 0; s < L.switch_count; s++) {
    const int32_t slot = L.switch_number[s];
    if (slot < 0 || slot >= KML_SWITCHES) continue;
    // The offset runs from the box corner to the area corner: an area at x = 105 in a box at 100
    // gives 5.
    r->switch_offset_x[slot] = L.switch_area[s].x - L.switch_box[s].x;
    r->switch_offset_y[slot] = L.switch_area[s].y - L.switch_box[s].y;
  }
  render_drop_pressed_keys(r);

  // The copy is shallow, so the source is zeroed to leave its inner pointers with one owner. If
  // the allocation fails, that data is freed instead and the window has no layout.
  face_layout_t* copy = new (std::nothrow) face_layout_t(L);
  if (copy) {
    memset(&L, 0, sizeof L);
  } else {
    face_drop_layout_data(&L);
  }
  if (st->layout) {
    face_drop_layout_data(st->layout);
    delete st->layout;
  }
  st->layout = copy;
  // Zero means no face key, so indexes are stored plus one: key 0 becomes 1. Keys with an empty
  // cover stay at zero.
  memset(r->face_key_of_slot, 0, sizeof r->face_key_of_slot);
  if (copy && calc->skin)
    for (int32_t k = 0; k < copy->key_count; k++) {
      const int slot = kml_button_index(calc->skin, copy->key_codes[k]);
      if (slot >= 0 && slot < RENDER_BUTTON_SLOTS && copy->key_covers[k].w > 0 && copy->key_covers[k].h > 0)
        r->face_key_of_slot[slot] = uint8_t(1 + k);
    }
  r->face = build->face;
  r->layout = copy;
  if (copy) {
    const bool dots = calc->skin && calc->skin->dm_style && copy->dot_area.w > 0;
    const face_px_rect_t& d = dots ? copy->dot_area : copy->digit_cell;
    r->digits = {d.x, d.y, d.w, d.h};
    calc->display_x = copy->display.x;
    calc->display_y = copy->display.y;
    calc->display_w = copy->display.w;
    calc->display_h = copy->display.h;
  }
  // The frame starts as a copy of the base picture at 4 bytes a pixel, so it must be at least that
  // large.
  if (r->frame && r->images.base.pixels)
    memcpy(r->frame, r->images.base.pixels, size_t(r->images.base.width) * size_t(r->images.base.height) * 4);
  calc->repaint = 1;
  // Zeroing the build keeps a later skin_build_free from releasing buffers the window now owns.
  const face_t* face = build->face;
  memset(build, 0, sizeof *build);
  build->face = face;
}

bool face_install_from_kml(calc_t* calc, const char* kml_path) {
  if (!calc || !calc->skin || !calc->skin->face || !kml_path) return false;
  kml_skin_t* skin = calc->skin;
  face_drop_cache(calc);
  char error[FACE_ERROR_MAX];
  owned_face_t first, second;
  first.face = face_load_beside(kml_path, skin->face, error, sizeof error);
  if (!first.face) {
    fprintf(stderr, "%s\n", error);
    return false;
  }
  // The face supplies all of these itself, so a KML file that declares its own is refused.
  if (skin->image || skin->button_count > 0 || skin->digit_count > 0 || skin->paper.given) {
    fprintf(stderr, "%s: a face skin must not also declare images, buttons, a display or paper\n", kml_path);
    return false;
  }
  if (skin->second_face) {
    second.face = face_load_beside(kml_path, skin->second_face, error, sizeof error);
    if (!second.face) {
      fprintf(stderr, "%s\n", error);
      return false;
    }
    if (!face_pair_check(first.face, second.face, error, sizeof error)) {
      fprintf(stderr, "%s: %s\n", kml_path, error);
      return false;
    }
  }
  if (skin->dm_style && (first.face->digit_count != 11 || first.face->ann_count > 12)) {
    fprintf(stderr, "%s: a DM-style skin needs a face with exactly 11 digits and at most 12 annunciators\n",
            kml_path);
    return false;
  }
  skin_build_t build;
  const skin_build_options_t options{};
  if (!face_build_skin(first.face, face_content_width(first.face), face_content_height(first.face), &options, skin,
                       nullptr, &build))
    return false;
  // The build is freed by hand here, while the loaded faces go with first and second.
  if (!kml_apply_build(skin, &build)) {
    skin_build_free(&build);
    return false;
  }
  // The build still points at this face after the release, and the install passes that pointer to
  // the renderer. The state has just freed the old face, so the install has to follow.
  face_t* face = first.release();
  face_state_take(calc, face, second.release(), kml_path);
  calc->render.magnify = 0;
  skin_install_build(calc, &build);
  skin_build_free(&build);
  return true;
}

bool skin_reapply(calc_t* calc) {
  if (!calc || !calc->skin || !calc->faces.face) return false;
  face_drop_cache(calc);
  key_hints_t hints;
  model_keys_t keys;
  // The size comes from the installed base picture, so the face is rebuilt at the size now shown.
  const int32_t width = calc->render.images.base.width, height = calc->render.images.base.height;
  const skin_build_options_t options =
      face_build_options(calc, calc->render.magnify != 0, &hints, width, height, &keys);
  skin_build_t build;
  if (!face_build_skin(calc->faces.face, width, height, &options, calc->skin, nullptr, &build))
    return false;
  const bool ok = kml_apply_build(calc->skin, &build);
  if (ok) skin_install_build(calc, &build);
  // After an install this finds the buffers already moved out; after a failed apply it releases
  // the whole build.
  skin_build_free(&build);
  return ok;
}
