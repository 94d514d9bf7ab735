// One frame of a 400 x 800 bitmap skin with a twelve-digit display: composed
// from the base picture, then scaled to a 2x zoom (800 x 1600) through the
// Lanczos cache as the window paints it; and a frame in which nothing changed.
#include <benchmark/benchmark.h>

#include <string>

#include "instance/calc.h"
#include "instance/frame/display_layout.h"
#include "instance/frame/frame_compose.h"
#include "instance/testsupport/calc_scene.h"
#include "render/frame/render_state.h"
#include "render/scale/scaled_image.h"

namespace {

const int W = 400, H = 800;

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
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++)
        scene.calc()->render.images.base.pixels[y * W + x] = 0xFF000000u | uint32_t(0x28 + y * 0x18 / H) * 0x010101u;
    scene.calc()->render.images.annunciators = scene_picture(320, 100, 0xFF202020);
    display_prepare(scene.calc());
  }
  // Composes the frame and scales it to a 2x zoom as the window paints it.
  const uint32_t* paint() {
    calc_t* calc = scene.calc();
    const scaled_image_options_t matte = {0, 1, 0, 0xFFFFFF};
    render_compose_frame(calc);
    return scaled_image_get(&cache, calc->render.frame, W, H, calc->render.frame_version, 2 * W, 2 * H, &matte);
  }
  ~bench_scene() { scaled_image_free(&cache); }
  scaled_image_t cache = {};

  // The display shows a new number: every digit changes.
  void next_number(uint64_t n) {
    static const uint64_t digits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    calc_t* calc = scene.calc();
    for (int i = 0; i < 12; i++, n /= 10) calc->display_words[11 - i] = digits[n % 10];
    calc->display_words[0] |= 1ull << 17;
    calc->repaint = 1;
  }
};

void BM_ComposeFrame(benchmark::State& state) {
  bench_scene b;
  uint64_t n = 123456789;
  for (auto _ : state) {
    b.next_number(n += 7919);
    benchmark::DoNotOptimize(render_compose_frame(b.scene.calc()));
  }
}
BENCHMARK(BM_ComposeFrame)->Unit(benchmark::kMicrosecond);

// Every frame a new number; with argument 1 a key is also pressed or
// released with the mouse (two separate areas change).
void BM_ComposeAndScale2x(benchmark::State& state) {
  bench_scene b;
  const bool keys = state.range(0) != 0;
  uint64_t n = 123456789;
  b.next_number(n);
  b.paint();
  int i = 0;
  for (auto _ : state) {
    b.next_number(n += 7919);
    if (keys) b.scene.calc()->mouse_key = (i++ % 2) ? 11 + (i % 40) : CALC_NO_KEY;
    benchmark::DoNotOptimize(b.paint());
  }
}
BENCHMARK(BM_ComposeAndScale2x)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Nothing changed: no composition, and the cache answers by version.
void BM_UnchangedFrame(benchmark::State& state) {
  bench_scene b;
  b.next_number(42);
  b.paint();
  for (auto _ : state) benchmark::DoNotOptimize(b.paint());
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kNanosecond);

}  // namespace
