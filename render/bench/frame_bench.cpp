// One frame of a 400 x 800 bitmap skin with a twelve-digit display: composed
// from the base picture, then scaled to a 2x zoom (800 x 1600) through the
// Lanczos cache as the window paints it; and a frame in which nothing changed.
#include <benchmark/benchmark.h>

#include <string>

#include "core/calc/calc.h"
#include "render/frame/frame_compose.h"
#include "render/frame/render_state.h"
#include "render/scale/scaled_image.h"
#include "render/segments/display_layout.h"
#include "render/testsupport/calc_scene.h"

namespace {

// The skin's coordinates below must stay within this size: the last button ends at x 370, y 752.
const int W = 400, H = 800;

// Builds the skin description as text, so that the benchmark needs no skin file. The twelve digit
// cells of 24 pixels start at 14 and end at 302, within the display's width of 320.
std::string skin_text() {
  std::string kml =
      "global model \"bench\" end\n"
      "display size 320 100 offset 40 60 digits 12 offset 14 20 size 24 40 end\n"
      "  segment 'a' rect offset 3 1 size 18 3 end\n"
      "  segment 'b' rect offset 19 3 size 3 16 end\n"
      "  segment 'c' rect offset 19 21 size 3 16 end\n"
      "  segment 'd' rect offset 3 36 size 18 3 end\n"
      "  segment 'e' rect offset 1 21 size 3 16 end\n"
      "  segment 'f' rect offset 1 3 size 3 16 end\n"
      "  segment 'g' rect offset 3 18 size 18 3 end\n"
      "  annunciator 0 size 22 8 offset 12 82 end\n"
      "end\n";
  // The forty buttons get the codes 11 to 50, row by row; the benchmark with a pressed key relies
  // on this range.
  int code = 11;
  for (int row = 0; row < 8; row++)
    for (int col = 0; col < 5; col++)
      kml += "button " + std::to_string(code++) + " size 60 50 offset " + std::to_string(30 + col * 70) + " " +
             std::to_string(240 + row * 66) + " end\n";
  return kml;
}

struct bench_scene {
  calc_scene scene{skin_text(), W, H, 0xFF303038};
  bench_scene() {
    // A vertical grey gradient, from 0x28 in the top row to 0x3F in the bottom one; the
    // multiplication copies the grey level into red, green and blue.
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++)
        scene.calc()->render.images.base.pixels[y * W + x] = 0xFF000000u | uint32_t(0x28 + y * 0x18 / H) * 0x010101u;
    scene.calc()->render.images.annunciators = scene_picture(320, 100, 0xFF202020);
    display_prepare(scene.calc());
  }
  // The display shows a new number: every digit changes.
  void next_number(uint64_t n) {
    static const uint64_t digits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    calc_t* calc = scene.calc();
    // Fills the words from the last to the first with the decimal digits of n, lowest digit first,
    // padding with zeros: 42 gives ten zeros, then 4 and 2. Digits beyond the twelfth are dropped.
    for (int i = 0; i < 12; i++, n /= 10) calc->display_words[11 - i] = digits[n % 10];
    // This must follow the loop, whose last pass assigns word 0 and would wipe out the added bit.
    calc->display_words[0] |= 1ull << 17;
    calc->repaint = 1;
  }
};

// The scene is built before the loop and is not timed; writing the new number is part of each
// timed pass.
void BM_ComposeFrame(benchmark::State& state) {
  bench_scene b;
  uint64_t n = 123456789;
  for (auto _ : state) {
    b.next_number(n += 7919);
    benchmark::DoNotOptimize(render_compose_frame(b.scene.calc()));
  }
}
BENCHMARK(BM_ComposeFrame)->Unit(benchmark::kMicrosecond);

void BM_ComposeAndScale2x(benchmark::State& state) {
  bench_scene b;
  calc_t* calc = b.scene.calc();
  const scaled_image_options_t matte = {0, 1, 0, 0xFFFFFF};
  scaled_image_t cache = {};
  uint64_t n = 123456789;
  b.next_number(n);
  render_compose_frame(calc);
  // This first call fills the empty cache before timing starts, so the loop measures updates of an
  // existing picture and not the first full render.
  scaled_image_get(&cache, calc->render.frame, W, H, calc->render.frame_version, 2 * W, 2 * H, &matte);
  for (auto _ : state) {
    b.next_number(n += 7919);
    render_compose_frame(calc);
    benchmark::DoNotOptimize(
        scaled_image_get(&cache, calc->render.frame, W, H, calc->render.frame_version, 2 * W, 2 * H, &matte));
  }
  scaled_image_free(&cache);
}
BENCHMARK(BM_ComposeAndScale2x)->Unit(benchmark::kMicrosecond);

// A key pressed with the mouse and the display changed: two separate areas.
void BM_ComposeAndScale2xWithKey(benchmark::State& state) {
  bench_scene b;
  calc_t* calc = b.scene.calc();
  const scaled_image_options_t matte = {0, 1, 0, 0xFFFFFF};
  scaled_image_t cache = {};
  uint64_t n = 123456789;
  b.next_number(n);
  render_compose_frame(calc);
  scaled_image_get(&cache, calc->render.frame, W, H, calc->render.frame_version, 2 * W, 2 * H, &matte);
  int i = 0;
  for (auto _ : state) {
    b.next_number(n += 7919);
    // i has already been incremented when the code is computed. Passes alternate between no key
    // and a key: 13, 15 and so on up to 49, then 11, so only the odd codes occur, and each press
    // is followed by a release.
    calc->mouse_key = (i++ % 2) ? 11 + (i % 40) : CALC_NO_KEY;
    render_compose_frame(calc);
    benchmark::DoNotOptimize(
        scaled_image_get(&cache, calc->render.frame, W, H, calc->render.frame_version, 2 * W, 2 * H, &matte));
  }
  scaled_image_free(&cache);
}
BENCHMARK(BM_ComposeAndScale2xWithKey)->Unit(benchmark::kMicrosecond);

// The number is set and composed once, before the loop, and nothing in the loop alters the scene.
// The cache is still empty then, so the first pass also pays for the full scaling, which is spread
// over all the iterations.
void BM_UnchangedFrame(benchmark::State& state) {
  bench_scene b;
  calc_t* calc = b.scene.calc();
  const scaled_image_options_t matte = {0, 1, 0, 0xFFFFFF};
  scaled_image_t cache = {};
  b.next_number(42);
  render_compose_frame(calc);
  for (auto _ : state) {
    benchmark::DoNotOptimize(render_compose_frame(calc));
    benchmark::DoNotOptimize(
        scaled_image_get(&cache, calc->render.frame, W, H, calc->render.frame_version, 2 * W, 2 * H, &matte));
  }
  scaled_image_free(&cache);
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kNanosecond);

}  // namespace
