#include <gtest/gtest.h>

#include <vector>

#include "image/pixels/pixel_rect.h"
#include "skins/face_services.h"

namespace {

struct fit_case {
  const char* name;
  render_rect_t display, digits;
  double pitch;
  int32_t count;
  std::vector<render_rect_t> annunciators;
  bool fits;
  face_fit_t fit;  // checked when it fits
};

TEST(face_fit_display, cases) {
  const render_rect_t wide{0, 0, 200, 60}, cells{50, 20, 10, 20};
  const fit_case cases[] = {
      // Margins 4 (rows) and 6 (columns): the rows allow 52 / 20 = 2.6.
      {"vertical room decides", wide, cells, 12, 4, {}, true, {13.2, 4, 2.6, 2.6, 31.2}},
      {"an annunciator over the digits is ignored",
       wide,
       cells,
       12,
       4,
       {{60, 25, 10, 10}},
       true,
       {13.2, 4, 2.6, 2.6, 31.2}},
      // Above the digits and over their columns: the top limit moves to 8 + 2.
      {"an annunciator above lowers the top", wide, cells, 12, 4, {{0, 0, 30, 8}}, true, {20.1, 10, 2.3, 2.3, 27.6}},
      // Touching the digits' left edge: every try meets it.
      {"a neighbour touching the digits blocks the fit", wide, cells, 12, 4, {{46, 25, 4, 10}}, false, {}},
      // One digit in a display 4 wide: the width limits J to 3.
      {"width 4 is enough", {0, 0, 4, 60}, {0, 20, 1, 10}, 0, 1, {}, true, {0, 10, 3, 3, 1}},
      {"width 3 fails", {0, 0, 3, 60}, {0, 20, 1, 10}, 0, 1, {}, false, {}},
      {"height 3 fails", {0, 0, 60, 3}, {0, 0, 1, 1}, 0, 1, {}, false, {}},
      {"no digits fails", wide, cells, 12, 0, {}, false, {}},
      {"an empty cell fails", wide, {50, 20, 0, 20}, 12, 4, {}, false, {}},
      // Rows 3..47 over cells 43 high: 44 / 43 is above 1.02, 45 / 44 below.
      {"a gain of 1.02 is worth it",
       {0, 0, 200, 50},
       {20, 3, 10, 43},
       12,
       2,
       {},
       true,
       {19.744186046511629, 3, 44.0 / 43, 44.0 / 43, 12.279069767441861}},
      {"a smaller gain is not", {0, 0, 200, 50}, {20, 3, 10, 44}, 12, 2, {}, false, {}},
  };
  for (const fit_case& c : cases) {
    face_fit_t fit{};
    bool ok = face_fit_display(&c.display, &c.digits, c.pitch, c.count, c.annunciators.data(),
                               int32_t(c.annunciators.size()), &fit);
    ASSERT_EQ(ok, c.fits) << c.name;
    if (!ok) continue;
    EXPECT_NEAR(fit.x, c.fit.x, 1e-9) << c.name;
    EXPECT_NEAR(fit.y, c.fit.y, 1e-9) << c.name;
    EXPECT_NEAR(fit.scale_x, c.fit.scale_x, 1e-9) << c.name;
    EXPECT_NEAR(fit.scale_y, c.fit.scale_y, 1e-9) << c.name;
    EXPECT_NEAR(fit.pitch, c.fit.pitch, 1e-9) << c.name;
  }
}

}  // namespace
