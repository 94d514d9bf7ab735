// Exporting the paper as PBM, PNG and text.
#include "peripherals/printer/paper_export.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/util/save_temp.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_lines.h"
#include "peripherals/printer/printer_kind.h"
#include "peripherals/printer/printer_view.h"
#include "image/deflate/byte_buffer.h"
#include "image/png/png_encode.h"
#include "image/png/png_state.h"

namespace {

// 168 dots pack into 21 whole bytes, so a PNG row has no padding bits.
enum { TOP_ROWS = 10, LINE_ROWS = 10, LINE_TEXT_MAX = 160, ROW_BYTES = (PAPER_COLUMNS + 7) / 8 };

// A null line or a negative bit gives a blank row, which serves both the top margin and the gap
// above each line.
void append_pbm_row(std::string* out, const uint8_t* line, int bit) {
  for (int j = 0; j < PAPER_COLUMNS; j++) {
    out->push_back(line && bit >= 0 && (line[j] >> bit & 1) ? '1' : '0');
    out->push_back(' ');
  }
  out->push_back('\n');
}

}  // namespace

bool paper_export_pbm(const paper_t* paper, const char* path) {
  if (!paper || !paper->rows || paper->row_count <= 0 || !path || !*path) return false;
  const int32_t lines = paper_lines(paper);
  std::string out = "P1\n" + std::to_string(PAPER_COLUMNS) + " " + std::to_string(LINE_ROWS * lines + TOP_ROWS) + "\n";
  // A row takes two characters per dot and a newline, 337 in all, so the appends below need no
  // further allocation.
  out.reserve(out.size() + size_t(LINE_ROWS * lines + TOP_ROWS) * (2 * PAPER_COLUMNS + 1));
  for (int r = 0; r < TOP_ROWS; r++) append_pbm_row(&out, nullptr, -1);
  for (int32_t i = 0; i < lines; i++)
    for (int r = -2; r < 8; r++) append_pbm_row(&out, paper_row(paper, i), r);
  return save_file_atomic(path, out.data(), out.size());
}

bool paper_png_encode(const paper_t* paper, bool blue, uint8_t** out, size_t* size) {
  if (!out || !size) return false;
  *out = nullptr;
  *size = 0;
  if (!paper || !paper->rows || paper->row_count <= 0) return false;
  const int32_t lines = paper_lines(paper);
  const uint32_t height = uint32_t(lines + 1) * LINE_ROWS;
  // The picture starts white, with all bits set, and printed dots clear theirs. Bit 0 is black in
  // grey and entry 0 in the palette, so both kinds of PNG share these pixels.
  std::string rows(size_t(height) * ROW_BYTES, '\xff');
  for (int32_t i = 0; i < lines; i++) {
    const uint8_t* line = paper_row(paper, i);
    for (int k = 0; k < 8; k++) {
      // Dot row 0 of the first line lands in picture row 12, and that of the second in row 22.
      uint8_t* row = (uint8_t*)&rows[size_t(TOP_ROWS + LINE_ROWS * i + 2 + k) * ROW_BYTES];
      // The leftmost dot is the highest bit: column 10 clears 0x20 in byte 1.
      for (int j = 0; j < PAPER_COLUMNS; j++)
        if (line[j] >> k & 1) row[j / 8] &= uint8_t(~(0x80u >> (j % 8)));
    }
  }
  const uint8_t* pixels = (const uint8_t*)rows.data();
  unsigned error;
  if (!blue) {
    error = png_encode_memory(out, size, pixels, PAPER_COLUMNS, height, 0, 1);
  } else {
    png_state_t state;
    png_state_init(&state);
    // With automatic choice off, the file keeps the 1-bit palette format set below. The raw and
    // the file side get the same format and palette, so the indices pass through unconverted.
    state.encoder.auto_color = 0;
    state.raw.color_type = 3;
    state.raw.bit_depth = 1;
    state.info.color.color_type = 3;
    state.info.color.bit_depth = 1;
    // The order of the entries matters: navy must be index 0 and white index 1 to fit the cleared
    // and set bits. The chain stops at the first failure, and the encoder is then skipped.
    error = png_palette_add(&state.raw, 0, 0, 128, 255) || png_palette_add(&state.raw, 255, 255, 255, 255) ||
            png_palette_add(&state.info.color, 0, 0, 128, 255) ||
            png_palette_add(&state.info.color, 255, 255, 255, 255);
    if (!error) error = png_encode(out, size, pixels, PAPER_COLUMNS, height, &state);
    png_state_cleanup(&state);
  }
  // Partial output is released and both results are reset, so a caller gets no bytes after a
  // failure.
  if (error) {
    png_free(*out);
    *out = nullptr;
    *size = 0;
    return false;
  }
  return true;
}

bool paper_export_png(const paper_t* paper, const char* path, bool blue) {
  if (!path || !*path) return false;
  uint8_t* bytes = nullptr;
  size_t size = 0;
  bool ok = paper_png_encode(paper, blue, &bytes, &size) && save_file_atomic(path, bytes, size);
  png_free(bytes);
  return ok;
}

char* paper_text(const printer_view_t* view, const char* line_end, size_t* length) {
  if (length) *length = 0;
  if (!line_end || !view || !view->paper || printer_kind(view) == PRINTER_KIND_NONE) return nullptr;
  const int32_t lines = paper_lines(view->paper);
  if (lines <= 0) return nullptr;
  const size_t end_length = strlen(line_end);
  // Room for the longest text and ending of each line plus the final zero: two lines ended by
  // "\r\n" get 2 x 162 + 1 = 325 bytes. This also leaves the 161 bytes offered to the last line.
  const size_t capacity = size_t(lines) * (end_length + LINE_TEXT_MAX) + 1;
  char* text = (char*)malloc(capacity);
  if (!text) return nullptr;
  size_t at = 0;
  for (int32_t i = 0; i < lines; i++) {
    const int n = paper_line_text(view, i, text + at, LINE_TEXT_MAX + 1);
    // One unreadable line gives up the whole text, so no caller gets a version with gaps.
    if (n < 0) {
      free(text);
      return nullptr;
    }
    at += size_t(n);
    memcpy(text + at, line_end, end_length);
    at += end_length;
  }
  text[at] = 0;
  if (length) *length = at;
  return text;
}

const char* paper_text_failure(const paper_t* paper) {
  // The choice looks at the paper alone: once it holds lines, a missing printer and an unreadable
  // line give the same message.
  return paper && paper->rows && paper->row_count > 0 ? "This paper cannot be read as text."
                                                      : "There is no printed paper.";
}
