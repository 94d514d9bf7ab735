/*
 * Checks the filter weights, the cached scaler and the grey band scaler mostly against each other
 * instead of against stored pictures. The main idea is that a cache which has been through edits
 * must give the same words as an empty cache given the final picture. The tests therefore keep one
 * cache across calls, edit the source between them, and compare with a fresh render. The cache
 * owns the returned pixels, so results needed after a later call or after the free are copied
 * first.
 */
#include "render/scale/scaled_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "render/scale/grey_band_scale.h"
#include "render/scale/resample_filter.h"
#include "render/scale/scaled_image_taps.h"

namespace {

using picture = std::vector<uint32_t>;

// Starts from an empty cache, so nothing can be reused, and copies the result before the cache is
// freed. A refused render gives an empty picture, which cannot equal a real one.
picture fresh_render(const picture& src, int w, int h, int tw, int th, const scaled_image_options_t* options) {
  scaled_image_t cache = {};
  const uint32_t* out = scaled_image_get(&cache, src.data(), w, h, 0, tw, th, options);
  picture result = out ? picture(out, out + size_t(tw) * th) : picture();
  scaled_image_free(&cache);
  return result;
}

// Setting the top byte makes each pixel opaque; otherwise the alpha is random too.
picture random_picture(std::mt19937& rng, int w, int h, bool opaque) {
  picture p(size_t(w) * h);
  for (auto& px : p) px = rng() | (opaque ? 0xFF000000u : 0);
  return p;
}

TEST(ResampleFilter, TapsAndNormalisedWeights) {
  struct row {
    int32_t source, target;
    int64_t taps;
  } rows[] = {{10, 10, 1}, {10, 25, 6}, {100, 40, 15}, {1, 16384, 6}};
  for (const auto& r : rows) {
    resample_filter_t f;
    ASSERT_TRUE(resample_filter_build(&f, r.source, r.target, 0, r.target)) << r.source << "->" << r.target;
    EXPECT_EQ(f.taps, r.taps);
    for (int32_t i = 0; i < r.target; i += 7) {
      double sum = 0;
      for (int64_t t = 0; t < f.taps; t++) {
        // Weights and indices lie in one run of f.taps entries per target pixel. The indices must
        // stay inside the source even at its borders and for a source of one pixel, since they are
        // used to read it.
        sum += f.weight[i * f.taps + t];
        EXPECT_GE(f.index[i * f.taps + t], 0);
        EXPECT_LT(f.index[i * f.taps + t], r.source);
      }
      EXPECT_NEAR(sum, 1.0, 1e-5);
    }
    resample_filter_free(&f);
  }
  resample_filter_t f;
  EXPECT_FALSE(resample_filter_build(&f, 0, 10, 0, 10));
  // 16384 is the largest size taken, as the last table row shows, and 16385 is refused.
  EXPECT_FALSE(resample_filter_build(&f, 10, 16385, 0, 10));
  EXPECT_FALSE(resample_filter_build(&f, 10, 20, 15, 10));  // range past the target
}

TEST(ScaledImage, SameSizeCopiesExactlyAndMatteFillsTransparency) {
  picture src = {0x00123456, 0x80FF0000, 0xFF00FF00, 0x7F0000FF, 0x00000000, 0xFFABCDEF};
  scaled_image_t cache = {};
  const uint32_t* out = scaled_image_get(&cache, src.data(), 3, 2, 1, 3, 2, nullptr);
  ASSERT_NE(out, nullptr);
  // Without options an equal size is a plain copy: even the colour of a pixel with alpha 0
  // survives.
  EXPECT_EQ(picture(out, out + 6), src);
  scaled_image_free(&cache);

  // The fields are the key switch, the matte switch, the key colour and the matte colour. The
  // cache is used again straight after being freed.
  scaled_image_options_t matte = {0, 1, 0, 0x102030};
  out = scaled_image_get(&cache, src.data(), 3, 2, 1, 3, 2, &matte);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out[0], 0xFF102030u);  // alpha 0 -> matte
  EXPECT_EQ(out[4], 0xFF102030u);
  EXPECT_EQ(out[2], 0xFF00FF00u);  // opaque pixels stay
  EXPECT_EQ(out[5], 0xFFABCDEFu);
  // Alpha 0x80 weights red by 128/255 and the matte by 127/255. Red is 128 + 7.97 + 0.5, cut to
  // 136, green 16 and blue 24, which gives 0xFF881018.
  EXPECT_EQ(out[1], 0xFF000000u | uint32_t(255 * 0x80 / 255.0 + 0x10 * (1 - 0x80 / 255.0) + 0.5) << 16 |
                        uint32_t(0x20 * (1 - 0x80 / 255.0) + 0.5) << 8 | uint32_t(0x30 * (1 - 0x80 / 255.0) + 0.5));
  scaled_image_free(&cache);
}

TEST(ScaledImage, OnePixelDoubledAndTransparentPixelWithAndWithoutMatte) {
  struct row {
    uint32_t pixel;
    uint8_t use_matte;
    uint32_t expected;
  } rows[] = {
      {0xFF3366CC, 0, 0xFF3366CC},
      {0x00FFFFFF, 1, 0xFF445566},  // fully transparent with a matte: the matte
      {0x00FFFFFF, 0, 0x00000000},  // without: alpha 0
  };
  for (const auto& r : rows) {
    // The hidden white of a transparent pixel must not leak into the result. When resampled
    // without a matte the whole word becomes 0, unlike the exact copy at equal size.
    picture src = {r.pixel};
    scaled_image_options_t options = {0, r.use_matte, 0, 0x445566};
    picture out = fresh_render(src, 1, 1, 2, 2, &options);
    EXPECT_EQ(out, picture(4, r.expected)) << std::hex << r.pixel;
  }
}

TEST(ScaledImage, KeyColourCountsAsTransparent) {
  picture src(16, 0xFF00FF00);
  src[5] = 0xFFFF00FF;
  // The key has no alpha byte and still matches the opaque pixel 0xFFFF00FF, so only the colour is
  // compared.
  scaled_image_options_t keyed = {1, 0, 0xFF00FF, 0};
  picture out = fresh_render(src, 4, 4, 4, 4, &keyed);
  ASSERT_EQ(out.size(), 16u);
  EXPECT_EQ(out[5] >> 24, 0u);
  EXPECT_EQ(out[0], 0xFF00FF00u);
}

TEST(ScaledImage, SinglePixelChangeReachesOnlyItsNeighbourhood) {
  const int w = 40, h = 30, tw = 100, th = 75;  // magnified 2.5 times
  std::mt19937 rng(7);
  picture src = random_picture(rng, w, h, true);
  picture before = fresh_render(src, w, h, tw, th, nullptr);
  scaled_image_t cache = {};
  ASSERT_NE(scaled_image_get(&cache, src.data(), w, h, picture_version_new(), tw, th, nullptr), nullptr);
  const uint64_t changes = cache.changes;
  // Flips the colour of pixel (20, 15) and leaves its alpha opaque.
  src[15 * w + 20] ^= 0x00FFFFFF;
  const uint32_t* out = scaled_image_get(&cache, src.data(), w, h, picture_version_new(), tw, th, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(cache.changes, changes + 1);
  // The updated picture must equal a full render, so the area redrawn has to cover everything the
  // pixel influences.
  EXPECT_EQ(picture(out, out + tw * th), fresh_render(src, w, h, tw, th, nullptr));
  for (int y = 0; y < th; y++)
    for (int x = 0; x < tw; x++) {
      // Maps the centre of an output pixel back to source coordinates: x 50 gives 50.5 * 0.4 - 0.5
      // = 19.7. Six taps reach less than 3 source pixels to either side, so anything further away
      // must be untouched.
      double sx = (x + 0.5) * w / tw - 0.5, sy = (y + 0.5) * h / th - 0.5;
      bool near = std::abs(sx - 20) < 3 && std::abs(sy - 15) < 3;
      if (!near) {
        EXPECT_EQ(out[y * tw + x], before[y * tw + x]) << x << "," << y;
      }
    }
  scaled_image_free(&cache);
}

TEST(ScaledImage, SamePointerAndVersionSkipsTheComparisonVersionZeroDoesNot) {
  std::mt19937 rng(3);
  picture src = random_picture(rng, 8, 8, true);
  scaled_image_t cache = {};
  const uint64_t v = picture_version_new();
  const uint32_t* first = scaled_image_get(&cache, src.data(), 8, 8, v, 12, 12, nullptr);
  // A copy is needed, because the pointer stays valid but its pixels are rewritten by a later
  // update.
  picture kept(first, first + 144);
  const uint64_t changes = cache.changes;
  // The caller promises that equal versions mean equal pixels. The cache trusts this, so the edit
  // stays invisible until a call with another version.
  src[0] ^= 0xFFFFFF;  // changed behind the cache's back, same version promised
  const uint32_t* again = scaled_image_get(&cache, src.data(), 8, 8, v, 12, 12, nullptr);
  EXPECT_EQ(again, first);
  EXPECT_EQ(cache.changes, changes);
  EXPECT_EQ(picture(again, again + 144), kept);
  // A new version (or version 0, twice) makes the cache look.
  const uint32_t* looked = scaled_image_get(&cache, src.data(), 8, 8, 0, 12, 12, nullptr);
  EXPECT_EQ(cache.changes, changes + 1);
  EXPECT_EQ(picture(looked, looked + 144), fresh_render(src, 8, 8, 12, 12, nullptr));
  // Version 0 was also passed last time and the pointer is the same, yet the edit must be found: 0
  // never counts as a match.
  src[9] ^= 0xFFFFFF;
  looked = scaled_image_get(&cache, src.data(), 8, 8, 0, 12, 12, nullptr);
  EXPECT_EQ(cache.changes, changes + 2);
  EXPECT_EQ(picture(looked, looked + 144), fresh_render(src, 8, 8, 12, 12, nullptr));
  scaled_image_free(&cache);
}

TEST(ScaledImage, RefusalsLeaveTheEntryAlone) {
  picture src(4, 0xFF112233);
  scaled_image_t cache = {};
  const uint32_t* out = scaled_image_get(&cache, src.data(), 2, 2, 5, 3, 3, nullptr);
  ASSERT_NE(out, nullptr);
  // The refused calls must neither replace nor free this entry; the valid call after them gets the
  // same output pointer back.
  scaled_image_entry_t* entry = cache.entry;
  EXPECT_EQ(scaled_image_get(&cache, src.data(), 2, 2, 5, 16384, 16384, nullptr), nullptr);  // 1 GiB output
  EXPECT_EQ(scaled_image_get(&cache, src.data(), 2, 2, 5, 0, 3, nullptr), nullptr);
  EXPECT_EQ(scaled_image_get(&cache, src.data(), 16385, 1, 5, 3, 3, nullptr), nullptr);
  EXPECT_EQ(scaled_image_get(&cache, nullptr, 2, 2, 5, 3, 3, nullptr), nullptr);
  EXPECT_EQ(scaled_image_get(nullptr, src.data(), 2, 2, 5, 3, 3, nullptr), nullptr);
  EXPECT_EQ(cache.entry, entry);
  EXPECT_EQ(scaled_image_get(&cache, src.data(), 2, 2, 5, 3, 3, nullptr), out);
  scaled_image_free(&cache);
  EXPECT_EQ(cache.entry, nullptr);
}

// Random edits of a reused buffer, sometimes moved to another buffer, with the
// sizes and options of real callers: every answer equals a fresh render.
TEST(ScaledImage, CachedResultsMatchFreshRendersOverRandomEdits) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 rng(12345);
  struct shape {
    int w, h, tw, th;
  } shapes[] = {{23, 17, 23, 17}, {23, 17, 46, 34}, {23, 17, 37, 29}, {40, 30, 17, 13}, {16, 9, 16, 31}};
  const scaled_image_options_t options[] = {{0, 0, 0, 0}, {0, 1, 0, 0xFFFFF8}, {1, 0, 0x00FF00, 0}, {1, 1, 0x0000FF, 0x202020}};
  int sequences = 0;
  // Five shapes, four option sets and 16 sequences make 320 runs, above the 300 required at the
  // end.
  for (const auto& s : shapes)
    for (const auto& o : options)
      for (int seq = 0; seq < 16; seq++, sequences++) {
        picture buffers[2] = {random_picture(rng, s.w, s.h, seq % 2 == 0), {}};
        // Both buffers start out equal, so either one holds a valid picture from the first step.
        buffers[1] = buffers[0];
        int current = 0;
        scaled_image_t cache = {};
        for (int step = 0; step < 12; step++) {
          picture& src = buffers[current];
          switch (rng() % 6) {
            case 0:  // one pixel, maybe translucent or keyed
              // One time in three the top bit is cleared, which leaves an alpha of at most 127;
              // otherwise the pixel is opaque.
              src[rng() % src.size()] = (rng() % 3 == 0) ? (rng() & 0x7FFFFFFF) : (rng() | 0xFF000000u);
              break;
            case 1: {  // a small block
              int bx = rng() % s.w, by = rng() % s.h, bw = 1 + rng() % 5, bh = 1 + rng() % 4;
              uint32_t c = rng() | 0xFF000000u;
              for (int y = by; y < by + bh && y < s.h; y++)
                for (int x = bx; x < bx + bw && x < s.w; x++) src[y * s.w + x] = c;
              break;
            }
            case 2:  // most of the picture
              for (auto& px : src)
                if (rng() % 4) px = rng() | 0xFF000000u;
              break;
            case 3:  // make everything opaque again (special count to zero)
              for (auto& px : src) px |= 0xFF000000u;
              break;
            case 4:  // the picture moves to the other buffer
              // Same pixels at a new address: the cache cannot rely on the pointer to tell whether
              // the picture changed.
              buffers[1 - current] = src;
              current = 1 - current;
              break;
            default:  // unchanged
              break;
          }
          picture& now = buffers[current];
          // A new version is drawn even when nothing changed, and 0 even when something did, so
          // the version gives no hint about the edit.
          const uint64_t version = (rng() % 2) ? picture_version_new() : 0;
          const uint32_t* out = scaled_image_get(&cache, now.data(), s.w, s.h, version, s.tw, s.th, &o);
          ASSERT_NE(out, nullptr);
          ASSERT_EQ(picture(out, out + size_t(s.tw) * s.th), fresh_render(now, s.w, s.h, s.tw, s.th, &o))
              << "sequence " << sequences << " step " << step;
        }
        scaled_image_free(&cache);
      }
  EXPECT_GE(sequences, 300);
}

// The eight-lane (AVX) passes must give the four-lane results bit for bit,
// for whole renders and for changed rectangles starting at odd columns.
TEST(ScaledImage, WideAndNarrowPassesAgree) {
  // Switching to the wide passes fails on a processor without AVX, and then there is nothing to
  // compare.
  if (!scaled_wide_enable(true)) GTEST_SKIP() << "no AVX";
  std::mt19937 rng(99);
  struct shape {
    int w, h, tw, th;
  } shapes[] = {{57, 9, 114, 18}, {50, 8, 75, 12}, {31, 7, 93, 21}, {13, 5, 46, 17}, {3, 3, 7, 7}};
  const scaled_image_options_t matte = {0, 1, 0, 0x406080};
  for (const auto& s : shapes)
    for (bool opaque : {true, false}) {
      picture src = random_picture(rng, s.w, s.h, opaque);
      scaled_image_t cache = {};
      const uint32_t* out = scaled_image_get(&cache, src.data(), s.w, s.h, 0, s.tw, s.th, &matte);
      ASSERT_NE(out, nullptr);
      const picture wide(out, out + size_t(s.tw) * s.th);
      // Changes at most 5 x 3 pixels starting at (1, 1), so the second call updates a rectangle
      // that does not begin on a lane boundary.
      for (int y = 1; y < s.h && y < 4; y++)
        for (int x = 1; x < s.w && x < 6; x++) src[y * s.w + x] = rng() | (opaque ? 0xFF000000u : 0);
      out = scaled_image_get(&cache, src.data(), s.w, s.h, 0, s.tw, s.th, &matte);
      const picture wide_changed(out, out + size_t(s.tw) * s.th);
      scaled_image_free(&cache);
      // The reference is rendered with the narrow passes. They are switched back afterwards, so
      // that the next round's cache starts wide again.
      scaled_wide_enable(false);
      EXPECT_EQ(wide_changed, fresh_render(src, s.w, s.h, s.tw, s.th, &matte)) << s.w << "x" << s.h;
      scaled_wide_enable(true);
      // Makes sure that the edit was visible at all; otherwise the comparison above would say
      // nothing about changed rectangles.
      EXPECT_NE(wide, wide_changed);
    }
}

TEST(GreyBandScale, BandsAgreeWithTheWholePicture) {
  std::mt19937 rng(5);
  const int w = 12, h = 7;
  picture src(w * h);
  // The grey value is only in the low byte; red and green are 0. This is what tells copied words
  // from computed ones below.
  for (auto& px : src) px = 0xFF000000u | (rng() & 0xFF);
  struct row {
    int tw;
  } rows[] = {{24}, {36}, {30}, {7}};
  for (const auto& r : rows) {
    // Keeps the proportions, rounded: width 30 gives 2.5 * 7 = 17.5 and so 18 rows, width 7 gives
    // 4.
    const int th = int(std::lround(double(r.tw) / w * h));
    picture whole(size_t(r.tw) * th);
    ASSERT_TRUE(grey_band_scale(src.data(), w, h, whole.data(), r.tw, 0, th)) << r.tw;
    for (int first = 0; first < th; first += 3) {
      // The last band may be shorter: 14 rows are cut into four bands of 3 and one of 2.
      int n = std::min(3, th - first);
      picture band(size_t(r.tw) * n);
      ASSERT_TRUE(grey_band_scale(src.data(), w, h, band.data(), r.tw, first, n));
      EXPECT_TRUE(std::equal(band.begin(), band.end(), whole.begin() + size_t(first) * r.tw)) << r.tw << " " << first;
    }
    if (r.tw % w == 0) {  // whole source words repeated
      int k = r.tw / w;
      // For width 24, k is 2 and the probe is column 11 of row 6, the last copy of source pixel
      // (5, 3). The word is repeated unchanged, with red and green still 0.
      EXPECT_EQ(whole[size_t(3 * k) * r.tw + 5 * k + k - 1], src[3 * w + 5]);
    } else {
      // At other ratios the grey is computed and written to all three channels, so red and green
      // must equal the low byte.
      for (uint32_t px : whole) EXPECT_EQ(px >> 8 & 0xFFFF, (px & 0xFF) * 0x0101u);
    }
    picture band(size_t(r.tw));
    // A band that starts at the row after the last, or before the first, is refused.
    EXPECT_FALSE(grey_band_scale(src.data(), w, h, band.data(), r.tw, th, 1));
    EXPECT_FALSE(grey_band_scale(src.data(), w, h, band.data(), r.tw, -1, 1));
  }
}

}  // namespace
