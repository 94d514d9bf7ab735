// The face fuzz target's seeds, beside the fonts the target gives them: each
// loads and lays out at the target's two sizes, so that fuzzing starts from
// inputs that reach the layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "skins/face/face.h"
#include "skins/face/face_layout.h"
#include "skins/tests/skin_files.h"

namespace fs = std::filesystem;

namespace {

TEST(FaceFuzzSeeds, EverySeedLoadsAndLaysOut) {
  const char* source = std::getenv("VL_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "VL_SOURCE_DIR is not set";
  skin_files files("face_fuzz_seeds");
  for (const char* font : {"vantrel_heros_regular.ttf", "vantrel_heros_bold.ttf", "vantrel_heros_medium.ttf"})
    fs::copy_file(fs::path(source) / "render/fonts" / font, files.path(font));
  int seeds = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(source) / "skins/face/fuzz/seeds")) {
    std::string path = files.path("input.face");
    fs::copy_file(e.path(), path, fs::copy_options::overwrite_existing);
    char error[512] = "";
    face_t* face = face_load(path.c_str(), error, sizeof error);
    EXPECT_NE(face, nullptr) << e.path() << ": " << error;
    if (!face) continue;
    for (int32_t w : {400, 1600}) {
      face_layout_t layout{};
      bool laid_out = face_layout(face, w, w * 3 / 2, &layout);
      EXPECT_TRUE(laid_out) << e.path() << " at " << w;
      if (laid_out) face_drop_layout_data(&layout);
    }
    face_destroy(face);
    seeds++;
  }
  EXPECT_GE(seeds, 2);
}

}  // namespace
