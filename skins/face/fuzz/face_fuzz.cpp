// libFuzzer entry for the face reader: any bytes either load into a face
// record, which must then lay out at two sizes, or are refused with a message.
// The loader reads files, so each input goes through one file of this
// process, in a folder of its own that also holds the fonts the seeds name
// (copied from the source tree), so that a face gets past its fonts and on
// to the layout.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "skins/face/face.h"
#include "skins/face/face_layout.h"

namespace {

std::string folder;
std::string face_path;

bool copy_file(const std::string& from, const std::string& to) {
  FILE* in = fopen(from.c_str(), "rb");
  if (!in) return false;
  FILE* out = fopen(to.c_str(), "wb");
  bool ok = out != nullptr;
  char buf[65536];
  size_t n;
  while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0) ok = fwrite(buf, 1, n, out) == n;
  ok = !ferror(in) && ok;
  fclose(in);
  if (out) ok = fclose(out) == 0 && ok;
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/vl-face-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) abort();
  folder = pattern;
  atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
  face_path = folder + "/input.face";
  for (const char* font : {"vantrel_heros_regular.ttf", "vantrel_heros_bold.ttf", "vantrel_heros_medium.ttf"}) {
    if (!copy_file(std::string(VL_SOURCE_DIR "/render/fonts/") + font, folder + "/" + font)) {
      fprintf(stderr, "face fuzz: cannot copy the font %s\n", font);
      abort();
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fopen(face_path.c_str(), "wb");
  if (!f) return 0;
  size_t written = fwrite(data, 1, size, f);
  fclose(f);
  if (written != size) return 0;
  char error[512];
  face_t* face = face_load(face_path.c_str(), error, sizeof error);
  if (face) {
    for (int32_t w : {400, 1600}) {
      face_layout_t layout{};
      if (face_layout(face, w, w * 3 / 2, &layout)) face_drop_layout_data(&layout);
    }
    face_destroy(face);
  }
  return 0;
}
