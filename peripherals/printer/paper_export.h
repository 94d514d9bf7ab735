// The paper's exports: a plain PBM picture, a PNG picture and the text of
// its lines. The pictures have 168 columns and (lines + 1) x 10 rows: 10
// blank rows on top, then per line two blank rows and its dot rows 0 to 7.
#pragma once
#include <cstddef>
#include <cstdint>

struct paper_t;
struct printer_view_t;

// Writes the paper as a plain (ASCII) PBM file; false without lines or when
// the file cannot be written (the old file then stays as it was).
bool paper_export_pbm(const paper_t* paper, const char* path);
// The PNG bytes of the paper, 1-bit grey, or with `blue` 1-bit palette
// indices of navy ink on white; the caller frees *out with png_free. False
// without lines or when encoding fails.
bool paper_png_encode(const paper_t* paper, bool blue, uint8_t** out, size_t* size);
bool paper_export_png(const paper_t* paper, const char* path, bool blue);
// The paper's lines as UTF-8 text, each ended by `line_end`, without
// trailing blanks; owned by the caller (free()). None without a printer,
// lines or a line end, or when a line cannot be made into text.
char* paper_text(const printer_view_t* view, const char* line_end, size_t* length);
// What the user is told when the paper gives no text.
const char* paper_text_failure(const paper_t* paper);
