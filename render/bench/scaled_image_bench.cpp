// Lanczos scaling of a 400 x 800 picture to 800 x 1600 (a 2x zoom): a first
// render, a frame in which a display-sized area changed, and an unchanged
// frame.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "render/scale/scaled_image.h"
#include "render/scale/scaled_image_taps.h"

namespace {

const int W = 400, H = 800;

std::vector<uint32_t> skin_like_picture() {
  std::vector<uint32_t> p(size_t(W) * H);
  std::mt19937 rng(1);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) p[size_t(y) * W + x] = 0xFF000000u | ((x / 40 + y / 60) % 2 ? 0x303030 : 0x606060) | (rng() & 0x070707);
  return p;
}

void BM_ScaleFirstRender(benchmark::State& state) {
  std::vector<uint32_t> src = skin_like_picture();
  scaled_image_options_t matte = {0, 1, 0, 0xFFFFFF};
  for (auto _ : state) {
    scaled_image_t cache = {};
    benchmark::DoNotOptimize(scaled_image_get(&cache, src.data(), W, H, picture_version_new(), 2 * W, 2 * H, &matte));
    scaled_image_free(&cache);
  }
}
BENCHMARK(BM_ScaleFirstRender)->Unit(benchmark::kMillisecond);

// The whole picture changes every frame (two pictures shown in turn), so
// each call renders in full into the existing entry. Argument 0 keeps to the
// four-lane forms, 1 allows the eight-lane ones where the processor has them.
void BM_ScaleFullChange(benchmark::State& state) {
  const bool wide = scaled_wide_enable(state.range(0) != 0);
  state.SetLabel(wide ? "avx" : "sse2");
  std::vector<uint32_t> a = skin_like_picture(), b = a;
  for (uint32_t& p : b) p ^= 0x00101010;
  scaled_image_options_t matte = {0, 1, 0, 0xFFFFFF};
  scaled_image_t cache = {};
  scaled_image_get(&cache, a.data(), W, H, picture_version_new(), 2 * W, 2 * H, &matte);
  int i = 0;
  for (auto _ : state) {
    const uint32_t* src = (i++ % 2) ? a.data() : b.data();
    benchmark::DoNotOptimize(scaled_image_get(&cache, src, W, H, picture_version_new(), 2 * W, 2 * H, &matte));
  }
  scaled_image_free(&cache);
  scaled_wide_enable(true);
}
BENCHMARK(BM_ScaleFullChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Ten digit cells of 24 x 40 pixels change each frame.
void BM_ScaleDisplayChange(benchmark::State& state) {
  std::vector<uint32_t> src = skin_like_picture();
  scaled_image_options_t matte = {0, 1, 0, 0xFFFFFF};
  scaled_image_t cache = {};
  scaled_image_get(&cache, src.data(), W, H, picture_version_new(), 2 * W, 2 * H, &matte);
  uint32_t ink = 0xFF101010;
  for (auto _ : state) {
    ink ^= 0x00A0A0A0;
    for (int d = 0; d < 10; d++)
      for (int y = 100; y < 140; y++)
        for (int x = 40 + d * 32; x < 64 + d * 32; x++)
          if ((x + y) % 3) src[size_t(y) * W + x] = ink;
    benchmark::DoNotOptimize(scaled_image_get(&cache, src.data(), W, H, picture_version_new(), 2 * W, 2 * H, &matte));
  }
  scaled_image_free(&cache);
}
BENCHMARK(BM_ScaleDisplayChange)->Unit(benchmark::kMicrosecond);

void BM_ScaleUnchanged(benchmark::State& state) {
  std::vector<uint32_t> src = skin_like_picture();
  scaled_image_options_t matte = {0, 1, 0, 0xFFFFFF};
  scaled_image_t cache = {};
  const uint64_t version = picture_version_new();
  scaled_image_get(&cache, src.data(), W, H, version, 2 * W, 2 * H, &matte);
  for (auto _ : state) benchmark::DoNotOptimize(scaled_image_get(&cache, src.data(), W, H, version, 2 * W, 2 * H, &matte));
  scaled_image_free(&cache);
}
BENCHMARK(BM_ScaleUnchanged)->Unit(benchmark::kNanosecond);

}  // namespace
