// What the catalogue holds and which programs suit which model.
#include "programs/library/program_library.h"

#include <cstdio>
#include <cstring>

#include "programs/keycode/keycode_desc.h"
#include "programs/keycode/listing_models.h"

// A null library counts as an empty catalogue, so callers need no check of their own.
int program_library_book_count(const program_library_t* library) { return library ? (int)library->books.size() : 0; }

const library_book_t* program_library_book(const program_library_t* library, int n) {
  if (!library || n < 0 || n >= (int)library->books.size()) return nullptr;
  return &library->books[(size_t)n];
}

int program_library_program_count(const program_library_t* library) {
  return library ? (int)library->programs.size() : 0;
}

const library_program_t* program_library_program(const program_library_t* library, int n) {
  if (!library || n < 0 || n >= (int)library->programs.size()) return nullptr;
  // Points into the library's own vector, so the entry is usable only while the library lives and
  // its list is unchanged.
  return &library->programs[(size_t)n];
}

int program_title_text(const library_program_t* program, char* out, size_t size) {
  if (!program || !out || size == 0) return 0;
  int n = program->rev[0] ? snprintf(out, size, "%s (Rev. %s)", program->title, program->rev)
                          : snprintf(out, size, "%s", program->title);
  // A title that does not fit is dropped, not cut. "Loan (Rev. B)" has 13 characters and needs a
  // size of at least 14 for the terminator.
  if (n < 0 || (size_t)n >= size) {
    out[0] = 0;
    return 0;
  }
  return n;
}

bool program_library_path(const program_library_t* library, int n, char* out, size_t size) {
  const library_program_t* p = program_library_program(library, n);
  if (!p || !out || size == 0) return false;
  // No separator is put between the two, because the folder already ends in one, or is empty when
  // the catalogue's path had none.
  int len = snprintf(out, size, "%s%s", library->folder, p->file);
  if (len < 0 || (size_t)len >= size) {
    out[0] = 0;
    return false;
  }
  return true;
}

bool program_format_is_hp41(const char* format) {
  return format && (strcmp(format, "hp41") == 0 || strcmp(format, "raw") == 0);
}

bool program_format_is_hp75(const char* format) {
  return format && (strcmp(format, "hp75") == 0 || strcmp(format, "hp75raw") == 0);
}

bool program_format_is_hp75_file(const char* format) { return format && strcmp(format, "hp75raw") == 0; }

bool program_suits_model(const program_library_t* library, int n, const char* model) {
  const library_program_t* p = program_library_program(library, n);
  if (!p || !model || !model[0]) return false;
  if (program_format_is_hp41(p->format)) return model_is_hp41(model);
  if (program_format_is_hp75(p->format)) return strcmp(model, "75c") == 0;
  // Reached by any format that is neither HP-41 nor HP-75; in a parsed catalogue that is "listing"
  // alone.
  return keycode_model_matches(model, p->model);
}

bool program_library_supports(const char* model) {
  if (!model || !model[0]) return false;
  return keycode_model_known(model) || model_is_hp41(model) || strcmp(model, "65") == 0 || strcmp(model, "75c") == 0;
}

int library_model_words(char (*words)[32], int count) {
  int n = 0;
  auto add = [&](const char* word, size_t len) {
    // A word too long for its slot is skipped, not shortened, and words beyond the last slot are
    // dropped without a sign to the caller.
    if (n >= count || len >= sizeof words[0]) return;
    memcpy(words[n], word, len);
    words[n][len] = 0;
    n++;
  };
  for (const keycode_desc_t& d : keycode_desc_table) {
    // The models text is a list of words parted by blanks: "25 25C" fills two slots. Repeated or
    // trailing blanks give no empty word, since end then equals p.
    for (const char* p = d.models; *p;) {
      while (*p == ' ') p++;
      const char* end = p;
      while (*end && *end != ' ') end++;
      if (end > p) add(p, (size_t)(end - p));
      p = end;
    }
  }
  // Goes through the same limit, so it is left out when the table has already filled all slots.
  add("65", 2);
  return n;
}
