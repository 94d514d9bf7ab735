// libFuzzer entry for the face reader: any bytes either load into a face
// record, which must then lay out at two sizes, or are refused with a message.
// The loader reads files, so each input goes through one file of this process.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "skins/face/face.h"
#include "skins/face/face_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/vl_face_fuzz_" + std::to_string(getpid()) + ".face";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  size_t written = fwrite(data, 1, size, f);
  fclose(f);
  if (written != size) return 0;
  char error[512];
  face_t* face = face_load(path.c_str(), error, sizeof error);
  if (face) {
    for (int32_t w : {400, 1600}) {
      face_layout_t layout{};
      if (face_layout(face, w, w * 3 / 2, &layout)) face_drop_layout_data(&layout);
    }
    face_destroy(face);
  }
  return 0;
}
