// A face skin whose calculator runs on the Panamatik LP board follows the
// model the board's firmware runs: the model's key legends and name while it
// runs another model, the face's own again when it runs the configured one
// or Show Keys is turned off, and nothing changed when the model's face is
// not there.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/lp_board/panamatik.h"
#include "core/lp_board/panamatik_board.h"
#include "core/lp_board/testsupport/panamatik_images.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"
#include "instance/face_skin/panamatik_follow.h"
#include "instance/tests/face_skin_fixture.h"
#include "skins/face/face_layout.h"

namespace {

// Keys 11 and 12 with their legends, and a frame below the keys that leaves
// room for a model's name.
std::string with_legends(const char* first, const char* second) {
  return face_text(2, 0, 11, 12) + "tag frame\nrect 0 250 400 50 fill #101010\ntag none\ntext 40 140 12 #ffffff center \"" + first + "\"\ntext 130 140 12 #ffffff center \"" +
         second + "\"\n";
}

std::vector<std::string> layout_texts(const calc_t* calc) {
  std::vector<std::string> out;
  const face_layout_t* L = calc->faces.layout;
  for (uint64_t i = 0; L && i < L->item_count; i++)
    if (L->items[i].kind == FACE_ITEM_TEXT && L->items[i].text) out.push_back(L->items[i].text);
  return out;
}

bool has(const std::vector<std::string>& texts, const char* t) {
  for (const std::string& s : texts)
    if (s == t) return true;
  return false;
}

TEST(PanamatikFollow, FaceShowsTheKeysOfTheModelTheBoardRuns) {
  panamatik_image_folder_t images({0x2800});  // goto 0
  woodstock_fixture_t fx;
  woodstock_options_t options;
  options.model = "31e";
  options.platform = "spice";
  options.variant = 0x80;
  ASSERT_TRUE(woodstock_open(&fx, "loop: go to loop\n", options));
  ASSERT_TRUE(panamatik_present(fx.sim));

  face_tree_t tree;
  tree.face_skin("lp", "31e", with_legends("7", "8"));
  tree.write("lp/33e.face", with_legends("SIN", "COS"));
  const std::string kml = tree.write("lp/31e.kml", "global title \"Own\" model \"31e\" face \"t.face\" end\n");
  skin_calc_t c(kml);
  calc_t* calc = c.calc;
  ASSERT_TRUE(face_install_from_kml(calc, kml.c_str()));
  calc->sim = fx.sim;
  uint8_t* running = &fx.sim->lp_board->pic.mem[PANAMATIK_MODEL_VARIABLE];
  const bool show_keys = panamatik_show_keys();
  panamatik_set_show_keys(true);

  // The configured model (31E, number 5): the face's own keys.
  *running = 5;
  EXPECT_FALSE(panamatik_follow_model(calc));
  EXPECT_TRUE(has(layout_texts(calc), "7"));

  // The firmware runs the 33E (number 7): its legends and its name, and the
  // title says so.
  *running = 7;
  ASSERT_TRUE(panamatik_follow_model(calc));
  std::vector<std::string> texts = layout_texts(calc);
  EXPECT_TRUE(has(texts, "SIN"));
  EXPECT_TRUE(has(texts, "COS"));
  EXPECT_FALSE(has(texts, "7"));
  EXPECT_TRUE(has(texts, "Panamatik 33E"));
  EXPECT_STREQ(calc->skin->title, "Panamatik 33E");
  EXPECT_FALSE(panamatik_follow_model(calc));  // already shown

  // A model without its face beside the skin (32E): nothing changes.
  *running = 6;
  EXPECT_FALSE(panamatik_follow_model(calc));
  EXPECT_TRUE(has(layout_texts(calc), "SIN"));
  EXPECT_STREQ(calc->skin->title, "Panamatik 33E");
  // A number outside the family is no model.
  *running = 12;
  EXPECT_FALSE(panamatik_follow_model(calc));

  // Show Keys off: the face's own keys and title again.
  *running = 7;
  panamatik_set_show_keys(false);
  ASSERT_TRUE(panamatik_follow_model(calc));
  texts = layout_texts(calc);
  EXPECT_TRUE(has(texts, "7"));
  EXPECT_FALSE(has(texts, "SIN"));
  EXPECT_STREQ(calc->skin->title, "Own");
  EXPECT_FALSE(panamatik_follow_model(calc));

  // On again, then back to the configured model.
  panamatik_set_show_keys(true);
  ASSERT_TRUE(panamatik_follow_model(calc));
  *running = 5;
  ASSERT_TRUE(panamatik_follow_model(calc));
  EXPECT_TRUE(has(layout_texts(calc), "7"));
  EXPECT_STREQ(calc->skin->title, "Own");

  panamatik_set_show_keys(show_keys);
  calc->sim = nullptr;
  woodstock_close(&fx);
}

TEST(PanamatikFollow, NothingWithoutABoard) {
  face_tree_t tree;
  const std::string kml = tree.face_skin("lp", "31e", with_legends("7", "8"));
  skin_calc_t c(kml);
  ASSERT_TRUE(face_install_from_kml(c.calc, kml.c_str()));
  EXPECT_FALSE(panamatik_follow_model(c.calc));
  EXPECT_FALSE(panamatik_follow_model(nullptr));
}

}  // namespace
