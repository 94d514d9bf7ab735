// Placeholder until the keys of another model are laid onto a face: a build
// that asks for them fails, so the window keeps the skin it has.
#include "render/face_keys/face_keys.h"

bool face_show_model_keys(const model_keys_t* keys, face_layout_t* layout) { return false; }
