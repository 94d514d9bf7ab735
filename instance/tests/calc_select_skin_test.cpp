// Select skin: exchanging the skin of a running calculator, and every
// refusal leaving the window as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "instance/calc.h"
#include "instance/calc_select_skin.h"
#include "instance/face_skin/skin_state.h"
#include "instance/tests/face_skin_fixture.h"
#include "instance/testsupport/counting_family.h"
#include "image/png/png_file.h"
#include "skins/kml_skin.h"

namespace fs = std::filesystem;

namespace {

// A temporary directory with faceplates/ and calculators/ side by side, deleted with the object.
// The counting family scope lives as long as the tree, so a calculator opened from it must be
// freed before the tree goes.
struct tree_t {
  fs::path root;
  counting_family_scope_t scope;
  tree_t() {
    // Static, so the generator is seeded once and each further tree takes the next number for its
    // directory name.
    static std::mt19937 rng{std::random_device{}()};
    root = fs::temp_directory_path() / ("vl_select_skin_" + std::to_string(rng()));
    fs::create_directories(root);
  }
  ~tree_t() { fs::remove_all(root); }
  std::string write(const std::string& rel, const std::string& text) {
    fs::path p = root / rel;
    // An ofstream creates the file but not the directories above it.
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // A bitmap skin of the model with a base picture of width x 40.
  std::string skin(const std::string& folder, const char* model, const char* title, int width) {
    // Four bytes a pixel, all 0xFF: opaque white. A width of 60 gives 60 x 40 x 4 = 9600 bytes.
    std::vector<uint8_t> rgba((size_t)width * 40 * 4, 0xFF);
    fs::create_directories(root / "faceplates" / folder);
    EXPECT_EQ(png_encode_file((root / "faceplates" / folder / "face.png").string().c_str(), rgba.data(), width, 40, 6, 8),
              0u);
    // The 8 x 8 segment picture needs only the first 256 bytes of the same buffer.
    EXPECT_EQ(png_encode_file((root / "faceplates" / folder / "seg.png").string().c_str(), rgba.data(), 8, 8, 6, 8), 0u);
    // The folder is separate from the model, so two skins of one model can stand next to each
    // other, as 25 and 25-v1 do.
    return write("faceplates/" + folder + "/" + model + ".kml",
                 std::string("global\n  title \"") + title + "\" model \"" + model +
                     "\" image \"face.png\"\nend\n"
                     "display size 40 20 offset 10 10 digits 2 offset 0 0 size 8 8 end\n"
                     "  segments image \"seg.png\" offset 0 0 size 8 8 segment 'a' color 255 255 255 end end\n"
                     "end\n");
  }
  void definition(const char* model) {
    write(std::string("calculators/") + model + "/" + model + ".vcd",
          counting_definition("woodstock", "woodstock", model, 200000, 4));
  }
};

TEST(SelectSkin, ExchangesTheSkinAndKeepsTheSimulator) {
  tree_t t;
  t.definition("25");
  t.definition("21");
  std::string first = t.skin("25", "25", "First", 60);
  // The widths differ, 60 against 80, so the width of the base picture tells which skin is loaded.
  std::string second = t.skin("25-v1", "25", "Second", 80);
  std::string other_model = t.skin("21", "21", "Other", 60);
  calc_t* calc = calc_open_model_only(first.c_str(), nullptr);
  ASSERT_NE(calc, nullptr) << calc_open_error();
  sim_t* sim = calc->sim;
  kml_skin_t* skin = calc->skin;
  calc->render.theme_background = 0xFF000000;
  char text[512];

  struct {
    const char* label;
    std::string path;
    // Only one row holds a key, and its path is a good skin of the right model, so the key alone
    // can be the reason for that refusal.
    int32_t mouse_key;
    std::string message;  // "": the skin's own check gives it
  } refusals[] = {
      {"another model", other_model, CALC_NO_KEY, "The selected skin belongs to a different calculator model."},
      {"a key held with the mouse", second, 11, "Release the calculator key before selecting a skin."},
      {"no such file", (t.root / "missing.kml").string(), CALC_NO_KEY, ""},
  };
  // All rows use the same calculator, so each refusal must leave the first skin in place for the
  // next row.
  for (const auto& r : refusals) {
    calc->mouse_key = r.mouse_key;
    EXPECT_FALSE(select_skin_apply(calc, r.path.c_str(), text, sizeof text)) << r.label;
    if (!r.message.empty()) {
      EXPECT_EQ(std::string(text), r.message) << r.label;
    }
    EXPECT_NE(text[0], 0) << r.label;
    EXPECT_EQ(calc->skin, skin) << r.label;
    EXPECT_EQ(calc->render.images.base.width, 60) << r.label;
  }
  calc->mouse_key = CALC_NO_KEY;
  EXPECT_FALSE(select_skin_apply(nullptr, second.c_str(), text, sizeof text));
  EXPECT_STREQ(text, "Open a calculator first.");

  // Cleared first, so that the 1 expected below can only come from the exchange.
  calc->repaint = 0;
  ASSERT_TRUE(select_skin_apply(calc, second.c_str(), text, sizeof text)) << text;
  // The same pointer as before: the machine goes on running and is not built again for the new
  // skin.
  EXPECT_EQ(calc->sim, sim);
  EXPECT_STREQ(calc->skin->title, "Second");
  EXPECT_EQ(calc->render.images.base.width, 80);
  EXPECT_NE(calc->render.frame, nullptr);
  EXPECT_EQ(calc->render.theme_background, 0xFF000000u) << "the theme stays with the window";
  EXPECT_EQ(calc->repaint, 1);
  calc_free(calc);
}

}  // namespace

namespace {

TEST(SelectSkin, AFaceSkinTakesTheWindowsMagnifyAndHintSettings) {
  tree_t t;
  t.definition("25");
  const std::string bitmap = t.skin("25", "25", "Bitmap", 60);
  const char* source = std::getenv("VL_SOURCE_DIR");
  fs::create_directories(t.root / "faceplates" / "25-face");
  // The font comes from the source tree, found through VL_SOURCE_DIR or else from the current
  // directory, and is copied next to the face description.
  fs::copy_file(fs::path(source ? source : ".") / "render" / "fonts" / "vantrel_heros_regular.ttf",
                t.root / "faceplates" / "25-face" / "f.ttf");
  t.write("faceplates/25-face/t.face", face_text(2, 0, 11, 12));
  const std::string face = t.write("faceplates/25-face/25.kml", "global model \"25\" face \"t.face\" end\n");
  calc_t* calc = calc_open_model_only(bitmap.c_str(), nullptr);
  ASSERT_NE(calc, nullptr) << calc_open_error();
  // Set before the exchange, because the face is built during it and has to find the flag already
  // there.
  set_magnified_display(calc, true);  // the bitmap skin is landscape
  ASSERT_TRUE(skin_magnify_active_for(calc, 'L'));
  char text[512];
  ASSERT_TRUE(select_skin_apply(calc, face.c_str(), text, sizeof text)) << text;
  ASSERT_NE(calc->faces.face, nullptr);
  // The renderer holds the same pointer as the calculator's face state, so both must change
  // together; the way back to the bitmap skin below expects null in each.
  EXPECT_EQ(calc->render.face, calc->faces.face);
  EXPECT_TRUE(skin_magnify_active_for(calc, 'L')) << "the remembered flag stays with the window";
  EXPECT_TRUE(skin_magnify_active(calc)) << "and the face is built magnified";
  EXPECT_EQ(calc->skin->button_count, 2);
  ASSERT_TRUE(select_skin_apply(calc, bitmap.c_str(), text, sizeof text)) << text;
  EXPECT_EQ(calc->faces.face, nullptr);
  EXPECT_EQ(calc->render.face, nullptr);
  EXPECT_EQ(calc->render.images.base.width, 60);
  calc_free(calc);
}

}  // namespace
