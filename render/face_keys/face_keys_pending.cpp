// Placeholder until the keyboard hints and model keys are drawn: a build
// that asks for them fails, so the window keeps the skin it has.
#include "render/face_keys/face_keys.h"

bool face_layout_key_hints(const key_hints_t* hints, face_layout_t* layout) { return false; }

bool face_show_model_keys(const model_keys_t* keys, face_layout_t* layout) { return false; }
