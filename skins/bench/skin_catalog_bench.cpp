// Finding a skin in a full catalog of 256 entries of 256 models: by model
// (the last one) and by a folder name that no entry has.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/png/png_file.h"
#include "skins/catalog/skin_catalog.h"

namespace fs = std::filesystem;

namespace {

// The catalog over a temporary folder of 256 skins m0 .. m255.
bool fill_catalog() {
  // Both benchmarks share one catalog. done is set before the work starts, so a failed attempt is
  // remembered as a failure and not repeated.
  static bool done = false, ok = false;
  if (done) return ok;
  done = true;
  fs::path dir = fs::temp_directory_path() / "vl_catalog_bench";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Opaque white pixels for the 300 by 500 base image; the 10 by 20 segment image uses only the
  // start of the same buffer.
  std::vector<uint8_t> rgba(300 * 500 * 4, 0xFF);
  if (png_encode_file((dir / "base.png").string().c_str(), rgba.data(), 300, 500, 6, 8) != 0 ||
      png_encode_file((dir / "seg.png").string().c_str(), rgba.data(), 10, 20, 6, 8) != 0)
    return false;
  // One definition file serves all the entries, since each add only needs an existing path.
  std::ofstream(dir / "def.vcd") << "<calcdef arch=\"nut\"/>\n";
  skin_catalog_clear();
  for (int i = 0; i < SKIN_CATALOG_MAX; i++) {
    std::string model = "m" + std::to_string(i);
    fs::path kml = dir / (model + ".kml");
    std::ofstream(kml) << "global model \"" << model << "\" image \"base.png\" end\n"
                       << "display size 100 20 offset 10 10 digits 12 offset 0 0 size 10 20 end\n"
                       << "  segments image \"seg.png\" end\nend\n";
    if (!skin_catalog_add(model.c_str(), kml.string().c_str(), (dir / "def.vcd").string().c_str())) return false;
  }
  skin_catalog_sort();
  ok = skin_catalog_count() == SKIN_CATALOG_MAX;
  return ok;
}

void BM_SkinCatalogFindModel(benchmark::State& state) {
  if (!fill_catalog()) {
    state.SkipWithError("catalog not filled");
    return;
  }
  // Models sort as text, so "m99" comes after "m255" and is the last entry, which makes the scan
  // pass all the others. The capital M also exercises the comparison without case.
  for (auto _ : state) benchmark::DoNotOptimize(skin_catalog_find("M99"));
}
BENCHMARK(BM_SkinCatalogFindModel);

void BM_SkinCatalogFindMissing(benchmark::State& state) {
  if (!fill_catalog()) {
    state.SkipWithError("catalog not filled");
    return;
  }
  // This name fails the scan over the models and then the one over pac and folder names, so the
  // cost of both full passes is measured.
  for (auto _ : state) benchmark::DoNotOptimize(skin_catalog_find("m99-pac-photo-dark"));
}
BENCHMARK(BM_SkinCatalogFindMissing);

}  // namespace
