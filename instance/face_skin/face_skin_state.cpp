/*
 * Releases what a window's face state owns, including the shown keys of another model. Both
 * functions accept null and end by zeroing the struct, so a repeated call finds null pointers.
 */
#include "instance/face_skin/face_skin_state.h"

#include <cstdlib>
#include <cstring>

#include "skins/face/face.h"
#include "skins/face/face_layout.h"

void face_skin_state_free(face_skin_state_t* state) {
  if (!state) return;
  face_destroy(state->face);
  face_destroy(state->paired);
  // The layout's inner data goes first, while the struct pointing to it still exists.
  if (state->layout) {
    face_drop_layout_data(state->layout);
    delete state->layout;
  }
  free(state->cell_mask);
  free(state->adaptive_prefix);
  free(state->cache.base);
  face_paper_layers_free(&state->paper);
  free(state->kml_path);
  shown_model_keys_free(&state->shown);
  memset(state, 0, sizeof *state);
}

void shown_model_keys_free(shown_model_keys_t* shown) {
  if (!shown) return;
  face_destroy(shown->portrait);
  face_destroy(shown->landscape);
  free(shown->own_title);
  memset(shown, 0, sizeof *shown);
}
