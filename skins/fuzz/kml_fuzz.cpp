// libFuzzer entry for the KML scanner and parser: any bytes either load into
// a skin record or are refused; the record's queries must then hold up.
#include <cstddef>
#include <cstdint>

#include "skins/kml_skin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kml_diag_t diag{};
  diag.silent = true;
  kml_skin_t* skin = kml_load_memory(reinterpret_cast<const char*>(data), size, &diag);
  if (skin != nullptr) {
    for (const kml_scancode_t* s = skin->scancodes_head; s != nullptr; s = s->next) kml_button_index(skin, s->key);
    kml_has_segment_offsets(skin);
    kml_background_crop_needed(skin, 4096, 4096);
    kml_scale_geometry(skin, 2);
  }
  kml_free(skin);
  return 0;
}
