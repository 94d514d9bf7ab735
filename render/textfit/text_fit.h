// Fitting short labels into a box: the largest size that fits, wrapped over
// a few lines at sensible places, shortened with an ellipsis when even the
// smallest size does not fit. The caller measures: the engine knows no font.
#pragma once
#include <cstdint>

#include "render/raster/line_draw.h"

// Metrics of one line of text at one size, in pixels.
struct text_metrics_t {
  double advance = 0;
  double ink_left = 0, ink_right = 0;
  double ascent = 0, descent = 0;
  double line_height = 0;
};

// (user data, UTF-8 text, size) -> true with the metrics, or false.
using text_measure_fn = bool (*)(void* user, const char* text, double size, text_metrics_t* out);

inline constexpr int32_t text_fit_max_lines = 8;
inline constexpr int32_t text_line_capacity = 256;  // 255 bytes and the NUL

struct text_line_t {
  char text[text_line_capacity] = "";
  double pen_x = 0, baseline_y = 0;
  double ink_left_x = 0, ink_top_y = 0, ink_width = 0, ink_height = 0;
  double box_x = 0, line_top = 0, box_width = 0, line_height = 0;
  uint8_t shifted = 0;  // the line belongs to the shifted-function part
};

struct text_fit_t {
  int32_t size = 0;
  int32_t line_count = 0;
  uint8_t truncated = 0;  // an ellipsis was used
  text_line_t lines[text_fit_max_lines];
};

// The measuring function's answer, accepted only when every value is sane.
bool text_measure_strict(text_measure_fn measure, void* user, const char* text, double size, text_metrics_t* out);

// A label copied into out (256 bytes): at most 255 bytes of strict UTF-8,
// TAB made a space, CR and CR LF made LF, no other control characters,
// trailing spaces and line feeds removed.
bool label_normalize(const char* text, char* out);

// Whether a line starting at line_start may end before the byte at pos.
bool line_break_allowed(const char* text, int32_t line_start, int32_t pos);

void trim_trailing_spaces(char* text);

void text_line_place(text_line_t* line, const char* text, const text_metrics_t* metrics, double x, double box_width,
                     double line_top, int32_t align);

// 1 when a shortening of the text followed by "…" fits, 0 when not even
// "…" fits, -1 when measuring fails.
int32_t fit_text_with_ellipsis(const char* text, const raster_box_t* box, double line_top, double size, int32_t align,
                               text_measure_fn measure, void* user, text_line_t* line);

// 1 laid out, 0 does not fit at this size (without ellipsis), -1 measuring failed.
int32_t wrap_text_into_box(const char* text, const raster_box_t* box, double size, int32_t max_lines, int32_t align,
                           text_measure_fn measure, void* user, bool allow_ellipsis, int32_t shifted_length,
                           text_fit_t* result);

bool fit_label_into_box(const char* text, const raster_box_t* box, int32_t max_size, int32_t min_size,
                        int32_t max_lines, int32_t align, text_measure_fn measure, void* user, int32_t shifted_length,
                        text_fit_t* result);

// Moves a shifted-function part ("; f:" or "\nf:" and what follows) to the
// first line, then fit_label_into_box.
bool fit_label_text(const char* text, const raster_box_t* box, int32_t max_size, int32_t min_size, int32_t max_lines,
                    int32_t align, text_measure_fn measure, void* user, text_fit_t* result);

// A one-line tag right-aligned at the largest size that fits, and the label
// beside it on one line at that size.
bool fit_label_with_tag(const char* label, const char* tag, const raster_box_t* box, int32_t max_size,
                        int32_t min_size, text_measure_fn measure, void* user, text_fit_t* result);
