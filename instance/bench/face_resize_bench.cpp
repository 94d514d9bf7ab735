// Sizing a face window: the sample's face built again for a client area of
// 600 x 900 or 640 x 960 pixels, turn about, as a window sized back and forth
// asks for it; with the cached picture of the previous size dropped first
// (every size rendered anew) and kept (the picture of the size the window
// returns to is taken from the cache). Needs the native build's sample
// (VL_BUILD_DIR, else build/native below the current folder).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "instance/calc.h"
#include "instance/face_skin/face_install.h"
#include "instance/face_skin/skin_state.h"
#include "render/face/face_raster.h"

namespace {

void BM_FaceResize(benchmark::State& state) {
  const bool keep_cache = state.range(0) != 0;
  const char* dir = std::getenv("VL_BUILD_DIR");
  const std::string kml = std::string(dir ? dir : "build/native") + "/vantrel/faceplates/sample-face/sample.kml";
  face_raster_install();
  calc_t* calc = calc_open(kml.c_str());
  if (!calc) {
    state.SkipWithError("the sample's face skin is not built");
    return;
  }
  bool wide = false;
  for (auto _ : state) {
    if (!keep_cache) face_drop_cache(calc);
    wide = !wide;
    if (!set_skin_size(calc, wide ? 640 : 600, wide ? 960 : 900)) {
      state.SkipWithError("the face could not be built");
      break;
    }
  }
  calc_free(calc);
}
BENCHMARK(BM_FaceResize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
