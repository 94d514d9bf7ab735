// A full HP-41 keyboard's legends at a 2x zoom: each of the 35 keys with its
// legend, the shifted function above it and its alpha letter, typeset from
// markup and rasterised into a 600 x 840 picture; and the same legends only
// measured.
#include <benchmark/benchmark.h>

#include <vector>

#include "render/fonts/builtin_fonts.h"
#include "render/markup/markup.h"

namespace {

struct legend_key_t {
  const char* main;
  const char* shifted;
  const char* letter;
};

// Rows of five, then rows of four from the ENTER row on.
const legend_key_t hp41_keys[] = {
    {"\xCE\xA3+", "\xCE\xA3\xE2\x88\x92", "A"}, {"1/x", "y^{x}", "B"}, {"\xE2\x88\x9A" "x", "x^{2}", "C"},
    {"LOG", "10^{x}", "D"}, {"LN", "e^{x}", "E"},
    {"x\xE2\x89\xB7y", "CL\xCE\xA3", "F"}, {"R\xE2\x86\x93", "%", "G"}, {"SIN", "SIN^{-1}", "H"},
    {"COS", "COS^{-1}", "I"}, {"TAN", "TAN^{-1}", "J"},
    {"", "", ""}, {"XEQ", "ASN", "K"}, {"STO", "LBL", "L"}, {"RCL", "GTO", "M"}, {"SST", "BST", ""},
    {"ENTER\xE2\x86\x91", "CATALOG", "N"}, {"CHS", "ISG", "O"}, {"EEX", "RTN", "P"}, {"\xE2\x86\x90", "CL X/A", ""},
    {"\xE2\x88\x92", "x=y?", "Q"}, {"7", "SF", "R"}, {"8", "CF", "S"}, {"9", "FS?", "T"},
    {"+", "x\xE2\x89\xA4y?", "U"}, {"4", "BEEP", "V"}, {"5", "P\xE2\x86\x92R", "W"}, {"6", "R\xE2\x86\x92P", "X"},
    {"\xC3\x97", "x>y?", "Y"}, {"1", "FIX", "Z"}, {"2", "SCI", "="}, {"3", "ENG", "?"},
    {"\xC3\xB7", "x=0?", ":"}, {"0", "\xCF\x80", "SPACE"}, {".", "LASTX", ","}, {"R/S", "VIEW", ""},
};

constexpr int width = 600, height = 840;

// Draws every legend at its key's place; returns the summed advances.
double draw_keyboard(picture_canvas_t* canvas) {
  double total = 0;
  for (int i = 0; i < int(sizeof hp41_keys / sizeof hp41_keys[0]); ++i) {
    const int row = i < 15 ? i / 5 : 3 + (i - 15) / 4;
    const int col = i < 15 ? i % 5 : (i - 15) % 4;
    const double pitch = i < 15 ? 112 : 140;
    const double x = 24 + col * pitch, y = 150 + row * 84;
    total += markup_draw(canvas, hp41_keys[i].shifted, x, y - 30, 16, 0, 0xFFD0A040u);
    total += markup_draw(canvas, hp41_keys[i].main, x + 6, y, 22, 0, 0xFFF0F0EBu);
    total += markup_draw(canvas, hp41_keys[i].letter, x + 70, y + 22, 14, 0, 0xFF3AA6D9u);
  }
  return total;
}

void BM_Hp41LegendsAt2x(benchmark::State& state) {
  if (!fonts_load_builtin()) {
    state.SkipWithError("built-in fonts are not usable");
    return;
  }
  std::vector<uint32_t> pixels(size_t(width) * height, 0xFF303030u);
  picture_canvas_t canvas;
  canvas.pixels = pixels.data();
  canvas.width = width;
  canvas.height = height;
  canvas.unit_width = width;
  for (auto _ : state) benchmark::DoNotOptimize(draw_keyboard(&canvas));
}
BENCHMARK(BM_Hp41LegendsAt2x)->Unit(benchmark::kMicrosecond);

void BM_Hp41LegendsMeasured(benchmark::State& state) {
  if (!fonts_load_builtin()) {
    state.SkipWithError("built-in fonts are not usable");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(draw_keyboard(nullptr));
}
BENCHMARK(BM_Hp41LegendsMeasured)->Unit(benchmark::kMicrosecond);

}  // namespace
