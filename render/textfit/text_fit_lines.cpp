// The pieces of the fitting engine: measuring, normalising, line breaks and
// placing one line.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/textfit/text_fit.h"

// The answer is gathered in a local and copied to out only after the last check, so a failed call
// leaves out as it was.
bool text_measure_strict(text_measure_fn measure, void* user, const char* text, double size, text_metrics_t* out) {
  text_metrics_t m;
  if (measure == nullptr || !measure(user, text, size, &m)) return false;
  const double values[] = {m.advance, m.ink_left, m.ink_right, m.ascent, m.descent, m.line_height};
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  if (m.advance < 0 || m.advance >= 10000000 || m.ink_left > m.ink_right) return false;
  if (std::fabs(m.ink_left) >= 10000000 || std::fabs(m.ink_right) >= 10000000) return false;
  if (m.ascent < 0 || m.descent < 0 || !(m.line_height > 0)) return false;
  if (std::max(m.line_height, m.ascent + m.descent) >= 1000000) return false;
  *out = m;
  return true;
}

bool label_normalize(const char* text, char* out) {
  // Each branch below writes no more bytes than it reads, so 255 input bytes and the final NUL fit
  // the 256 bytes of out.
  const size_t n = std::strlen(text);
  if (n > 255) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  size_t o = 0;
  for (size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      if (b == '\t') out[o++] = ' ';
      else if (b == '\r') {
        out[o++] = '\n';
        // At the last byte this reads the terminating NUL, so a lone CR at the end needs no bounds
        // check.
        if (p[i + 1] == '\n') ++i;
      } else if (b < 32 && b != '\n') return false;
      else out[o++] = char(b);
      ++i;
      continue;
    }
    // more is the number of continuation bytes and least the smallest code point that needs this
    // length. C0 80 decodes to 0, which is below 0x80, so the overlong form is refused further
    // down.
    int more = 0;
    uint32_t cp = 0, least = 0;
    if ((b & 0xE0) == 0xC0) more = 1, cp = b & 0x1F, least = 0x80;
    else if ((b & 0xF0) == 0xE0) more = 2, cp = b & 0x0F, least = 0x800;
    else if ((b & 0xF8) == 0xF0) more = 3, cp = b & 0x07, least = 0x10000;
    else return false;
    if (n - i < size_t(more) + 1) return false;
    for (int k = 1; k <= more; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = cp << 6 | (p[i + k] & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    std::memcpy(out + o, p + i, size_t(more) + 1);
    o += size_t(more) + 1;
    i += size_t(more) + 1;
  }
  while (o > 0 && (out[o - 1] == ' ' || out[o - 1] == '\n')) --o;
  out[o] = 0;
  return true;
}

bool line_break_allowed(const char* text, int32_t line_start, int32_t pos) {
  if (pos <= line_start) return false;
  const char here = text[pos], before = text[pos - 1];
  if (here == 0 || here == '\n') return true;
  // Only the first space of a run is a break, and none is allowed right after a colon, which keeps
  // "f: x" together.
  if (here == ' ' && before != ' ' && before != ':') return true;
  // strchr also finds the terminator, hence the test for 0. "a-b" may break after the hyphen, but
  // a "-5" at the line start or after a space keeps its sign.
  if (std::strchr(",-/;", before) != nullptr && before != 0 && pos - 1 > line_start && text[pos - 2] != ' ') return true;
  return false;
}

void trim_trailing_spaces(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
}

void text_line_place(text_line_t* line, const char* text, const text_metrics_t* m, double x, double box_width,
                     double line_top, int32_t align) {
  const size_t n = std::min(std::strlen(text), size_t(text_line_capacity - 1));
  std::memcpy(line->text, text, n);
  line->text[n] = 0;
  // Ink left of the pen counts as width. With ink_left -2, advance 50 and ink_right 51 the line
  // needs 53; centred in a box of 73 it has 10 to spare on each side, so the pen goes to x + 12.
  const double left = std::min(m->ink_left, 0.0);
  const double needed = std::max(m->advance, m->ink_right) - left;
  double slack = box_width - needed;
  slack = align == 1 ? slack / 2 : align == 2 ? slack : 0;
  line->pen_x = x - left + slack;
  line->ink_left_x = line->pen_x + m->ink_left;
  line->ink_width = m->ink_right - m->ink_left;
  line->ink_height = m->ascent + m->descent;
  line->line_height = std::max(m->line_height, m->ascent + m->descent);
  // Spare height is split evenly above and below the ink: ascent 10, descent 4 and line height 20
  // put the baseline 3 + 10 = 13 below line_top.
  line->baseline_y = line_top + (line->line_height - m->ascent - m->descent) / 2 + m->ascent;
  line->ink_top_y = line->baseline_y - m->ascent;
  line->box_x = x;
  line->line_top = line_top;
  line->box_width = box_width;
}
