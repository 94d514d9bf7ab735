/*
 * Builds, cuts, compares and parses NUL-terminated strings, and writes bytes to streams. Heap
 * strings, apart from those of string_set_copy, are allocated with alloc_zeroed, whose zero fill
 * supplies the terminator; str_concat, str_concat_n and path_join all meet in join_list. The
 * bounded copies work in the caller's buffer and keep the terminator inside cap. Case-blind
 * comparison and hexadecimal parsing share one ASCII-only lower, so they do not depend on the
 * locale.
 */
#include "core/util/strings.h"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "core/util/device_name.h"
#include "core/util/diagnostics.h"

char* new_string(const char* s) { return new_string_n(s, s ? strlen(s) : 0); }

char* new_string_n(const char* s, size_t n) {
  // Reads no further than n bytes, so s needs no terminator within them; a null s gives an empty
  // string.
  size_t len = s ? strnlen(s, n) : 0;
  char* r = (char*)alloc_zeroed(len + 1);
  if (len) memcpy(r, s, len);
  return r;
}

char* str_concat(const char* a, const char* b) { return str_concat_n(2, a, b); }

// Joins the present strings of a list with an optional separator.
static char* join_list(int count, va_list ap, const char* sep) {
  va_list measure;
  // The list is walked twice, first to measure and then to copy. Measuring on a copy leaves ap at
  // the first argument.
  va_copy(measure, ap);
  size_t total = 0, sep_len = sep ? strlen(sep) : 0;
  int present = 0;
  for (int i = 0; i < count; i++) {
    const char* s = va_arg(measure, const char*);
    if (s) total += strlen(s), present++;
  }
  va_end(measure);
  // Separators stand only between present parts: "a", null, "bc" with a one-character separator
  // needs 3 + 1 characters.
  if (present > 1) total += sep_len * (size_t)(present - 1);
  char* r = (char*)alloc_zeroed(total + 1);
  char* p = r;
  bool first = true;
  for (int i = 0; i < count; i++) {
    const char* s = va_arg(ap, const char*);
    if (!s) continue;
    if (!first && sep_len) memcpy(p, sep, sep_len), p += sep_len;
    size_t n = strlen(s);
    memcpy(p, s, n);
    p += n;
    first = false;
  }
  return r;
}

char* str_concat_n(int count, ...) {
  va_list ap;
  va_start(ap, count);
  char* r = join_list(count, ap, nullptr);
  va_end(ap);
  return r;
}

// An empty part still counts as present, so joining "" and "x" gives "\x".
char* path_join(int count, ...) {
  va_list ap;
  va_start(ap, count);
  char* r = join_list(count, ap, "\\");
  va_end(ap);
  return r;
}

char* path_dir_copy(const char* path) {
  const char* slash = strrchr(path, '\\');
  return slash ? new_string_n(path, (size_t)(slash - path)) : nullptr;
}

char* path_stem_with_ext(const char* path, const char* ext) {
  const char* slash = strrchr(path, '\\');
  const char* name = slash ? slash + 1 : path;
  // The first dot ends the stem, so "a.tar.gz" with ext "txt" becomes "a.txt", and a name starting
  // with a dot has an empty stem.
  size_t stem = strcspn(name, ".");
  if (!ext) return new_string_n(name, stem);
  size_t ext_len = strlen(ext);
  char* r = (char*)alloc_zeroed(stem + 1 + ext_len + 1);
  memcpy(r, name, stem);
  r[stem] = '.';
  memcpy(r + stem + 1, ext, ext_len);
  return r;
}

const char* path_basename(const char* path) {
  const char* a = strrchr(path, '/');
  const char* b = strrchr(path, '\\');
  // The later of the two separators decides, so "a/b\c" gives "c".
  const char* last = a > b ? a : b;
  return last ? last + 1 : path;
}

// Both pointers must lie in the same string. The result is end itself when a separator stands
// right before it.
const char* path_after_dir(const char* start, const char* end) {
  const char* p = end;
  while (p > start && p[-1] != '\\' && p[-1] != '/') p--;
  return p;
}

bool str_ends_with(const char* s, const char* suffix) {
  size_t n = strlen(s), m = strlen(suffix);
  return m <= n && memcmp(s + n - m, suffix, m) == 0;
}

bool copy_string_checked(char* dst, size_t cap, const char* src) {
  if (!dst || cap == 0) return false;
  size_t n = strlen(src);
  // The terminator needs a place too: cap 4 takes "abc" but not "abcd". A refused text leaves dst
  // empty, not cut.
  if (n >= cap) {
    dst[0] = 0;
    return false;
  }
  memcpy(dst, src, n + 1);
  return true;
}

void str_copy_bounded(char* dst, const char* src, size_t cap) {
  if (cap == 0) return;
  size_t n = strnlen(src, cap - 1);
  memcpy(dst, src, n);
  dst[n] = 0;
}

void str_append_bounded(char* dst, const char* src, size_t cap) {
  if (cap == 0) return;
  size_t used = strnlen(dst, cap);
  // No terminator was found within cap, so dst counts as full: its last byte is given up for one
  // and nothing is appended.
  if (used >= cap) {
    dst[cap - 1] = 0;
    return;
  }
  str_copy_bounded(dst + used, src, cap - used);
}

void str_copy_prefix(char* dst, const char* src, size_t cap, size_t n) {
  if (cap == 0) return;
  // Never past the source's own end, nor past the buffer.
  size_t len = strnlen(src, n < cap - 1 ? n : cap - 1);
  memcpy(dst, src, len);
  dst[len] = 0;
}

void str_expand_tabs(char* dst, size_t cap, const char* src, int stop) {
  if (cap == 0) return;
  if (stop < 1) stop = 1;
  size_t out = 0, column = 0;
  for (const char* p = src; *p && out + 1 < cap; p++) {
    if (*p == '\t') {
      // The next stop lies past the current column, so a TAB gives at least one space if room
      // remains. With stop 4, column 5 goes to (5 / 4 + 1) * 4 = 8, three spaces. Columns count
      // bytes, so a multi-byte character advances several.
      size_t next = (column / (size_t)stop + 1) * (size_t)stop;
      while (column < next && out + 1 < cap) dst[out++] = ' ', column++;
    } else {
      dst[out++] = *p;
      column = *p == '\n' ? 0 : column + 1;
    }
  }
  dst[out] = 0;
}

// The cast matters: isspace is undefined for negative values other than EOF, which a signed char
// above 127 would give.
static bool is_space(char c) { return isspace((unsigned char)c) != 0; }

void trim_trailing(char* s) {
  size_t n = strlen(s);
  while (n > 0 && is_space(s[n - 1])) s[--n] = 0;
}

// The result may point inside s, so a heap string must be freed through its original pointer.
// trim_both keeps the start address instead.
char* trim_spaces(char* s) {
  while (is_space(*s)) s++;
  trim_trailing(s);
  return s;
}

void trim_both(char* s) {
  char* start = s;
  while (is_space(*start)) start++;
  // The ranges overlap, hence memmove; the extra byte carries the terminator along.
  if (start != s) memmove(s, start, strlen(start) + 1);
  trim_trailing(s);
}

bool is_safe_name(const char* s) {
  size_t n = 0;
  for (; s[n]; n++) {
    char c = s[n];
    // Index 63 would be the 64th character, so the scan of an overlong name stops here.
    if (n >= 63) return false;
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_'))
      return false;
  }
  return n >= 1 && !device_name_is_reserved(s);
}

static char lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c + 32) : c; }

bool str_equal_nocase(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (lower(*a) != lower(*b)) return false;
  // The loop ends when either text does; they are equal only if both ended together.
  return *a == *b;
}

bool str_starts_with_nocase(const char* s, const char* prefix) {
  for (; *prefix; s++, prefix++)
    if (!*s || lower(*s) != lower(*prefix)) return false;
  return true;
}

int buffer_printf(char** pos, int* left, const char* format, ...) {
  if (*left <= 0) return 0;
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(*pos, (size_t)*left, format, ap);
  va_end(ap);
  if (n < 0) return 0;
  // vsnprintf reports the full length even when it cuts. With 10 bytes left, a 15-character text
  // stores 9 and leaves 1, which keeps holding the terminator, so later calls store nothing and
  // return 0.
  if (n > *left - 1) n = *left - 1;
  *pos += n;
  *left -= n;
  return n;
}

void string_set_copy(char** slot, const char* text) {
  char* copy = nullptr;
  if (text) {
    size_t n = strlen(text) + 1;
    copy = (char*)malloc(n);
    if (!copy) fatal_error(FATAL_RESOURCE, "Memory allocation failed\n");
    memcpy(copy, text, n);
  }
  // Freed only after copying, so text may point into the old string.
  free(*slot);
  *slot = copy;
}

size_t file_write_all(FILE* stream, const void* data, size_t len, bool* eof, bool* error) {
  const char* p = (const char*)data;
  size_t done = 0;
  if (eof) *eof = false;
  if (error) *error = false;
  while (done < len) {
    size_t n = fwrite(p + done, 1, len - done, stream);
    done += n;
    if (n == 0) {
      if (eof) *eof = feof(stream) != 0;
      // A write that makes no progress counts as an error even when the stream has neither flag
      // set, so the caller can tell why the count fell short.
      if (error) *error = ferror(stream) != 0 || !feof(stream);
      break;
    }
  }
  return done;
}

// *value is set only when every character is a digit; a length of 0 succeeds with 0. Up to ten
// octal digits always fit in 32 bits.
bool octal_digits(const char* text, int length, uint32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < length; i++) {
    char c = text[i];
    if (c < '0' || c > '7') return false;
    v = v * 8 + (uint32_t)(c - '0');
  }
  *value = v;
  return true;
}

// Works like octal_digits, with up to eight digits fitting: "fF" gives 15 * 16 + 15 = 255.
bool hex_digits(const char* text, int length, uint32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < length; i++) {
    char c = lower(text[i]);
    uint32_t d;
    if (c >= '0' && c <= '9')
      d = (uint32_t)(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = (uint32_t)(c - 'a' + 10);
    else
      return false;
    v = v * 16 + d;
  }
  *value = v;
  return true;
}

int str_octal3(const char* text) {
  // A shorter text counts its missing digits as 0 and is not read past its end.
  int v = 0;
  bool ended = false;
  for (int i = 0; i < 3; i++) {
    // Once set, ended stays set and stops further reads. "7" becomes 7 * 64 = 448.
    ended = ended || !text[i];
    v = v * 8 + (ended ? 0 : text[i] - '0');
  }
  return v;
}

void hex_dump(FILE* stream, const void* data, size_t len) {
  const uint8_t* b = (const uint8_t*)data;
  for (size_t line = 0; line < len; line += 16) {
    fprintf(stream, "%04x:", (unsigned)line);
    // A short last row is padded to full width: 20 bytes give a second row of four values and
    // twelve blanks.
    for (size_t i = line; i < line + 16; i++) {
      if (i < len)
        fprintf(stream, " %02x", b[i]);
      else
        fputs("   ", stream);
    }
    fputs("\n", stream);
  }
}

// The constant false lets a caller refuse and return in one statement, with or without a message
// buffer.
bool refuse_with(char* message, size_t cap, const char* format, ...) {
  if (!message || cap == 0) return false;
  va_list args;
  va_start(args, format);
  vsnprintf(message, cap, format, args);
  va_end(args);
  return false;
}
