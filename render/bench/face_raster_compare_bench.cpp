// The face rasteriser beside cairo on the same shapes: the sample face's
// rectangles, ellipses, lines and paths (its texts left out of both) laid
// out at twice its design size, drawn by ours with and without their
// textures and by cairo (an ARGB32 image surface, the same outlines filled
// with cairo_fill at the default antialiasing; a stroke is the outline
// filled in the stroke colour under the outline inset by the stroke width;
// gradients are cairo's linear gradients; lines are stroked with round
// caps). Each iteration times all three one after the other, so that a
// change of the machine's load touches them alike; the counters give each
// time (ms), the time per pixel (ns) and the ratios of time (ours / cairo:
// below 1 is faster). Needs the native build's sample (VL_BUILD_DIR, else
// build/native below the current folder).
#if defined(VL_HAVE_CAIRO)
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/face/face_raster.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t) {
  return std::chrono::duration<double>(clock_type::now() - t).count();
}

void set_color(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        (argb >> 24) / 255.0);
}

// The item's fill or gradient over its box.
void set_fill(cairo_t* cr, const face_layout_item_t& it, cairo_pattern_t** pattern) {
  if (!it.gradient) {
    set_color(cr, it.fill);
    return;
  }
  *pattern = it.horizontal ? cairo_pattern_create_linear(it.x, 0, it.x + it.w, 0)
                           : cairo_pattern_create_linear(0, it.y, 0, it.y + it.h);
  auto stop = [&](double at, uint32_t c) {
    cairo_pattern_add_color_stop_rgba(*pattern, at, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                      (c & 0xFF) / 255.0, (c >> 24) / 255.0);
  };
  stop(0, it.fill);
  stop(1, it.fill2);
  cairo_set_source(cr, *pattern);
}

void outline(cairo_t* cr, bool ellipse, double x, double y, double w, double h, double r) {
  cairo_new_path(cr);
  if (w <= 0 || h <= 0) return;
  if (ellipse) {
    cairo_save(cr);
    cairo_translate(cr, x + w / 2, y + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    return;
  }
  r = std::max(std::min({r, w / 2, h / 2}), 0.0);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void cairo_item(cairo_t* cr, const face_layout_item_t& it) {
  cairo_pattern_t* pattern = nullptr;
  switch (it.kind) {
    case FACE_ITEM_RECT:
    case FACE_ITEM_ELLIPSE: {
      const bool ellipse = it.kind == FACE_ITEM_ELLIPSE;
      double s = it.stroke != 0 ? it.width : 0;
      if (s > 0) {
        outline(cr, ellipse, it.x, it.y, it.w, it.h, it.radius);
        set_color(cr, it.stroke);
        cairo_fill(cr);
      }
      outline(cr, ellipse, it.x + s, it.y + s, it.w - 2 * s, it.h - 2 * s, it.radius - s);
      set_fill(cr, it, &pattern);
      cairo_fill(cr);
      break;
    }
    case FACE_ITEM_LINE:
      cairo_new_path(cr);
      cairo_move_to(cr, it.x, it.y);
      cairo_line_to(cr, it.x + it.w, it.y + it.h);
      cairo_set_line_width(cr, it.width);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      set_color(cr, it.fill);
      cairo_stroke(cr);
      break;
    case FACE_ITEM_PATH: {
      cairo_new_path(cr);
      auto px = [&](double x) { return x * it.path_sx + it.path_dx; };
      auto py = [&](double y) { return y * it.path_sy + it.path_dy; };
      double lx = 0, ly = 0;
      for (int32_t i = 0; i < it.cmd_count; i++) {
        const face_path_cmd_t& c = it.cmds[i];
        const double x = px(c.x), y = py(c.y);
        if (c.kind == FACE_PATH_MOVE) {
          cairo_close_path(cr);
          cairo_move_to(cr, x, y);
        } else if (c.kind == FACE_PATH_LINE) {
          cairo_line_to(cr, x, y);
        } else if (c.kind == FACE_PATH_QUAD) {
          const double qx = px(c.c1x), qy = py(c.c1y);
          cairo_curve_to(cr, lx + 2 * (qx - lx) / 3, ly + 2 * (qy - ly) / 3, x + 2 * (qx - x) / 3,
                         y + 2 * (qy - y) / 3, x, y);
        } else {
          cairo_curve_to(cr, px(c.c1x), py(c.c1y), px(c.c2x), py(c.c2y), x, y);
        }
        lx = x, ly = y;
      }
      cairo_close_path(cr);
      set_color(cr, it.fill);
      cairo_fill(cr);
      break;
    }
    default: break;
  }
  if (pattern != nullptr) cairo_pattern_destroy(pattern);
}

struct sample_t {
  face_t* face = nullptr;
  face_layout_t layout{};
  std::vector<face_layout_item_t> shapes, plain;  // the shape items, with and without textures
  face_layout_t shape_layout{}, plain_layout{};
  face_state_t state{};

  bool load() {
    face_raster_install();
    const char* dir = std::getenv("VL_BUILD_DIR");
    const std::string path = std::string(dir ? dir : "build/native") + "/vantrel/faceplates/sample-face/sample.face";
    char error[512] = "";
    face = face_load(path.c_str(), error, sizeof error);
    if (face == nullptr) return false;
    const int32_t w = int32_t(std::lround(face->width * 2)), h = int32_t(std::lround(face->height * 2));
    if (!face_layout(face, w, h, &layout)) return false;
    state = face_default_state(&layout);
    for (uint64_t i = 0; i < layout.item_count; i++) {
      const face_layout_item_t& it = layout.items[i];
      if (it.kind == FACE_ITEM_TEXT || !face_item_applies(&it, &state)) continue;
      shapes.push_back(it);
      plain.push_back(it);
      plain.back().texture.kind = FACE_TEXTURE_NONE;
    }
    shape_layout = layout;
    shape_layout.items = shapes.data();
    shape_layout.item_count = shapes.size();
    plain_layout = shape_layout;
    plain_layout.items = plain.data();
    return true;
  }
  ~sample_t() {
    face_drop_layout_data(&layout);
    face_destroy(face);
  }
};

bool draw_own(const sample_t& s, const face_layout_t* layout, uint32_t* pixels) {
  face_fonts_t fonts;
  face_target_t target{pixels, 0, 0, s.layout.width, s.layout.width, s.layout.height, nullptr};
  return face_render_region(&fonts, s.face, layout, &s.state, &target);
}

void draw_cairo(const sample_t& s, uint32_t* pixels) {
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32,
                                          s.layout.width, s.layout.height, s.layout.width * 4);
  cairo_t* cr = cairo_create(surface);
  set_color(cr, s.layout.background | 0xFF000000u);
  cairo_paint(cr);
  for (const face_layout_item_t& it : s.shapes) cairo_item(cr, it);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void BM_face_raster_compare(benchmark::State& state) {
  sample_t s;
  if (!s.load()) {
    state.SkipWithError("the sample face is not built (VL_BUILD_DIR)");
    return;
  }
  const size_t n = size_t(s.layout.width) * size_t(s.layout.height);
  state.SetLabel(std::to_string(s.layout.width) + "x" + std::to_string(s.layout.height) + ", " +
                 std::to_string(s.shapes.size()) + " shapes");
  std::vector<uint32_t> own(n), plain(n), theirs(n);
  double t_own = 0, t_plain = 0, t_cairo = 0;
  for (auto _ : state) {
    auto t = clock_type::now();
    if (!draw_own(s, &s.shape_layout, own.data())) {
      state.SkipWithError("the face could not be drawn");
      return;
    }
    t_own += seconds_since(t);
    t = clock_type::now();
    draw_own(s, &s.plain_layout, plain.data());
    t_plain += seconds_since(t);
    t = clock_type::now();
    draw_cairo(s, theirs.data());
    t_cairo += seconds_since(t);
    benchmark::DoNotOptimize(own.data());
    benchmark::DoNotOptimize(plain.data());
    benchmark::DoNotOptimize(theirs.data());
  }
  const double k = double(state.iterations());
  state.counters["own_ms"] = t_own / k * 1e3;
  state.counters["own_untextured_ms"] = t_plain / k * 1e3;
  state.counters["cairo_ms"] = t_cairo / k * 1e3;
  state.counters["own_ns_per_px"] = t_own / k / double(n) * 1e9;
  state.counters["time_vs_cairo"] = t_own / t_cairo;
  state.counters["untextured_vs_cairo"] = t_plain / t_cairo;
}
BENCHMARK(BM_face_raster_compare)->Unit(benchmark::kMillisecond);

}  // namespace
#endif
