// The card picture renderer and the fitting of a picture into a card band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/util/sha256.h"
#include "peripherals/cards/card_render.h"

namespace {

// Draws small cards into memory and judges them by their pixels: by comparing two renders, by
// looking at single pixels, or by a hash of the whole picture. hp67_card supplies the base card
// that most tests alter, render draws it on a grey background, and digest turns the pixels into
// hex text. The last two tests place a card in a band from the positions of its columns A and E.
card_picture_t hp67_card() {
  card_picture_t p{};
  strcpy(p.id, "SD-01A");
  strcpy(p.title, "MOON LANDING");
  strcpy(p.f_row[0], "f A");
  strcpy(p.n_row[0], "START");
  // These two bytes are the division sign in UTF-8, so the base card also covers a character
  // outside ASCII.
  strcpy(p.n_row[4], "\xC3\xB7");
  p.pac_number = 1;
  p.card_number = 3;
  return p;
}

std::vector<uint32_t> render(const card_picture_t& p, int32_t w, int32_t h) {
  // The odd fill value makes a pixel that the renderer failed to write stand out in the
  // comparisons and hashes.
  std::vector<uint32_t> px(size_t(w) * size_t(h), 0x12345678u);
  // An ASSERT can't be used here because it returns without a value, and this function has to
  // return the pixels.
  EXPECT_TRUE(card_picture_render_plain(&p, px.data(), w, h, 0xFFC0C0C0u));
  return px;
}

// The hash covers the raw bytes of the 32-bit pixels, so it depends on the byte order of the
// machine. The text needs 64 hex digits and the closing zero.
std::string digest(const std::vector<uint32_t>& px) {
  uint8_t d[32];
  char text[65];
  sha256_hex(sha256_digest(d, px.data(), px.size() * 4), text);
  return text;
}

TEST(CardRender, ArgumentsAndSmallestSizes) {
  const card_picture_t p = hp67_card();
  std::vector<uint32_t> px(64 * 64);
  // The smallest picture is 16 x 4. The buffer is much larger, so the refusal of 15 x 4 comes from
  // the size alone.
  EXPECT_FALSE(card_picture_render_plain(&p, px.data(), 15, 4, 0));
  EXPECT_TRUE(card_picture_render_plain(&p, px.data(), 16, 4, 0));
  EXPECT_FALSE(card_picture_render_plain(&p, px.data(), 16, 3, 0));
  EXPECT_FALSE(card_picture_render_plain(nullptr, px.data(), 16, 4, 0));
  EXPECT_FALSE(card_picture_render_plain(&p, nullptr, 16, 4, 0));
}

TEST(CardRender, TurnedEqualsTheUnturnedPictureRotated) {
  for (bool hp65 : {false, true}) {
    card_picture_t p = hp67_card();
    p.template_hp65 = hp65;
    p.template_code = 5;
    std::vector<uint32_t> plain = render(p, 320, 50);
    p.rotate = true;
    std::vector<uint32_t> turned = render(p, 320, 50);
    // Pixels are stored row by row, so reversing the whole sequence sends (x, y) to (w - 1 - x, h
    // - 1 - y), which is a half turn. The match must be exact.
    std::reverse(plain.begin(), plain.end());
    EXPECT_TRUE(plain == turned) << hp65;
  }
}

TEST(CardRender, TabBandsAndChamferedCorner) {
  card_picture_t p = hp67_card();
  const int32_t W = 400, H = 62;
  // Pixels of a corner square that differ between two renders.
  auto differ = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, bool bottom_right) {
    int n = 0;
    for (int32_t y = 0; y < 30; y++)
      for (int32_t x = 0; x < 30; x++) {
        // The same offsets are counted inwards from either corner. Tab 1 lies at the bottom right
        // and tab 2 at the top left.
        const size_t at = bottom_right ? size_t(H - 1 - y) * W + size_t(W - 1 - x) : size_t(y) * W + size_t(x);
        n += a[at] != b[at];
      }
    return n;
  };
  const std::vector<uint32_t> none = render(p, W, H);
  p.tab1_intact = p.tab2_intact = true;
  const std::vector<uint32_t> both = render(p, W, H);
  EXPECT_GT(differ(none, both, true), 20);
  EXPECT_GT(differ(none, both, false), 20);
  p.tab1_intact = false;
  const std::vector<uint32_t> one = render(p, W, H);
  EXPECT_EQ(differ(none, one, true), 0);  // chamfered, no band
  EXPECT_GT(differ(none, one, false), 20);
  // Near the corner: the chamfer cuts what the rounded corner keeps.
  const size_t near = size_t(H - 4) * W + size_t(W - 4);
  EXPECT_EQ(one[near], 0xFFC0C0C0u);
  EXPECT_NE(both[near], 0xFFC0C0C0u);
}

TEST(CardRender, NotchesAreCutInTheTopEdge) {
  card_picture_t p = hp67_card();
  // Without title and id no text can cover the two pixels looked at below.
  p.title[0] = p.id[0] = 0;
  const int32_t W = 1000, H = 155;
  std::vector<uint32_t> px = render(p, W, H);
  // Notches at 897 and 897 + 427.2 (code 43: bits 0, 1 of 3 and bit 2 of 4).
  EXPECT_EQ(px[size_t(3) * W + 95], uint32_t(CARD_INK_LIGHT));
  // Column 80 lies left of the first notch and shows the black of the card, while column 95 lies
  // inside the notch.
  EXPECT_EQ(px[size_t(3) * W + 80], uint32_t(CARD_COLOR_BLACK));
}

TEST(CardRender, NarrowPolygonDropsTheTitle) {
  card_picture_t p = hp67_card();
  // With the key labels and the id emptied the title is the only text left, so a change in the
  // counters can come from nothing else.
  p.n_row[0][0] = p.f_row[0][0] = p.n_row[4][0] = 0;
  p.id[0] = 0;
  const int32_t W = 300, H = 46;
  std::vector<uint32_t> px(size_t(W) * H);
  int32_t wide[2] = {0, 0}, narrow[2] = {0, 0};
  card_band_fit_t fit{};
  fit.picture = &p;
  fit.dest_width = W;
  fit.dest_height = H;
  fit.band_height = H;
  fit.band_mode = 1;
  const double big[] = {0, 0, W, 0, W, H, 0, H};
  // The count is in points, not numbers: 8 doubles are 4 corners of x and y.
  fit.polygon_count = 4;
  memcpy(fit.polygon, big, sizeof big);
  fit.counters = wide;
  ASSERT_TRUE(card_picture_render(&p, px.data(), W, H, 0, CARD_COLOR_IN_FACE, &fit, 0, 0));
  // This strip is 20 pixels wide, where the first polygon covered all 300. The title no longer
  // fits, so counter 0 falls to 0 and counter 1 rises by one.
  const double slim[] = {140, 0, 160, 0, 160, H, 140, H};
  memcpy(fit.polygon, slim, sizeof slim);
  fit.counters = narrow;
  ASSERT_TRUE(card_picture_render(&p, px.data(), W, H, 0, CARD_COLOR_IN_FACE, &fit, 0, 0));
  EXPECT_EQ(wide[1], 0);
  EXPECT_EQ(wide[0], 1);  // the title
  EXPECT_EQ(narrow[1], wide[1] + 1);
  EXPECT_EQ(narrow[0], 0);
}

// Kept pictures: a change to any drawing step shows here first.
TEST(CardRender, KeptPictures) {
  card_picture_t p = hp67_card();
  EXPECT_EQ(digest(render(p, 320, 50)).size(), 64u);
  struct row_t {
    const char* what;
    card_picture_t pic;
    const char* sha;
  };
  card_picture_t label{};
  label.label = true;
  strcpy(label.n_row[0], "SIN");
  strcpy(label.f_row[0], "COS");
  label.tab1_intact = true;
  card_picture_t hp65{};
  hp65.template_hp65 = 1;
  hp65.template_code = 5;
  // The C escapes halve the backslashes: the title holds two of them between the words, and the
  // label below begins with a single one.
  strcpy(hp65.title, "Games\\\\Two");
  strcpy(hp65.n_row[1], "\\boxall{A\\\\B}");
  const row_t rows[] = {
      {"hp67", p, "1e41d5511ebdfffbbc6025480edafadd38276b888bc0c46e42cda3f65dc97610"},
      {"label", label, "5c8ab8f9f7789025038997894c1c34746dc5ad3aca9776df7f9437774023f6dd"},
      {"hp65", hp65, "00f61a2399d94380f7ad98ba93d2fe165663025af8dea4a90162c2763bc15af7"},
  };
  for (const row_t& r : rows) {
    // Drawing twice separates two kinds of failure: unequal results mean the drawing varies from
    // run to run, equal ones that differ from the table mean the drawing has changed. A wanted
    // change needs new hashes above.
    const std::string sha = digest(render(r.pic, 320, 50));
    const std::string again = digest(render(r.pic, 320, 50));
    EXPECT_EQ(sha, again) << r.what;
    EXPECT_EQ(sha, r.sha) << r.what;
  }
}

TEST(CardPictureFit, ScaleHalvesTheCardAndMovesColumnA) {
  card_picture_t p = hp67_card();
  const int32_t a = 400, b = 60;
  std::vector<uint32_t> px(size_t(a) * b);
  // Columns A and E are four column steps apart, and a step is 0.172 of the card's width, so their
  // distance fixes the width.
  const double dA = 50, dE = 330;  // natural width 280 / (4 x 0.172) = 407
  auto extent = [&](int32_t* left, int32_t* right) {
    *left = a;
    *right = -1;
    // A pixel belongs to the card when its alpha isn't zero. For an empty picture left stays at a
    // and right at -1.
    for (int32_t y = 0; y < b; y++)
      for (int32_t x = 0; x < a; x++)
        if (px[size_t(y) * a + x] >> 24) *left = std::min(*left, x), *right = std::max(*right, x);
  };
  // Scale 0 stands for full size. The left side would be at 50 - 57.8, about -8, so the first
  // column of the band is already covered.
  p.scale = 0;
  ASSERT_TRUE(card_picture_fit(&p, px.data(), a, b, true, dA, dE, nullptr, 0, nullptr));
  int32_t l100, r100;
  extent(&l100, &r100);
  EXPECT_EQ(l100, 0);  // round(50 - 0.142 x 407) < 0: clipped at the band's side
  p.scale = 50;
  ASSERT_TRUE(card_picture_fit(&p, px.data(), a, b, true, dA, dE, nullptr, 0, nullptr));
  int32_t l50, r50;
  extent(&l50, &r50);
  // u = 50 + 50 x 280 / 200 = 120; T = 203; x = round(120 - 0.142 x 203) = 91.
  EXPECT_NEAR(l50, 91, 1);
  EXPECT_NEAR(r50 - l50 + 1, 203, 2);
  // Out-of-order columns and tiny bands fail.
  EXPECT_FALSE(card_picture_fit(&p, px.data(), a, b, true, dE, dA, nullptr, 0, nullptr));
  // Columns 1 and 10 are in order and inside the band, so the width of 15 is what fails.
  EXPECT_FALSE(card_picture_fit(&p, px.data(), 15, b, true, 1, 10, nullptr, 0, nullptr));
  EXPECT_FALSE(card_picture_fit(&p, px.data(), a, 3, true, dA, dE, nullptr, 0, nullptr));
  // Two points enclose no area, so such a polygon is refused.
  const double two[] = {0, 0, 1, 1};
  EXPECT_FALSE(card_picture_fit(&p, px.data(), a, b, true, dA, dE, two, 2, nullptr));
}

TEST(CardPictureFit, Hp97CardIsCutToTheBand) {
  card_picture_t p = hp67_card();
  const int32_t a = 300, b = 60;
  std::vector<uint32_t> px(size_t(a) * b);
  // The columns alone would ask for 250 / (4 x 0.172) = 363 pixels, more than the band has, so the
  // width is limited to 300.
  ASSERT_TRUE(card_picture_fit(&p, px.data(), a, b, false, 40, 290, nullptr, 0, nullptr));
  // T = min(363, 300): the card fills the band's width at the middle row.
  EXPECT_NE(px[size_t(b / 2) * a + 0] >> 24, 0u);
  EXPECT_NE(px[size_t(b / 2) * a + a - 1] >> 24, 0u);
}

}  // namespace
