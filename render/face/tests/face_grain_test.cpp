/*
 * Checks the grain field against a slow second version of its rule. field_at walks the cells
 * around a point, hashes each one and adds up what bump_value gives; the tests compare that
 * exactly with texture_sample_scaled for whole areas, for zoomed samples and, by way of a larger
 * area, for a part. Literal values pin the hash mixers and some template values as well. The
 * helpers repeat the hashes instead of calling the tested ones, so a change of the rule has to be
 * made in both places.
 */
#include "render/face/face_grain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/face/face_draw.h"

namespace {

// The grain rule written out plainly: every bump of every nearby cell, its
// template value taken from the formula at the offset.
uint32_t mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  return x;
}
// For 1 mix gives 0x6889f849, and 0xf849 ^ 0x6889 makes the low half 0x90c0, the value the first
// test expects.
uint32_t lowbias(uint32_t x) { return mix(x) ^ (mix(x) >> 16); }

int64_t tdiv(int64_t a, int64_t b) { return a / b; }  // C++ truncates, as the rule asks

// P and Q are the half-axes of the ellipse in 256ths of the scale R, C and Sn the cosine and sine
// times 256. Index 0 at R 6, S 10 and X 1 gives a = 65536 / 444 = 147, z >> 8 = 171 and 147 * 171
// * 10 / 65536 = 3.
int64_t bump_value(int index, int64_t R, int64_t S, int64_t X, int64_t Y) {
  static const int64_t P[] = {74, 98, 192, 192, 192, 192, 208, 208, 208, 208};
  static const int64_t Q[] = {74, 88, 55, 55, 55, 55, 65, 65, 65, 65};
  static const int64_t C[] = {256, 181, 0, -181}, Sn[] = {0, 181, 256, 181};
  int d = index < 2 ? 0 : (index - 2) % 4;
  int64_t c = C[d], s = Sn[d];
  int64_t a = tdiv(256 * (c * X + s * Y), P[index] * R), b = tdiv(256 * (c * Y - s * X), Q[index] * R);
  // Bends the bump along its length: b moves by 40 in the middle and by -152 at a = 256.
  if (index >= 6) b += 40 - tdiv(3 * a * a, 1024);
  int64_t z = 65536 - a * a - b * b;
  if (z <= 0) return 0;
  // For a round bump this is the slope towards right and below, faded to 0 at the rim; the
  // opposite side gets the opposite sign.
  return tdiv(tdiv(a * (c + s) + b * (c - s), 256) * (z >> 8) * S, 65536);
}

int64_t field_at(const face_texture_t& t, int64_t x, int64_t y) {
  const int64_t R = t.scale;
  const int64_t k = t.adaptive >= 1 && t.adaptive <= 999 ? t.adaptive : 1000;
  // Density 5 at zoom 700 gives n = 3500: base 4 and fraction 500, so the last bump of a cell
  // counts half.
  const int64_t n = t.grain_density * k, base = (n + 999) / 1000, fraction = n % 1000;
  int64_t sum = 0;
  auto fdiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  // A bump's centre lies in its own cell and reaches R pixels, so one cell to each side would do;
  // three leave room.
  for (int64_t r = fdiv(y, R) - 3; r <= fdiv(y, R) + 3; r++)
    for (int64_t q = fdiv(x, R) - 3; q <= fdiv(x, R) + 3; q++) {
      uint32_t v = uint32_t(r) * 0x85ebca77u ^ t.seed ^ uint32_t(q) * 0x9e3779b1u;
      uint32_t a0 = lowbias(v);
      int64_t count = (a0 & 1) + ((a0 >> 1) & 1) + base;
      for (int64_t b = 0; b < count; b++) {
        uint32_t A = b == 0 ? a0 : lowbias(uint32_t(b) * 0xc2b2ae35u ^ v);
        int64_t left = q * R + R * ((A >> 2) & 0xFF) / 256 - R, top = r * R + R * ((A >> 10) & 0xFF) / 256 - R;
        int64_t X = x - left - R, Y = y - top - R;
        if (X < -R || X > R || Y < -R || Y > R) continue;
        // Top five bits 0 to 9 name a template directly; the other 22 values choose between the
        // round ones 0 and 1.
        int index = A > 0x4FFFFFFFu ? (A >> 27) & 1 : int(A >> 27);
        int64_t value = bump_value(index, R, t.strength, X, Y);
        if (b == count - 1 && fraction != 0) {
          int64_t m = value * fraction;
          value = m >= 0 ? (m + 500) / 1000 : -((-m + 500) / 1000);
        }
        sum += value;
      }
    }
  return sum;
}

face_texture_t grain(int32_t strength, int32_t scale, uint32_t seed, int32_t density, int32_t zoom) {
  face_texture_t t{};
  t.kind = FACE_TEXTURE_GRAIN;
  t.strength = strength, t.scale = scale, t.seed = seed, t.grain_density = density, t.adaptive = zoom;
  return t;
}

TEST(face_grain, hash_mixers_and_templates_as_literal_values) {
  EXPECT_EQ(face_mix(1), 0x6889f849u);
  EXPECT_EQ(face_lowbias32(1), 0x688990c0u);
  EXPECT_EQ(face_mix(0x12345678u), 0xf5e7e971u);
  EXPECT_EQ(face_lowbias32(0xdeadbeefu), 0xe628c683u);
  // Rows of the curved templates at 45 and 135 degrees.
  const int32_t curved45[] = {0, 0, 0, 0, 0, -4, 0, 5, 2, 0, 0, 0, 0};
  const int32_t curved135[] = {0, 0, 0, 0, -12, -3, 12, 14, 0, 0, 0, 0, 0};
  for (int X = -6; X <= 6; X++) {
    EXPECT_EQ(grain_template_value(7, 6, 32, X, 0), curved45[X + 6]) << X;
    EXPECT_EQ(grain_template_value(9, 6, 32, X, 1), curved135[X + 6]) << X;
  }
  // The small round bump: a = 147 at one pixel right of the centre.
  EXPECT_EQ(grain_template_value(0, 6, 10, 1, 0), 3);
  // Here a is 295, past the rim at 256.
  EXPECT_EQ(grain_template_value(0, 6, 10, 2, 0), 0);
}

TEST(face_grain, field_follows_the_rule) {
  struct row_t {
    const char* name;
    face_texture_t texture;
  };
  const row_t rows[] = {
      {"density 6 at full zoom", grain(20, 6, 1234, 6, 0)},
      {"density 12, scale 4", grain(32, 4, 7, 12, 0)},
      {"zoom 700: fewer bumps, the last one in part", grain(16, 8, 99, 5, 700)},
      {"density 0 keeps the hashed bumps", grain(12, 5, 3, 0, 0)},
  };
  for (const row_t& r : rows) {
    // Starts below zero so that cells with negative numbers are checked too.
    const int32_t x0 = -13, x1 = 27, y0 = -7, y1 = 21;
    std::vector<int16_t> values(size_t(x1 - x0) * (y1 - y0));
    ASSERT_TRUE(texture_sample_scaled(&r.texture, x1 - x0, x0, x1, y0, y1, values.data())) << r.name;
    int nonzero = 0;
    for (int32_t y = y0; y < y1; y++)
      for (int32_t x = x0; x < x1; x++) {
        int64_t want = field_at(r.texture, x, y);
        nonzero += want != 0;
        ASSERT_EQ(values[size_t(y - y0) * (x1 - x0) + (x - x0)], want) << r.name << " at " << x << "," << y;
      }
    // Keeps an empty field from passing.
    EXPECT_GT(nonzero, 20) << r.name;
  }
}

TEST(face_grain, a_part_of_the_area_gives_the_same_values) {
  // Bumps of the cells after the area reach into it too.
  face_texture_t t = grain(24, 7, 42, 8, 0);
  std::vector<int16_t> whole(60 * 50), part(9 * 11);
  ASSERT_TRUE(texture_sample_scaled(&t, 60, 0, 60, 0, 50, whole.data()));
  ASSERT_TRUE(texture_sample_scaled(&t, 9, 20, 29, 30, 41, part.data()));
  for (int y = 0; y < 11; y++)
    for (int x = 0; x < 9; x++)
      ASSERT_EQ(part[size_t(y) * 9 + x], whole[size_t(y + 30) * 60 + x + 20]) << x << "," << y;
}

TEST(face_grain, zoomed_sampling) {
  // Zoom 250: pixel x is field position 2x; zoom 300: 5x / 3, weights in thirds.
  face_texture_t half = grain(20, 6, 5, 6, 250);
  std::vector<int16_t> v(40 * 30);
  ASSERT_TRUE(texture_sample_scaled(&half, 40, -10, 30, -5, 25, v.data()));
  for (int y = -5; y < 25; y++)
    for (int x = -10; x < 30; x++)
      ASSERT_EQ(v[size_t(y + 5) * 40 + x + 10], field_at(half, 2 * x, 2 * y)) << x << "," << y;
  face_texture_t third = grain(20, 6, 5, 6, 300);
  ASSERT_TRUE(texture_sample_scaled(&third, 40, 0, 40, 0, 30, v.data()));
  for (int y = 0; y < 30; y += 7)
    for (int x = 0; x < 40; x++) {
      // At x = 1 the position is 500 / 300: field column 1 with remainder 200, so the weights are
      // 100 and 200.
      int64_t fx = x * 500 / 300, wx = x * 500 % 300, fy = y * 500 / 300, wy = y * 500 % 300;
      int64_t sum = field_at(third, fx, fy) * (300 - wx) * (300 - wy) + field_at(third, fx + 1, fy) * wx * (300 - wy) +
                    field_at(third, fx, fy + 1) * (300 - wx) * wy + field_at(third, fx + 1, fy + 1) * wx * wy;
      // Rounded to nearest, halves away from zero; the weights add up to 300 * 300 = 90000.
      int64_t want = sum >= 0 ? (sum + 45000) / 90000 : -((-sum + 45000) / 90000);
      ASSERT_EQ(v[size_t(y) * 40 + x], want) << x << "," << y;
    }
  // A zoom of 500 samples directly.
  face_texture_t direct = grain(20, 6, 5, 6, 500);
  ASSERT_TRUE(texture_sample_scaled(&direct, 40, 0, 40, 0, 30, v.data()));
  EXPECT_EQ(v[size_t(11) * 40 + 17], field_at(direct, 17, 11));
  // An empty column range is refused, and below so is another kind of texture.
  EXPECT_FALSE(texture_sample_scaled(&direct, 40, 5, 5, 0, 30, v.data()));
  face_texture_t sheen = direct;
  sheen.kind = FACE_TEXTURE_SHEEN;
  EXPECT_FALSE(texture_sample_scaled(&sheen, 40, 0, 40, 0, 30, v.data()));
}

}  // namespace
