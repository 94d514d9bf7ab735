/*
 * Both searches go from large to small and leave measuring to a callback, so they depend on no
 * font.
 */
#include "peripherals/cards/card_text_fit.h"

#include <algorithm>

int32_t card_font_fit(int32_t box_height, int32_t start_height, const char* text, int32_t box_width,
                      card_font_measure_fn measure, void* user) {
  if (!text || !measure) return 0;
  for (int32_t h = start_height; h >= 1; h--) {
    int32_t line = 0, width = 0;
    // A height that cannot be measured is skipped; smaller ones are still tried.
    if (!measure(user, h, text, &line, &width)) continue;
    if (line <= box_height && width <= box_width) return h;
  }
  return 0;
}

bool card_label_layout(const int32_t box[4], int32_t max_size, const char* label, text_measure_fn measure,
                       void* user, text_fit_t* out) {
  if (!box || !label || !measure || !out) return false;
  *out = text_fit_t{};
  // x 10 and width 50 become x 11 and width 48. The overflow check below uses the full box
  // instead.
  const raster_box_t inner{double(box[0]) + 1, double(box[1]) + 1, double(box[2]) - 2, double(box[3]) - 2};
  if (!rect_valid(&inner)) return false;
  const int32_t size = std::clamp(max_size, int32_t(CARD_LABEL_SIZE_MIN), int32_t(CARD_LABEL_SIZE_MAX));
  if (!fit_label_text(label, &inner, size, CARD_LABEL_SIZE_MIN, CARD_LABEL_LINES, 1, measure, user, out)) return false;
  const double top = box[1], bottom = double(box[1]) + box[3];
  for (int32_t i = 0; i < out->line_count; i++) {
    const text_line_t& line = out->lines[i];
    if (line.line_top < top || line.line_top + line.line_height > bottom) {
      // Cutting the count here also drops later lines; the result is still true, even with no line
      // left.
      out->line_count = i;
      break;
    }
  }
  return true;
}
