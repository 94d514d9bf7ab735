// Laying out and rasterising the sample calculator's portrait face at twice
// its design size (the faces the build writes into build/native/vantrel, or
// below $VL_BUILD_DIR).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "instance/face_skin/skin_build.h"
#include "render/face/face_raster.h"
#include "skins/kml_skin.h"

namespace {

// Loads the face from a path relative to the working directory unless the environment variable is
// set. The caller must destroy the face; null means failure, with the loader's text in error.
face_t* load_sample_face(std::string* error) {
  const char* build = std::getenv("VL_BUILD_DIR");
  std::string path = std::string(build != nullptr ? build : "build/native") + "/vantrel/faceplates/sample/sample.face";
  face_raster_install();
  char text[512] = "";
  face_t* face = face_load(path.c_str(), text, sizeof text);
  *error = text;
  return face;
}

// Loading and the pixel buffer stay outside the timed loop, so only layout, rasterising and
// dropping the layout data are measured.
void BM_sample_face_layout_and_raster_2x(benchmark::State& state) {
  std::string error;
  face_t* face = load_sample_face(&error);
  if (face == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  // Doubling both sides gives four times the pixels: a 300 x 500 face is drawn as 600 x 1000, or
  // 600,000 pixels.
  int32_t w = int32_t(face->width) * 2, h = int32_t(face->height) * 2;
  std::vector<uint32_t> pixels(size_t(w) * h);
  for (auto _ : state) {
    face_layout_t layout{};
    if (!face_layout(face, w, h, &layout) || !face_render_image(face, &layout, pixels.data())) {
      state.SkipWithError("layout or rasteriser failed");
      break;
    }
    benchmark::DoNotOptimize(pixels.data());
    // Each pass makes new layout data, which would pile up over the iterations if it were not
    // dropped here.
    face_drop_layout_data(&layout);
  }
  state.counters["pixels"] = double(w) * h;
  face_destroy(face);
}
BENCHMARK(BM_sample_face_layout_and_raster_2x)->Unit(benchmark::kMillisecond);

// Times the layout without the drawing, so comparing it with the benchmark above shows what
// rasterising costs.
void BM_sample_face_layout_2x(benchmark::State& state) {
  std::string error;
  face_t* face = load_sample_face(&error);
  if (face == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    face_layout_t layout{};
    // Handing over the result keeps the compiler from discarding the call as unused.
    benchmark::DoNotOptimize(face_layout(face, int32_t(face->width) * 2, int32_t(face->height) * 2, &layout));
    face_drop_layout_data(&layout);
  }
  face_destroy(face);
}
BENCHMARK(BM_sample_face_layout_2x)->Unit(benchmark::kMicrosecond);

// The whole skin build the window makes at a new size: layout, base
// picture, annunciator labels, switch pictures and display segments.
void BM_sample_skin_build_2x(benchmark::State& state) {
  std::string error;
  face_t* face = load_sample_face(&error);
  static const char kml[] = "global model \"sample\" face \"sample.face\" end\n";
  // The length leaves out the literal's terminating zero.
  kml_skin_t* skin = kml_load_memory(kml, sizeof kml - 1);
  if (face == nullptr || skin == nullptr) {
    // The error string describes the face only, so a failed skin needs its own message.
    state.SkipWithError(face ? "skin" : error.c_str());
    face_destroy(face);
    kml_free(skin);
    return;
  }
  for (auto _ : state) {
    skin_build_t build;
    if (!face_build_skin(face, int32_t(face->width) * 2, int32_t(face->height) * 2, nullptr, skin, nullptr,
                         &build)) {
      state.SkipWithError("the build failed");
      break;
    }
    benchmark::DoNotOptimize(build.base);
    // Freeing happens inside the loop, so its cost is part of the measured time.
    skin_build_free(&build);
  }
  kml_free(skin);
  face_destroy(face);
}
BENCHMARK(BM_sample_skin_build_2x)->Unit(benchmark::kMillisecond);

}  // namespace
