/*
 * Renders program rows as heap text for export or as tab-separated lines, and describes a
 * program's size in a caller's buffer. Both renderers append to a growing buffer without testing
 * each append, then hand it to one closing helper that settles success or failure. The size text
 * reuses the export: for an HP-41 view it parses the exported listing back into bytes to count
 * them.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/util/strbuf.h"
#include "programs/hp41/hp41_listing.h"
#include "programs/keycode/program_view.h"

namespace {

// The text of a finished buffer: an empty string for nothing, null on failure.
char* finish(strbuf_t* buf) {
  if (!buf->ok) {
    free(buf->data);
    return nullptr;
  }
  // Nothing was appended, so an allocated empty string keeps null free to mean failure.
  if (!buf->data) return (char*)calloc(1, 1);
  return buf->data;
}

const char* text_or_empty(const char* s) { return s ? s : ""; }

}  // namespace

char* program_view_export(const program_view_t* view, bool without_header) {
  const program_rows_t* list = view && view->current ? &view->current->rows : nullptr;
  if (!list || list->display_only || list->count <= 0 || !list->rows) return nullptr;
  const program_row_t* rows = list->rows;
  int count = list->count;
  strbuf_t buf{nullptr, 0, 0, 1};
  // Trailing "35 01" rows go before the header is written, so its count matches the lines below:
  // ten rows ending in two of them give "PROG 8". Such rows between other steps stay.
  if (view->kind == PROGRAM_KIND_HP65) {
    while (count > 0 && strcmp(text_or_empty(rows[count - 1].keycodes), "35 01") == 0) count--;
    if (!without_header) strbuf_appendf(&buf, "PROG %d\n", count);
    for (int i = 0; i < count; i++) strbuf_appendf(&buf, "%s\n", text_or_empty(rows[i].keycodes));
  } else if (view->kind == PROGRAM_KIND_HP41) {
    // This form has no header, so without_header changes nothing here.
    for (int i = 0; i < count; i++) strbuf_appendf(&buf, "%02d %s\n", i + 1, text_or_empty(rows[i].mnemonic));
  } else if (view->kind == PROGRAM_KIND_HP95C) {
    if (!without_header) strbuf_appendf(&buf, "model: %s\n", view->model);
    for (int i = 0; i < count; i++)
      strbuf_appendf(&buf, "%c-%03d  %s\n", (char)('A' + view->letter_index), i + 1, text_or_empty(rows[i].keycodes));
  } else {
    if (!without_header) strbuf_appendf(&buf, "model: %s\n", view->model);
    for (int i = 0; i < count; i++)
      strbuf_appendf(&buf, "%02d  %s  %s\n", i + 1, text_or_empty(rows[i].mnemonic), text_or_empty(rows[i].keycodes));
  }
  return finish(&buf);
}

char* program_view_tsv(const program_rows_t* rows) {
  strbuf_t buf{nullptr, 0, 0, 1};
  for (int i = 0; rows && rows->rows && i < rows->count; i++) {
    const char* codes = text_or_empty(rows->rows[i].keycodes);
    size_t len = strlen(codes);
    // The mark moves to a fourth column: "42 21 11 u" gives "42 21 11", the mnemonic, then "u".
    bool user = len >= 2 && strcmp(codes + len - 2, " u") == 0;
    strbuf_appendf(&buf, "%d\t%.*s\t%s%s\n", i + 1, (int)(user ? len - 2 : len), codes,
                  text_or_empty(rows->rows[i].mnemonic), user ? "\tu" : "");
  }
  return finish(&buf);
}

void program_view_size_text(const program_view_t* view, char out[64]) {
  if (!out) return;
  out[0] = 0;
  if (!view) return;
  int count = view->current ? view->current->rows.count : 0;
  int n = snprintf(out, 64, "%d %s", count, count == 1 ? "step" : "steps");
  if (n < 0 || n >= 64 || view->kind != PROGRAM_KIND_HP41) return;
  char* text = program_view_export(view, false);
  if (!text) return;
  uint8_t* bytes = (uint8_t*)malloc(8192);
  char message[256];
  // A failed allocation counts as size 0, which leaves the step count standing alone.
  size_t size = bytes ? hp41_read_listing(text, bytes, 8192, message, sizeof message) : 0;
  free(bytes);
  free(text);
  if (size > 0) snprintf(out + n, 64 - (size_t)n, ", %zu %s", size, size == 1 ? "byte" : "bytes");
}
