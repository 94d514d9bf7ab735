// The window's skin state with a portrait and landscape pair of faces:
// which face serves a size, resizing with the cached previous skin, the
// magnified display per orientation and the paired skin of another folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "instance/calc.h"
#include "instance/face_skin/face_install.h"
#include "instance/face_skin/skin_state.h"
#include "instance/orientation_lock.h"
#include "instance/tests/face_skin_fixture.h"

namespace {

// Only a width greater than the height selects the landscape face: 401 x 400 does, while the
// square 400 x 400 stays with the first face given. Without a second face of the other orientation
// the first serves every size, and a lock overrides the size until it is cleared with 0.
TEST(FaceSkinState, TheFaceForASize) {
  pair_calc_t p;
  ASSERT_TRUE(face_turn_possible(p.calc));
  const face_t* portrait = p.calc->faces.face;
  const face_t* landscape = p.calc->faces.paired;
  const struct {
    int32_t w, h;
    const face_t* want;
  } rows[] = {{600, 300, landscape}, {300, 600, portrait}, {400, 400, portrait}, {0, 300, portrait},
              {401, 400, landscape}};
  for (const auto& r : rows)
    EXPECT_EQ(face_pick_for_size(portrait, landscape, r.w, r.h), r.want) << r.w << " x " << r.h;
  EXPECT_EQ(face_pick_for_size(portrait, nullptr, 600, 300), portrait);
  EXPECT_EQ(face_pick_for_size(portrait, portrait, 600, 300), portrait) << "both of one orientation";
  set_orientation_lock(p.calc, 'P');
  EXPECT_EQ(face_for_size(p.calc, 600, 300), portrait) << "the lock holds over the size";
  set_orientation_lock(p.calc, 0);
  EXPECT_EQ(face_for_size(p.calc, 600, 300), landscape);
}

TEST(FaceSkinState, ResizingTurnsTheFaceAndReusesTheCachedPicture) {
  pair_calc_t p;
  calc_t* calc = p.calc;
  const face_t* portrait = calc->faces.face;
  EXPECT_EQ(skin_orientation(calc), 'P');
  // Kept as a pointer so that the checks below can tell the same buffer coming back from an equal
  // picture drawn again.
  uint32_t* portrait_base = calc->render.images.base.pixels;
  ASSERT_TRUE(set_skin_size(calc, 400, 300));
  EXPECT_EQ(skin_orientation(calc), 'L');
  // Turning swaps the two roles: the face now shown is in faces.face and the other waits in
  // faces.paired.
  EXPECT_EQ(calc->faces.paired, portrait);
  EXPECT_EQ(calc->render.images.base.width, 400);
  EXPECT_EQ(calc->skin->orientation, KML_ORIENTATION_HORIZONTAL);
  EXPECT_EQ(calc->faces.cache.base, portrait_base) << "the outgoing picture is kept";
  // The cache serves the exact size it was built at, so 600 x 800 is refused although it has the
  // same shape.
  EXPECT_TRUE(skin_cache_serves(calc, 300, 400));
  EXPECT_FALSE(skin_cache_serves(calc, 600, 800));
  ASSERT_TRUE(set_skin_size(calc, 300, 400));
  EXPECT_EQ(calc->render.images.base.pixels, portrait_base) << "turning back takes the cached picture";
  EXPECT_EQ(calc->faces.face, portrait);
  // The tighter side decides: 900 / 400 is 2.25 but 600 / 300 is 2, giving 800 x 600 and moving
  // key 2 from x 100 to 200.
  ASSERT_TRUE(set_skin_size_to_fit(calc, 900, 600));  // landscape: 400 x 300 scaled by 2
  EXPECT_EQ(calc->render.images.base.width, 800);
  EXPECT_EQ(calc->render.images.base.height, 600);
  EXPECT_EQ(calc->skin->buttons[1]->offset.x, 200);
  EXPECT_FALSE(set_skin_size(calc, 20, 20)) << "below the smallest layout";
  EXPECT_EQ(calc->render.images.base.width, 800) << "the window keeps its skin";
}

TEST(FaceSkinState, MagnifyIsRememberedPerOrientation) {
  pair_calc_t p;
  calc_t* calc = p.calc;
  ASSERT_TRUE(set_skin_size(calc, 400, 300));  // landscape
  // Set for the orientation not on show, the choice is only stored; it takes effect when the
  // resize below builds the portrait skin.
  set_magnified_display_for(calc, 'P', true);
  EXPECT_FALSE(skin_magnify_active(calc)) << "nothing visible changes while landscape";
  EXPECT_TRUE(skin_magnify_active_for(calc, 'P'));
  EXPECT_FALSE(skin_magnify_active_for(calc, 'L'));
  ASSERT_TRUE(set_skin_size(calc, 300, 400));
  EXPECT_TRUE(skin_magnify_active(calc)) << "portrait builds magnified";
  // 'Q' is neither orientation, so the false is ignored and portrait stays magnified.
  set_magnified_display_for(calc, 'Q', false);
  EXPECT_TRUE(skin_magnify_active(calc));
}

TEST(FaceSkinState, PairedSkinOfAnotherFolder) {
  face_tree_t t;
  const std::string portrait = t.face_skin("faceplates/m", "m", face_text(2, 0, 1, 2, 300, 400));
  skin_calc_t c(portrait);
  ASSERT_TRUE(face_install_from_kml(c.calc, portrait.c_str()));
  char out[4096];
  // No paired folder exists yet, so the call fails and leaves an empty string. The same call
  // succeeds once the "-landscape" folder is written.
  EXPECT_FALSE(paired_skin_path(c.calc, portrait.c_str(), out, sizeof out));
  EXPECT_STREQ(out, "");
  const std::string landscape = t.face_skin("faceplates/m-landscape", "m", face_text(2, 0, 1, 2, 400, 300));
  EXPECT_TRUE(paired_skin_path(c.calc, portrait.c_str(), out, sizeof out));
  // Compares the files themselves, so the path may be spelled differently.
  EXPECT_TRUE(std::filesystem::equivalent(out, landscape)) << out;
}

}  // namespace
