// The card band of the window's face, the face picture chosen for the card
// in the slot, and the click that switches it between picture and text.
#include "instance/card_face.h"

#include <cstring>

#include "instance/calc.h"
#include "instance/calc_card.h"
#include "instance/calc_skin.h"
#include "instance/face_skin/skin_state.h"
#include "instance/frame/frame_compose.h"
#include "instance/hit_test.h"
#include "peripherals/cards/card_collection.h"
#include "skins/kml_skin.h"

namespace {

// A copy of the caller's record. Both callbacks may be null and are tested before use.
card_face_host_t host{};
// One picture shared by all windows, tied to the calculator and simulator noted in it. chosen
// means a selection was made, valid that it gave something to show.
card_face_picture_t state{false, nullptr, nullptr, 0, -1, -1, {}, false, false};

// The choice goes stale when the calculator, its simulator or the rebuild count differs, so a
// changed count is enough even if both addresses are the same.
bool chosen_for(const calc_t* calc) {
  return state.chosen && state.calc == calc && state.sim == calc->sim &&
         state.rebuilds == calc->card_slot.rebuild_count;
}

render_rect_t button_rect(const kml_button_t* b) { return {b->offset.x, b->offset.y, b->size.w, b->size.h}; }

// Key k is the first button with code 11 + k, so k = 2 looks for 13. One missing key fails the
// whole search, with keys perhaps partly filled.
bool keys_a_to_e(const kml_skin_t* skin, render_rect_t keys[CARD_BAND_KEYS]) {
  for (int k = 0; k < CARD_BAND_KEYS; k++) {
    const kml_button_t* found = nullptr;
    for (int32_t i = 0; i < skin->button_count && !found; i++)
      if (skin->buttons[i] && skin_button_code(skin->buttons[i]) == 11 + k) found = skin->buttons[i];
    if (!found) return false;
    keys[k] = button_rect(found);
  }
  return true;
}

// Tests buttons, then switches, then the display, skipping empty slots.
bool band_covers_a_control(const kml_skin_t* skin, const render_rect_t& band) {
  for (int32_t i = 0; i < skin->button_count; i++)
    if (skin->buttons[i] && rects_overlap(band, button_rect(skin->buttons[i]))) return true;
  for (int j = 0; j < KML_SWITCHES; j++) {
    const kml_switch_t* sw = skin->switches[j];
    if (sw && rects_overlap(band, {sw->offset.x, sw->offset.y, sw->size.w, sw->size.h})) return true;
  }
  return rects_overlap(band, {skin->display_offset.x, skin->display_offset.y, skin->display_size.w,
                              skin->display_size.h});
}

// The library card with the slot card's pac, id and file, and its picture.
bool load_library_picture(const card_info_t* info) {
  // The library is searched for on first need, and again on later calls for as long as it holds no
  // collection.
  if (card_library_count() == 0 && host.program_folder) card_library_discover(host.program_folder(host.ctx));
  for (int c = 0; c < card_library_count(); c++) {
    const card_collection_t* collection = card_library_collection(c);
    for (int i = 0; collection && i < collection->count; i++) {
      const card_library_entry_t* e = card_collection_entry(collection, i);
      if (!e || strcmp(e->pac, info->pac) != 0 || strcmp(e->id, info->id) != 0 || strcmp(e->file, info->file) != 0)
        continue;
      // The position is noted before the picture loads, so it stays set when loading fails.
      state.collection = c;
      state.card = i;
      char path[CARD_PATH_MAX];
      // The first match decides; a picture that fails to load does not send the search on to
      // another entry.
      return card_entry_path(collection, i, path, sizeof path) && card_picture_load(path, &state.picture);
    }
  }
  return false;
}

}  // namespace

void card_face_set_host(const card_face_host_t* h) { host = h ? *h : card_face_host_t{}; }

bool card_face_model_is(const calc_t* calc, const char* model) {
  const char* m = calc_skin_model(calc);
  return m && strcmp(m, model) == 0;
}

bool card_band_for_window(const calc_t* calc, const render_rect_t keys[CARD_BAND_KEYS], card_band_layout_t* out) {
  if (!calc || !calc->skin) return false;
  const char* model = calc_skin_model(calc);
  const face_t* face = skin_has_face(calc) ? calc->faces.face : nullptr;
  return card_band_for_skin(model, calc->skin, face, frame_width(calc), frame_height(calc), keys, out);
}

// The layout may already be written when this returns false, because the overlap test comes last.
bool card_face_band(const calc_t* calc, card_band_layout_t* out) {
  if (!calc || !calc->skin || !out) return false;
  render_rect_t keys[CARD_BAND_KEYS];
  if (!keys_a_to_e(calc->skin, keys) || !card_band_for_window(calc, keys, out)) return false;
  // Fewer than three points enclose no area, so the extent is taken only from a real polygon, and
  // before the band is tested.
  if (out->polygon_count >= 3) card_band_polygon_extent(out);
  return !band_covers_a_control(calc->skin, {out->band[0], out->band[1], out->band[2], out->band[3]});
}

const card_face_picture_t* card_face_picture() { return &state; }

void card_face_picture_clear() {
  card_picture_clear(&state.picture);
  state.valid = false;
  state.chosen = false;
  state.calc = nullptr;
  state.sim = nullptr;
}

void card_face_picture_select(calc_t* calc) {
  if (!calc) return;
  // Returning early keeps the current picture and the picture or text choice made by a click.
  if (chosen_for(calc)) return;
  card_face_picture_clear();
  // Marked before the early returns below, so an empty slot or a card not found is not looked up
  // again on each call.
  state.chosen = true;
  state.calc = calc;
  state.sim = calc->sim;
  state.rebuilds = calc->card_slot.rebuild_count;
  state.collection = state.card = -1;
  state.text = host.text_by_default && host.text_by_default(host.ctx);
  const card_info_t* info = card_slot_info(calc);
  if (!info) return;
  bool loaded = false;
  if (!info->labelled && info->id[0]) loaded = load_library_picture(info);
  // An unlabelled card with an id that the library lacks shows nothing, unless it came from an
  // HP-65. Labelled cards and cards without an id go on to the drawn label.
  if (!loaded && !info->labelled && info->id[0] && !info->from_hp65) return;
  const card_label_source_t source{info, card_face_model_is(calc, "65"), calc->skin ? calc->skin->card_scale : 0};
  card_picture_from_label(&source, &state.picture, loaded);
  state.valid = true;
}

bool card_face_click(calc_t* calc, int32_t x, int32_t y) {
  // A picture chosen for another calculator, or before a rebuild, takes no clicks.
  if (!calc || !chosen_for(calc) || !state.valid) return false;
  card_band_layout_t layout;
  if (!card_face_band(calc, &layout) || !card_band_hit(&layout, x, y)) return false;
  // The switch lasts until the next selection sets the host's default again.
  state.text = !state.text;
  return true;
}
