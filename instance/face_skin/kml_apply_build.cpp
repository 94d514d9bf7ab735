// The geometry of a skin built from a face written into the window's KML
// skin record, so that hit testing and painting read a face skin like any
// bitmap skin.
#include <cstdlib>

#include "instance/face_skin/skin_build.h"
#include "render/segments/segment_atlas.h"

namespace {

// Calloc leaves every field of a new record zero or null, and the code below relies on that: a
// part not filled in yet reads as absent. No constructor runs, so T must be a plain struct, and
// the record is released with free. Callers test for null.
template <typename T>
T* fresh() {
  return static_cast<T*>(calloc(1, sizeof(T)));
}

// Drops the alpha byte and spreads the rest over three ints: 0xFF102030 becomes 16, 32, 48. The
// caller owns the record.
kml_color_t* color_of(uint32_t argb) {
  kml_color_t* c = fresh<kml_color_t>();
  if (c) *c = {int32_t(argb >> 16 & 0xFF), int32_t(argb >> 8 & 0xFF), int32_t(argb & 0xFF)};
  return c;
}

// Creates the records of a skin that has no buttons yet; false when a
// switch slot comes twice or memory runs out (what was made stays).
bool create_records(kml_skin_t* skin, const face_t* face, const face_layout_t& L) {
  for (int32_t k = 0; k < L.key_count && k < KML_MAX_BUTTONS; k++) {
    kml_button_t* b = fresh<kml_button_t>();
    if (!b) return false;
    b->scancode = L.key_codes[k];
    // The count rises only once the record exists, so every index below button_count has a button
    // behind it.
    skin->buttons[skin->button_count++] = b;
  }
  const uint32_t colors[3] = {L.display_bg, L.display_bg, L.display_fg};
  for (int c = 0; c < 3; c++) {
    // A skin without buttons may already hold display colours, so the old record is released
    // before its pointer is replaced.
    free(skin->display_colors[c]);
    if (!(skin->display_colors[c] = color_of(colors[c]))) return false;
  }
  for (int32_t j = 0; j < KML_SEGMENTS; j++) {
    // A segment record that is already there is kept with its colours and kind.
    if (!face->segment_present[j] || skin->segments[j]) continue;
    kml_segment_t* s = fresh<kml_segment_t>();
    if (!s) return false;
    // The painter of the segment map takes its colours from the same table, so this record names
    // the colour under which the segment is found in the map.
    const uint32_t key = segment_key_colors[j];
    s->red = int32_t(key >> 16 & 0xFF);
    s->green = int32_t(key >> 8 & 0xFF);
    s->blue = int32_t(key & 0xFF);
    s->kind = KML_SEGMENT_SCALED;
    skin->segments[j] = s;
  }
  for (int32_t i = 0; i < L.ann_count; i++) {
    const int32_t slot = L.ann_number[i];
    // A slot that is out of range or taken is passed over here, because the geometry pass in
    // kml_apply_build tests annunciator slots again. Switch slots are indexed there without a
    // test, so the loop below refuses them instead.
    if (slot < 0 || slot >= KML_ANNUNCIATORS || skin->annunciators[slot]) continue;
    if (!(skin->annunciators[slot] = fresh<kml_annunciator_t>())) return false;
  }
  for (int32_t s = 0; s < L.switch_count; s++) {
    const int32_t slot = L.switch_number[s];
    if (slot < 0 || slot >= KML_SWITCHES || skin->switches[slot]) return false;
    kml_switch_t* sw = fresh<kml_switch_t>();
    if (!sw) return false;
    skin->switches[slot] = sw;
    sw->default_position = L.switch_default[s];
    // Positions past the switch's own number stay null.
    for (int32_t p = 0; p < L.switch_positions[s] && p < KML_SWITCH_POSITIONS; p++)
      if (!(sw->positions[p] = fresh<kml_switch_position_t>())) return false;
  }
  return true;
}

// A later build must bring the same keys, segments, annunciators and
// switches as the skin has.
bool records_match(const kml_skin_t* skin, const face_t* face, const face_layout_t& L) {
  // With equal counts and distinct key codes, finding each layout code among the buttons proves
  // that both hold the same keys, in whatever order.
  if (skin->button_count != L.key_count) return false;
  for (int32_t k = 0; k < L.key_count; k++)
    if (kml_button_index(skin, L.key_codes[k]) < 0) return false;
  // Segments are compared both ways: one that only the skin has is refused just like one that only
  // the face has.
  for (int32_t j = 0; j < KML_SEGMENTS; j++)
    if ((skin->segments[j] != nullptr) != (face->segment_present[j] != 0)) return false;
  for (int32_t i = 0; i < L.ann_count; i++) {
    const int32_t slot = L.ann_number[i];
    // Only the layout's annunciators are looked up. One that the skin alone has does not fail the
    // match and keeps its former geometry.
    if (slot >= 0 && slot < KML_ANNUNCIATORS && !skin->annunciators[slot]) return false;
  }
  for (int32_t s = 0; s < L.switch_count; s++) {
    const int32_t slot = L.switch_number[s];
    // The range test also protects kml_apply_build, which uses these slots as indexes without
    // testing them.
    if (slot < 0 || slot >= KML_SWITCHES || !skin->switches[slot]) return false;
  }
  return true;
}

// The coordinates are copied even when the rectangle is not given, so readers must go by the flag.
void set_rect(kml_rect_t* r, const face_px_rect_t& p, bool given) {
  *r = {uint8_t(given), p.x, p.y, p.w, p.h};
}

}  // namespace

// Matching only reads the skin, so a layout that does not fit is refused before the first write.
// From the switch loop on nothing can fail, and the geometry is written as a whole.
bool kml_apply_build(kml_skin_t* skin, const skin_build_t* build) {
  if (!skin || !build || !build->face) return false;
  const face_layout_t& L = build->layout;
  const face_t* face = build->face;
  if (skin->button_count == 0) {
    if (!create_records(skin, face, L)) return false;
  } else if (!records_match(skin, face, L)) {
    return false;
  }
  for (int32_t s = 0; s < L.switch_count; s++) {
    kml_switch_t* sw = skin->switches[L.switch_number[s]];
    const face_px_rect_t& box = L.switch_box[s];
    sw->offset = {box.x, box.y};
    sw->size = {box.w, box.h};
    for (int32_t p = 0; p < KML_SWITCH_POSITIONS; p++) {
      sw->label_given[p] = L.label_present[s][p];
      // A position without a label only has its flag cleared; its old offset and size stay and
      // must not be read.
      if (!L.label_present[s][p]) continue;
      sw->label_offset[p] = {L.labels[s][p].x, L.labels[s][p].y};
      sw->label_size[p] = {L.labels[s][p].w, L.labels[s][p].h};
    }
  }
  // Needed for later builds, which do not pass through create_records: the records stay and take
  // the new layout's colours.
  const uint32_t colors[3] = {L.display_bg, L.display_bg, L.display_fg};
  for (int c = 0; c < 3; c++)
    if (skin->display_colors[c])
      *skin->display_colors[c] = {int32_t(colors[c] >> 16 & 0xFF), int32_t(colors[c] >> 8 & 0xFF),
                                  int32_t(colors[c] & 0xFF)};
  for (int32_t k = 0; k < L.key_count; k++) {
    // Buttons are found by key code, not by position in the layout, so a face that lists the same
    // keys in another order still moves the right buttons.
    const int index = kml_button_index(skin, L.key_codes[k]);
    if (index < 0) continue;
    kml_button_t* b = skin->buttons[index];
    b->offset = {L.keys[k].x, L.keys[k].y};
    b->size = {L.keys[k].w, L.keys[k].h};
    b->cover_x = L.key_covers[k].x;
    b->cover_y = L.key_covers[k].y;
    b->cover_w = L.key_covers[k].w;
    b->cover_h = L.key_covers[k].h;
  }
  skin->sign_segment = L.sign_segment;
  set_rect(&skin->paper, L.paper, L.paper_present);
  skin->paper_after_print = L.paper_after_print;
  set_rect(&skin->paper_button, L.paperbutton, L.paperbutton_present);
  // Both numbers count from 1, with 0 for no key, but the layout counts its own keys and the skin
  // its buttons. Layout key 3 is key_codes[2]; if that code belongs to button index 5, the skin
  // stores 6.
  skin->paper_button_key = 0;
  if (L.paperbutton_present && L.paperbutton_key >= 1 && L.paperbutton_key <= L.key_count) {
    const int index = kml_button_index(skin, L.key_codes[L.paperbutton_key - 1]);
    if (index >= 0) skin->paper_button_key = 1 + index;
  }
  skin->display_offset = {L.display.x, L.display.y};
  skin->display_size = {L.display.w, L.display.h};
  skin->digit_count = L.digit_count;
  skin->digit_size = {L.digit_cell.w, L.digit_cell.h};
  // The layout places the cell in the window, the skin places it inside the display: a cell at x
  // 52 in a display at x 40 gives 12.
  skin->digit_offset = {L.digit_cell.x - L.display.x, L.digit_cell.y - L.display.y};
  skin->digit_span = L.digit_span;
  // A pitch of 0 means that digits stand cell against cell, so the cell width is the step.
  skin->digit_pitch = L.digit_pitch > 0 ? L.digit_pitch : L.digit_cell.w;
  skin->segments_offset = {1, 0, 0};
  // Must agree with the map that skin_build_segments paints at four times the cell: a 20 x 30 cell
  // has an 80 x 120 map.
  skin->segments_size = {1, 4 * L.digit_cell.w, 4 * L.digit_cell.h};
  for (int32_t i = 0; i < L.ann_count; i++) {
    const int32_t slot = L.ann_number[i];
    kml_annunciator_t* a = slot >= 0 && slot < KML_ANNUNCIATORS ? skin->annunciators[slot] : nullptr;
    if (!a) continue;
    a->offset = {L.ann_rect[i].x, L.ann_rect[i].y};
    a->down = a->offset;
    a->size = {L.ann_rect[i].w, L.ann_rect[i].h};
  }
  // A square layout counts as horizontal.
  skin->orientation = L.width < L.height ? KML_ORIENTATION_VERTICAL : KML_ORIENTATION_HORIZONTAL;
  return true;
}
