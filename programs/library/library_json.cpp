/*
 * Writes the library catalogue as JSON by appending to one growing buffer. library_json_text walks
 * the books and, within each, the whole program list, and json_program adds each included program
 * with its fit. Text values pass through json_string for escaping. The appends are not checked one
 * by one; the buffer's ok flag is tested once at the end.
 */
#include "programs/library/library_json.h"

#include <cstdlib>
#include <cstring>

#include "core/util/strbuf.h"

namespace {

// A null text is written as an empty JSON string, so members are present even without a value.
void json_string(strbuf_t* out, const char* text) {
  strbuf_append(out, "\"", 1);
  for (const unsigned char* p = (const unsigned char*)(text ? text : ""); *p; p++) {
    if (*p == '"' || *p == '\\') {
      char escaped[2] = {'\\', (char)*p};
      strbuf_append(out, escaped, 2);
    } else if (*p < 0x20) {
      strbuf_appendf(out, "\\u%04x", *p);
    } else {
      strbuf_append(out, p, 1);
    }
  }
  strbuf_append(out, "\"", 1);
}

void json_member(strbuf_t* out, const char* key, const char* value, bool first = false) {
  if (!first) strbuf_append(out, ",", 1);
  json_string(out, key);
  strbuf_append(out, ":", 1);
  json_string(out, value);
}

// Starts with a comma, so it cannot write an object's first member; json_program writes "index" by
// hand for that reason.
void json_number(strbuf_t* out, const char* key, long long value) {
  strbuf_append(out, ",", 1);
  json_string(out, key);
  strbuf_appendf(out, ":%lld", value);
}

bool included(const program_library_t* library, int n, const library_calculator_t* calc, bool all_models) {
  return all_models || library_program_suits(library, n, calc);
}

void json_program(strbuf_t* out, const program_library_t* library, int n, const library_calculator_t* calc) {
  const library_program_t* p = program_library_program(library, n);
  char title[256];
  if (!program_title_text(p, title, sizeof title)) strcpy(title, p->title);
  library_fit_t fit;
  // The return value is not needed: without figures the cleared fit gives "room":-1, "lacking":0
  // and empty texts.
  library_program_fit(library, n, calc, &fit);
  strbuf_append(out, "{", 1);
  json_string(out, "index");
  strbuf_appendf(out, ":%u", (unsigned)n);
  json_member(out, "title", title);
  json_member(out, "model", p->model);
  json_member(out, "page", p->page);
  json_member(out, "remark", p->as_printed ? "As printed by HP" : "");
  json_member(out, "note", p->note.c_str());
  json_member(out, "format", p->format);
  json_member(out, "size", p->size);
  json_member(out, "modules", p->modules);
  json_member(out, "name", p->name);
  json_number(out, "steps", (unsigned)p->steps);
  json_number(out, "bytes", (unsigned)p->bytes);
  json_number(out, "room", fit.have);
  json_number(out, "lacking", fit.shortfall);
  json_member(out, "row", fit.short_text);
  json_member(out, "capacity", fit.long_text);
  strbuf_append(out, "}", 1);
}

}  // namespace

char* library_json_text(const program_library_t* library, const library_calculator_t* calc, bool all_models) {
  strbuf_t out{nullptr, 0, 0, 1};
  strbuf_append(&out, "{", 1);
  json_member(&out, "model", calc && calc->model ? calc->model : "", true);
  strbuf_append(&out, ",", 1);
  json_string(&out, "books");
  strbuf_append(&out, ":[", 2);
  bool first_book = true;
  for (int b = 0; b < program_library_book_count(library); b++) {
    bool first_program = true;
    for (int n = 0; n < program_library_program_count(library); n++) {
      // Programs are matched by their book number, so the library need not keep a book's programs
      // together. "index" remains the position in the whole library.
      if (program_library_program(library, n)->book != b || !included(library, n, calc, all_models)) continue;
      // The book's object is opened only at its first included program, so a book without one
      // leaves neither an empty entry nor a stray comma.
      if (first_program) {
        const library_book_t* book = program_library_book(library, b);
        if (!first_book) strbuf_append(&out, ",", 1);
        first_book = false;
        strbuf_append(&out, "{", 1);
        json_member(&out, "id", book->id, true);
        json_member(&out, "title", book->title);
        json_member(&out, "part", book->part);
        json_member(&out, "edition", book->edition);
        json_member(&out, "credit", book->credit);
        json_member(&out, "source", book->source);
        strbuf_append(&out, ",", 1);
        json_string(&out, "programs");
        strbuf_append(&out, ":[", 2);
      } else {
        strbuf_append(&out, ",", 1);
      }
      first_program = false;
      json_program(&out, library, n, calc);
    }
    // first_program still true means no book object was opened, so there is nothing to close.
    if (!first_program) strbuf_append(&out, "]}", 2);
  }
  strbuf_append(&out, "]}", 2);
  // A failed build frees the partial text here; on success the buffer passes to the caller.
  if (!out.ok || !out.data) {
    free(out.data);
    return nullptr;
  }
  return out.data;
}
