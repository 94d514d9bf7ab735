// Face skins are checked by the face code once it exists; until then a skin
// that names a face is refused with this sentence.
#include "skins/skin_validate.h"

bool skin_validate_face(skin_validate_ctx_t* ctx, const kml_skin_t* skin, skin_check_t* check) {
  (void)skin;
  (void)check;
  return skin_fail(ctx, "Face skins are not supported yet.");
}
