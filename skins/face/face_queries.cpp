// Small queries on a loaded face and the check of a portrait/landscape pair.
#include <cstdio>
#include <cstring>

#include "skins/face/face.h"

// Gives the position shared by the per-key arrays, or -1 for an unknown code or a null face.
int32_t face_key_index(const face_t* face, int32_t code) {
  if (face == nullptr) return -1;
  for (int i = 0; i < face->key_count; i++)
    if (face->key_codes[i] == code) return i;
  return -1;
}

int32_t face_switch_index(const face_t* face, int32_t number) {
  if (face == nullptr) return -1;
  for (int i = 0; i < face->switch_count; i++)
    if (face->switch_number[i] == number) return i;
  return -1;
}

// Names compare case by case, so "body" does not find "Body". On false the colour is left
// untouched.
bool face_color_named(const face_t* face, const char* name, uint32_t* color) {
  if (face == nullptr || name == nullptr || color == nullptr) return false;
  for (int i = 0; i < face->color_count; i++)
    if (strcmp(face->color_names[i], name) == 0) {
      *color = face->color_values[i];
      return true;
    }
  return false;
}

// Zero columns stand for a face without a dot matrix. Either output may be null when the caller
// wants just the other one.
bool face_get_matrix(const face_t* face, int32_t* cols, int32_t* rows) {
  if (face == nullptr || face->matrix_cols == 0) return false;
  if (cols != nullptr) *cols = face->matrix_cols;
  if (rows != nullptr) *rows = face->matrix_rows;
  return true;
}

// Does nothing for a face without a compact region. The flag is read when a transform is computed,
// so transforms already made keep the earlier state.
void face_set_compact(face_t* face, bool on) {
  if (face == nullptr || !face->compact_present) return;
  face->compact_on = on ? 1 : 0;
}

namespace {

bool annunciator_of(const face_t* f, int32_t number) {
  for (int i = 0; i < f->ann_count; i++)
    if (f->ann_number[i] == number) return true;
  return false;
}

// Returns the text of the first difference, or null when the pair matches. The counts come first
// because the loops below rely on them. Positions, sizes and colours are not compared, as the two
// faces may differ there.
const char* pair_difference(const face_t* a, const face_t* b) {
  if (a == nullptr || b == nullptr) return "missing face";
  if (a->key_count != b->key_count) return "the faces have different numbers of keys";
  if (a->ann_count != b->ann_count) return "the faces have different numbers of annunciators";
  if (a->digit_count != b->digit_count) return "the faces have different digit counts";
  if (a->matrix_cols != b->matrix_cols || a->matrix_rows != b->matrix_rows) return "the faces have different dot matrices";
  if (a->paper_present != b->paper_present) return "one face has paper and the other not";
  if (a->paperbutton_present != b->paperbutton_present) return "one face has a paper button and the other not";
  // paperbutton_key is a key position plus one, with 0 for none: 3 means key_codes[2]. The codes
  // are compared, not the positions, because the faces may list their keys in different orders.
  if ((a->paperbutton_key != 0) != (b->paperbutton_key != 0) ||
      (a->paperbutton_key != 0 &&
       a->key_codes[a->paperbutton_key - 1] != b->key_codes[b->paperbutton_key - 1]))
    return "the faces have different paper button keys";
  // Looking from a to b is enough: with equal counts and no code twice in a face, b cannot hold a
  // code that a lacks.
  for (int i = 0; i < a->key_count; i++)
    if (face_key_index(b, a->key_codes[i]) < 0) return "the faces have different key codes";
  for (int i = 0; i < a->ann_count; i++)
    if (!annunciator_of(b, a->ann_number[i])) return "the faces have different annunciators";
  // Compares which segments exist, not their outlines.
  if (memcmp(a->segment_present, b->segment_present, sizeof a->segment_present) != 0)
    return "the faces have different segments";
  if (a->sign_segment != b->sign_segment) return "the faces have different signs";
  if (a->switch_count != b->switch_count) return "the faces have different numbers of switches";
  for (int s = 0; s < a->switch_count; s++) {
    // Switches are matched by number, so s is the place in a and t the place of the same switch in
    // b.
    int t = face_switch_index(b, a->switch_number[s]);
    if (t < 0 || a->switch_positions[s] != b->switch_positions[t] || a->switch_default[s] != b->switch_default[t])
      return "the faces have different switches";
    for (int p = 0; p < FACE_SWITCH_POSITIONS; p++)
      if (a->slot_label_present[s][p] != b->slot_label_present[t][p]) return "one face has switch labels the other lacks";
  }
  return nullptr;
}

}  // namespace

// The error text is written only for a mismatch and is cut to size; a null or empty buffer just
// gives the result.
bool face_pair_check(const face_t* a, const face_t* b, char* error, size_t size) {
  const char* message = pair_difference(a, b);
  if (message == nullptr) return true;
  if (error != nullptr && size != 0) snprintf(error, size, "%s", message);
  return false;
}
