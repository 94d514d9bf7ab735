// Parsing a large skin: 256 buttons with hooks-free geometry and 2000 scan
// code bindings, about 150 KB of text.
#include <benchmark/benchmark.h>

#include <string>

#include "skins/kml_skin.h"

namespace {

std::string large_skin() {
  std::string text =
      "global title \"Bench\" model \"41cx\" image \"41.png\" end\n"
      "display size 400 60 offset 20 20 digits 12 offset 2 2 size 30 50 end\n"
      "  segments image \"seg.png\" end\n"
      "  character 'A' segment 'a' 'b' 'c' 'e' 'f' 'g' end\n"
      "end\n";
  // Button ids run from -128 to 127, laid out in 16 columns of 40 by 30 pixels: i = 17 lands at
  // offset 40 30.
  for (int i = 0; i < 256; i++)
    text += "button " + std::to_string(i - 128) + "\n  type 1 size 40 30 offset " + std::to_string(i % 16 * 40) + " " +
            std::to_string(i / 16 * 30) + " down 0 0\nend\n";
  for (int i = 0; i < 2000; i++)
    text += "scancode " + std::to_string(i) + " map " + std::to_string(i) +
            " 12 ifpressed 3 map 1 2 else map 4 5 end end  # binding\n";
  return text;
}

void BM_KmlParseLargeSkin(benchmark::State& state) {
  // The text is built once, outside the timed loop, so that only loading and freeing are measured.
  std::string text = large_skin();
  for (auto _ : state) {
    kml_skin_t* skin = kml_load_memory(text.data(), text.size());
    // Keeps the compiler from dropping a result that is otherwise only freed.
    benchmark::DoNotOptimize(skin);
    kml_free(skin);
  }
  // Lets the benchmark report bytes per second as well as time.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_KmlParseLargeSkin);

}  // namespace
