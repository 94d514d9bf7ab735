// The paper area of a face at 2x (two pixels a dot row, 336 pixels for the
// 168 columns) drawn after each printed line of 24 HP-41 characters: the
// line is appended, then the strip is drawn at each step of its animation
// (head sweep and advance, 16 ms ticks), as the main window's timer does.
// Once with the dots, once with the printer font.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/chips/chip.h"
#include "core/nut/helios_printer.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/printer/helios_glyphs.h"
#include "core/printer/printed_line.h"
#include "core/sim/sim.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_face.h"
#include "peripherals/printer/paper_render.h"
#include "peripherals/printer/printer_kind.h"
#include "peripherals/printer/printer_view.h"
#include "render/face/face_raster.h"
#include "render/frame/render_state.h"
#include "skins/kml_skin.h"

namespace {

const int W = 420, H = 700, TICK_STEPS = 35;  // 0.55 s of 16 ms ticks

struct scene_t {
  sim_t* sim = nullptr;
  paper_t paper{};
  printer_view_t view{};
  kml_skin_t skin{};
  face_paper_layers_t area{};
  render_state_t render{};
  std::vector<uint32_t> frame, under, over, head;
  std::vector<uint8_t> line;

  scene_t() {
    sim = nut_test_sim(PLATFORM_COCONUT);
    helios_create(sim, nullptr, CHIP_KIND_HELIOS, 0, 0);
    paper_alloc(&paper);
    paper.face_area = 1;
    view = {sim, chip_lookup_kind(sim, CHIP_KIND_HELIOS), "41cx", &paper};
    frame.assign(size_t(W) * H, 0xFF303030);
    render.frame = frame.data();
    render.images.base.width = W;
    render.images.base.height = H;
    skin.paper = {1, 42, 0, 336, 580};
    area.present = true;
    area.strip = {22, 0, 376, 640};
    area.head = {42, 600, 40, 30};
    area.paper_x = 42;
    area.paper_width = 336;
    area.exit_y = 600;
    area.row_height = 2;
    under.assign(size_t(376) * 640, 0xFF505050);
    over.assign(size_t(376) * 640, 0);
    head.assign(40 * 30, 0xFF808080);
    area.under = under.data();
    area.over = over.data();
    area.head_layer = head.data();
    line.assign(168, 0);
    const char* text = "XEQ 01 LBL \"PAPER\" 12.5";
    for (int c = 0; c < 24 && text[c]; c++) memcpy(&line[7 * c + 1], helios_glyphs[uint8_t(text[c])], 5);
  }
  ~scene_t() {
    paper_free(&paper);
    sim_quit(sim);
  }
  void print_and_draw() {
    printed_line_t* l = printed_line_new(168);
    memcpy(printed_line_dots(l), line.data(), 168);
    paper_append_line_cb(nullptr, nullptr, &paper, l);
    for (int t = 0; t < TICK_STEPS && paper.redraw; t++) {
      paper_render_in_face(&paper, &skin, &render, &area);
      paper_tick(&paper, 0.016);
    }
  }
};

bool font_hook(void* data, int32_t first, int32_t count, int32_t factor, uint32_t* pixels) {
  scene_t* s = (scene_t*)data;
  const paper_view_t v{168 * factor, 10 * factor * count, double(factor), double(factor), 10.0 * first + 10};
  if (!paper_render(&s->view, printer_kind(&s->view), &v, pixels, 0xFFFFFF, 0)) return false;
  for (int64_t i = 0; i < int64_t(v.width) * v.height; i++) pixels[i] |= 0xFF000000u;
  return true;
}

void run(benchmark::State& state, bool font) {
  scene_t s;
  if (font) {
    s.paper.face_render_hook = font_hook;
    s.paper.face_render_data = &s;
  }
  for (int i = 0; i < 40; i++) s.print_and_draw();  // a paper longer than the strip
  for (auto _ : state) s.print_and_draw();
  state.counters["lines/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PaperFace2xDots(benchmark::State& state) { run(state, false); }
void BM_PaperFace2xFont(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_PaperFace2xDots)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaperFace2xFont)->Unit(benchmark::kMillisecond);

}  // namespace
