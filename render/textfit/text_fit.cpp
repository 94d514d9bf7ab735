// Wrapping, ellipsis and the size search of the fitting engine.
#include "render/textfit/text_fit.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "render/text/utf8.h"

namespace {

constexpr const char* text_ellipsis = "\xE2\x80\xA6";  // U+2026

double metrics_needed(const text_metrics_t& m) {
  return std::max(m.advance, m.ink_right) - std::min(m.ink_left, 0.0);
}

double metrics_height(const text_metrics_t& m) { return std::max(m.line_height, m.ascent + m.descent); }

// The height left runs from line_top to the bottom of the box: y 10, h 40 and line_top 30 leave
// 20.
bool metrics_fit(const text_metrics_t& m, const raster_box_t* box, double line_top) {
  return box->w >= metrics_needed(m) && box->y + box->h - line_top >= metrics_height(m);
}

// Measures a line candidate (an empty one as a single space): 1 fits, 0 does
// not, -1 measuring failed.
int32_t text_try(const std::string& text, const raster_box_t* box, double line_top, double size,
                 text_measure_fn measure, void* user, text_metrics_t* m) {
  // A space stands in for an empty line so that the line still gets a height.
  if (!text_measure_strict(measure, user, text.empty() ? " " : text.c_str(), size, m)) return -1;
  return metrics_fit(*m, box, line_top) ? 1 : 0;
}

void text_trim(std::string* s) {
  while (!s->empty() && s->back() == ' ') s->pop_back();
}

// The last UTF-8 character removed.
void text_drop_last(std::string* s) {
  // Steps back over the continuation bytes, then cuts the lead byte too: "A…" is 4 bytes, n goes
  // from 4 to 2, and 1 byte stays.
  size_t n = s->size();
  while (n > 0 && (static_cast<unsigned char>((*s)[n - 1]) & 0xC0) == 0x80) --n;
  s->resize(n > 0 ? n - 1 : 0);
}

bool ends_with_ellipsis(const char* text) {
  const size_t n = std::strlen(text);
  return n >= 3 && std::strcmp(text + n - 3, text_ellipsis) == 0;
}

// What the wrapping helpers share during one call. top is where the next line starts and moves
// down with each line added; box, user and result belong to the caller.
struct wrap_state_t {
  const raster_box_t* box;
  double size;
  int32_t align;
  text_measure_fn measure;
  void* user;
  text_fit_t* result;
  double top;
};

// Does not check for space, so callers must have a free slot in result->lines. The metrics must be
// those of this same text, since they place the line and move top.
void wrap_add(wrap_state_t* w, const std::string& text, const text_metrics_t& m, bool shifted) {
  text_line_t* line = &w->result->lines[w->result->line_count++];
  *line = text_line_t{};
  text_line_place(line, text.c_str(), &m, w->box->x, w->box->w, w->top, w->align);
  line->shifted = shifted ? 1 : 0;
  w->top += metrics_height(m);
}

// Shortens the last line until it fits with "…": back to the last allowed
// break each time, then character by character.
int32_t wrap_shorten_last(wrap_state_t* w) {
  text_line_t* line = &w->result->lines[w->result->line_count - 1];
  if (ends_with_ellipsis(line->text)) return 1;
  std::string text = line->text;
  // Kept aside because placing the shortened text rewrites the line.
  const uint8_t shifted = line->shifted;
  const double top = line->line_top;
  for (;;) {
    text_metrics_t m;
    const std::string with = text + text_ellipsis;
    // The line buffer also holds the closing NUL, hence the strict comparison. A text too long for
    // it is not measured but shortened further.
    if (with.size() < text_line_capacity) {
      const int32_t r = text_try(with, w->box, top, w->size, w->measure, w->user, &m);
      if (r < 0) return -1;
      if (r == 1) {
        text_line_place(line, with.c_str(), &m, w->box->x, w->box->w, top, w->align);
        line->shifted = shifted;
        return 1;
      }
    }
    int32_t cut = -1;
    // Starting below the current size makes every cut strictly shorter, so the outer loop must
    // end.
    for (int32_t b = int32_t(text.size()) - 1; b > 0; --b) {
      if (line_break_allowed(text.c_str(), 0, b)) {
        cut = b;
        break;
      }
    }
    // No break is left, so the remaining word loses characters one at a time. A result of 0 means
    // that not even the ellipsis alone fits.
    if (cut < 0) {
      const int32_t r = fit_text_with_ellipsis(text.c_str(), w->box, top, w->size, w->align, w->measure, w->user, line);
      line->shifted = shifted;
      return r;
    }
    text.resize(size_t(cut));
    text_trim(&text);
  }
}

}  // namespace

// Drops one character at a time until the text plus "…" fits. Trimming after each drop avoids a
// space before the ellipsis: "foo bar" goes through "foo ba…" and "foo b…" to "foo…". Returns 1
// when placed, 0 when even the bare ellipsis does not fit and -1 when measuring fails; line is
// written only on 1.
int32_t fit_text_with_ellipsis(const char* text, const raster_box_t* box, double line_top, double size, int32_t align,
                               text_measure_fn measure, void* user, text_line_t* line) {
  std::string t = text;
  for (;;) {
    const std::string with = t + text_ellipsis;
    if (with.size() < text_line_capacity) {
      text_metrics_t m;
      const int32_t r = text_try(with, box, line_top, size, measure, user, &m);
      if (r < 0) return -1;
      if (r == 1) {
        text_line_place(line, with.c_str(), &m, box->x, box->w, line_top, align);
        return 1;
      }
    }
    if (t.empty()) return 0;
    text_drop_last(&t);
    text_trim(&t);
  }
}

// Fills lines greedily from the top of the box, each with the longest run that ends at an allowed
// break and fits. Returns 1 on success, 0 when the text does not fit and -1 when measuring fails.
// Without allow_ellipsis any leftover text gives 0, which lets the caller try another size. Lines
// starting before byte shifted_length are marked shifted. max_lines must not exceed the slots in
// result->lines.
int32_t wrap_text_into_box(const char* text, const raster_box_t* box, double size, int32_t max_lines, int32_t align,
                           text_measure_fn measure, void* user, bool allow_ellipsis, int32_t shifted_length,
                           text_fit_t* result) {
  *result = text_fit_t{};
  result->size = int32_t(size);
  wrap_state_t w{box, size, align, measure, user, result, box->y};
  const int32_t n = int32_t(std::strlen(text));
  int32_t pos = 0;
  while (pos < n && result->line_count < max_lines) {
    while (text[pos] == ' ') ++pos;
    if (pos >= n) break;
    text_metrics_t m;
    // The newline that ends a placed line is consumed at the bottom of the loop, so one met here
    // stands for an empty line.
    if (text[pos] == '\n') {
      const int32_t r = text_try("", box, w.top, size, measure, user, &m);
      if (r < 0) return -1;
      if (r == 0) break;
      wrap_add(&w, "", m, pos < shifted_length);
      ++pos;
      continue;
    }
    const int32_t start = pos;
    // best is the last break that fits; first_break is the first one met, fitting or not, and
    // bounds the piece to shorten when nothing fits.
    int32_t best = -1, first_break = -1;
    text_metrics_t best_m;
    std::string best_text;
    for (int32_t q = start; q < n && text[q] != '\n';) {
      q = int32_t(utf8_skip(text, size_t(q)));
      if (q > n) q = n;
      if (!line_break_allowed(text, start, q)) continue;
      if (first_break < 0) first_break = q;
      std::string candidate(text + start, size_t(q - start));
      text_trim(&candidate);
      const int32_t r = text_try(candidate, box, w.top, size, measure, user, &m);
      if (r < 0) return -1;
      // Later breaks only make the candidate longer, so the search ends here.
      if (r == 0) break;
      best = q;
      best_m = m;
      best_text = candidate;
    }
    if (best < 0) {
      // Not even the shortest piece fits. Without an ellipsis this size is given up; with one, the
      // piece is cut down to a line of its own and wrapping goes on after it.
      if (!allow_ellipsis) return 0;
      const int32_t to = first_break < 0 ? n : first_break;
      std::string piece(text + start, size_t(to - start));
      text_line_t* line = &result->lines[result->line_count];
      *line = text_line_t{};
      const int32_t r = fit_text_with_ellipsis(piece.c_str(), box, w.top, size, align, measure, user, line);
      if (r < 0) return -1;
      if (r == 0) break;
      line->shifted = start < shifted_length ? 1 : 0;
      // Counted only once the line is placed, so a failed attempt leaves its slot out of the
      // result.
      result->line_count++;
      result->truncated = 1;
      w.top += line->line_height;
      pos = to;
    } else {
      wrap_add(&w, best_text, best_m, start < shifted_length);
      pos = best;
    }
    if (text[pos] == '\n') ++pos;
  }
  bool left_over = false;
  // Trailing spaces and newlines do not count as lost text.
  for (int32_t i = pos; i < n; ++i) left_over |= text[i] != ' ' && text[i] != '\n';
  if (!left_over) return 1;
  if (!allow_ellipsis) return 0;
  result->truncated = 1;
  if (result->line_count > 0) return wrap_shorten_last(&w);
  // No line could be placed at all, so the ellipsis alone is tried at the top of the box.
  text_metrics_t m;
  const int32_t r = text_try(text_ellipsis, box, box->y, size, measure, user, &m);
  if (r <= 0) return r;
  wrap_add(&w, text_ellipsis, m, false);
  return 1;
}

// Prefers smaller text to cut text: with sizes 14 to 10 it tries 14, 13, 12, 11 and 10 for the
// whole label, and only then 10 again with an ellipsis. A measuring failure ends the search at
// once, since -1 is not a matter of size.
bool fit_label_into_box(const char* text, const raster_box_t* box, int32_t max_size, int32_t min_size,
                        int32_t max_lines, int32_t align, text_measure_fn measure, void* user, int32_t shifted_length,
                        text_fit_t* result) {
  if (box == nullptr || !rect_valid(box) || min_size <= 0 || max_size < min_size || max_size > 128) return false;
  if (max_lines < 1 || max_lines > text_fit_max_lines || align < 0 || align > 2) return false;
  if (measure == nullptr || result == nullptr || text == nullptr) return false;
  char label[text_line_capacity];
  if (!label_normalize(text, label)) return false;
  for (int32_t size = max_size; size >= min_size; --size) {
    const int32_t r = wrap_text_into_box(label, box, size, max_lines, align, measure, user, false, shifted_length, result);
    if (r < 0) return false;
    if (r == 1) return true;
  }
  return wrap_text_into_box(label, box, min_size, max_lines, align, measure, user, true, shifted_length, result) == 1;
}

// Moves what follows the marker to the front, on a line of its own: "Speed; f: 2x" becomes
// "2x\nSpeed" with a shifted length of 2, so the line starting in those 2 bytes is marked shifted.
bool fit_label_text(const char* text, const raster_box_t* box, int32_t max_size, int32_t min_size, int32_t max_lines,
                    int32_t align, text_measure_fn measure, void* user, text_fit_t* result) {
  if (text == nullptr) return false;
  const char* a = std::strstr(text, "; f:");
  const char* b = std::strstr(text, "\nf:");
  // The earlier marker wins when both occur. They differ in length, hence the 4 or 3 skipped
  // below.
  const char* mark = a == nullptr ? b : b == nullptr ? a : std::min(a, b);
  if (mark == nullptr) {
    return fit_label_into_box(text, box, max_size, min_size, max_lines, align, measure, user, 0, result);
  }
  const char* shifted = mark + (mark == a ? 4 : 3);
  while (*shifted == ' ') ++shifted;
  const size_t label_length = size_t(mark - text), shifted_length = std::strlen(shifted);
  if (label_length + shifted_length + 2 > 255) return false;
  // With nothing after the marker, only the label before it is fitted, without a leading newline.
  std::string joined = shifted_length > 0 ? std::string(shifted) + "\n" : std::string();
  joined.append(text, label_length);
  return fit_label_into_box(joined.c_str(), box, max_size, min_size, max_lines, align, measure, user,
                            int32_t(shifted_length), result);
}

// The tag decides the size: the largest at which it fits whole is taken, and the label gets one
// line in the width left over, shortened if necessary. The tag is never shortened, so the call
// fails when it does not fit even at min_size.
bool fit_label_with_tag(const char* label, const char* tag, const raster_box_t* box, int32_t max_size,
                        int32_t min_size, text_measure_fn measure, void* user, text_fit_t* result) {
  if (box == nullptr || !rect_valid(box) || min_size <= 0 || max_size < min_size || max_size > 128) return false;
  if (measure == nullptr || result == nullptr || tag == nullptr || tag[0] == 0 || std::strchr(tag, '\n') != nullptr) {
    return false;
  }
  for (int32_t size = max_size; size >= min_size; --size) {
    text_metrics_t m;
    if (!text_measure_strict(measure, user, tag, size, &m)) return false;
    if (metrics_needed(m) > box->w || metrics_height(m) > box->h) continue;
    *result = text_fit_t{};
    result->size = size;
    const double tag_width = metrics_needed(m);
    // Leaves a gap of 3 between label and tag: a box 100 wide with a tag of 30 gives the label 67.
    const raster_box_t room{box->x, box->y, box->w - tag_width - 3, box->h};
    if (room.w > 0 && label != nullptr && label[0] != 0) {
      text_fit_t part;
      if (wrap_text_into_box(label, &room, size, 1, 0, measure, user, true, 0, &part) < 0) return false;
      // When no label line could be placed, the tag is still shown alone.
      if (part.line_count == 1) {
        text_line_t line = part.lines[0];
        // The label was placed at the top of the box, so all its vertical positions move by the
        // same amount: a 16-high line in a 40-high box moves down 12.
        const double down = (box->h - line.line_height) / 2;
        line.line_top += down;
        line.baseline_y += down;
        line.ink_top_y += down;
        result->lines[result->line_count++] = line;
        result->truncated = part.truncated;
      }
    }
    // The tag comes after the label in the list, or is the only line.
    text_line_t* line = &result->lines[result->line_count++];
    text_line_place(line, tag, &m, box->x, box->w, box->y + (box->h - metrics_height(m)) / 2, 2);
    return true;
  }
  return false;
}
