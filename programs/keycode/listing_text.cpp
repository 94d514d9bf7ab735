/*
 * Parses the text of a program listing into a fixed-size program_listing_t. parse_listing walks
 * the lines, cuts comments and outer white space, and hands what remains to parse_header or
 * parse_step; the first bad line ends the parse with a message that names it. The model must be
 * known before the first step, and it decides how comments and hexadecimal codes are read. Names
 * and key texts that are too long are cut, while too many steps, fields or codes are errors.
 */
#include "programs/keycode/listing_text.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

void listing_error(char* buffer, size_t size, const char* format, ...) {
  if (!buffer || size == 0) return;
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, size, format, args);
  va_end(args);
}

// Compares whole words: 25 is found in "25 25c", but 5 is not. An empty word is refused.
bool word_in_list(const char* list, const char* word) {
  if (!list || !word || !*word) return false;
  size_t n = strlen(word);
  for (const char* p = list; *p;) {
    while (*p == ' ') p++;
    const char* end = p;
    while (*end && *end != ' ') end++;
    if ((size_t)(end - p) == n && memcmp(p, word, n) == 0) return true;
    p = end;
  }
  return false;
}

static bool is_digit(char c) { return c >= '0' && c <= '9'; }
// strchr also finds the terminating zero of its list, so that character has to be refused apart.
static bool is_hex_letter(char c) { return strchr("ABCDEFabcdef", c) != nullptr && c != 0; }
static bool is_hex(char c) { return is_digit(c) || is_hex_letter(c); }
static bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
static bool is_separator(char c) { return c == ' ' || c == '\t' || c == ','; }

// Accepts a minus with two digits (-12), a point with one or two digits (.5), one hexadecimal
// digit, or two characters of which the second is a decimal digit (12, A1). A point with a
// hexadecimal letter (.A) is left to the HP-16C models.
bool keycode_token_valid(const char* token, size_t length, bool hex_model) {
  if (!token || length == 0 || length > 3) return false;
  if (token[0] == '-') return length == 3 && is_digit(token[1]) && is_digit(token[2]);
  if (token[0] == '.') {
    if (length == 1) return false;
    if (hex_model && length == 2 && is_hex(token[1])) return true;
    for (size_t i = 1; i < length; i++)
      if (!is_digit(token[i])) return false;
    return true;
  }
  if (length == 1) return is_hex(token[0]);
  if (length == 2) return (is_digit(token[0]) || is_hex_letter(token[0])) && is_digit(token[1]);
  return false;
}

static bool hex_listing_model(const char* model) { return strcmp(model, "16c") == 0 || strcmp(model, "16c-extended") == 0; }

// Where the comment of a line starts (the line's length when it has none).
// On the HP-16C a '#' that spells the "g #B" key is kept.
static size_t comment_start(const char* line, size_t len, bool hex_model) {
  size_t first = 0;
  while (first < len && is_white(line[first])) first++;
  for (size_t i = 0; i < len; i++) {
    if (line[i] != '#') continue;
    // A '#' is kept when B and white space follow it and a lone g stands before it, either opening
    // the line or on a line that starts with a digit. In "001 g #B 43 6 # note" the first '#'
    // passes these tests; the second has a blank after it and starts the comment.
    if (!hex_model || i == 0 || i + 2 >= len || line[i + 1] != 'B' || !is_white(line[i + 2])) return i;
    size_t g = i;
    while (g > 0 && is_white(line[g - 1])) g--;
    if (g == 0 || line[g - 1] != 'g') return i;
    g--;
    if (g > 0 && !is_white(line[g - 1])) return i;
    bool numbered = first < len && is_digit(line[first]) && g > first;
    if (!numbered && g != first) return i;
  }
  return len;
}

struct field_t {
  char* text;
  size_t len;
  int weight;  // of the separators before it: tab 2, blank 1, comma 0
};

static bool digits_only(const char* s, size_t len) {
  if (len == 0) return false;
  for (size_t i = 0; i < len; i++)
    if (!is_digit(s[i])) return false;
  return true;
}

// Returns as soon as the value passes INT32_MAX, so v cannot outgrow 64 bits and an overlong
// number is capped, not wrapped. The caller has checked that s holds digits.
static int32_t digits_value(const char* s, size_t len) {
  int64_t v = 0;
  for (size_t i = 0; i < len; i++) {
    v = v * 10 + (s[i] - '0');
    if (v > INT32_MAX) return INT32_MAX;
  }
  return (int32_t)v;
}

static void copy_bounded(char* out, size_t size, const char* text, size_t len) {
  if (len >= size) len = size - 1;
  memcpy(out, text, len);
  out[len] = 0;
}

// One header line; false with the message set.
static bool parse_header(program_listing_t* listing, const char* line, size_t len, int line_no, bool has_default,
                         char* error, size_t error_size) {
  // The caller has found a ':' in this same range, so colon is not null.
  const char* colon = (const char*)memchr(line + 1, ':', len - 1);
  size_t name_len = (size_t)(colon - line);
  const char* value = colon + 1;
  size_t value_len = len - name_len - 1;
  while (value_len && is_white(*value)) value++, value_len--;
  while (value_len && is_white(value[value_len - 1])) value_len--;
  if (name_len == 5 && memcmp(line, "model", 5) == 0) {
    // A default model can be replaced by a model line before the first step. Without a default, an
    // empty name passes here and is refused by parse_step or the check at the end of
    // parse_listing.
    if (has_default && (listing->step_count > 0 || value_len == 0)) {
      listing_error(error, error_size, "line %d: put the model name before the first step", line_no);
      return false;
    }
    copy_bounded(listing->model, sizeof listing->model, value, value_len);
    for (char* p = listing->model; *p; p++) *p = (char)tolower((unsigned char)*p);
  } else if (name_len == 5 && memcmp(line, "title", 5) == 0) {
    copy_bounded(listing->title, sizeof listing->title, value, value_len);
  } else if (name_len == 6 && memcmp(line, "source", 6) == 0) {
    // Sources past the limit are dropped without an error.
    if (listing->source_count < LISTING_MAX_SOURCES)
      copy_bounded(listing->sources[listing->source_count++], sizeof listing->sources[0], value, value_len);
  } else {
    listing_error(error, error_size, "line %d: unknown header \"%.*s\"", line_no, (int)name_len, line);
    return false;
  }
  return true;
}

// One step line (trimmed, writable); false with the message set.
static bool parse_step(program_listing_t* listing, char* line, size_t len, int line_no, char* error,
                       size_t error_size) {
  if (!listing->model[0]) {
    listing_error(error, error_size, "line %d: the listing must start with \"model:\"", line_no);
    return false;
  }
  if (listing->step_count >= LISTING_MAX_STEPS) {
    listing_error(error, error_size, "line %d: more than %d steps", line_no, LISTING_MAX_STEPS);
    return false;
  }
  field_t fields[LISTING_MAX_FIELDS];
  int count = 0;
  size_t i = 0;
  while (i < len) {
    int weight = 0;
    while (i < len && is_separator(line[i])) weight += line[i] == '\t' ? 2 : line[i] == ' ' ? 1 : 0, i++;
    if (i >= len) break;
    if (count == LISTING_MAX_FIELDS) {
      listing_error(error, error_size, "line %d: too many fields", line_no);
      return false;
    }
    size_t start = i;
    while (i < len && !is_separator(line[i])) i++;
    fields[count++] = {line + start, i - start, weight};
  }
  // Filled in place but counted at the end, so a line that fails does not become a step.
  listing_step_t* step = &listing->steps[listing->step_count];
  memset(step, 0, sizeof *step);
  step->line = line_no;
  step->number = -1;
  if (count >= 2 && fields[count - 1].len == 1 && fields[count - 1].text[0] == 'u') {
    step->user = true;
    count--;
  }
  int first = 0;
  // A single field is kept as a key code. With more, "001-" gives number 1, "A-012" gives letter A
  // and number 12, and "44 5" is read as step 44 with code 5.
  if (count >= 2) {
    field_t* f = &fields[0];
    while (f->len && (f->text[f->len - 1] == '-' || f->text[f->len - 1] == '.')) f->len--;
    if (digits_only(f->text, f->len)) {
      step->number = digits_value(f->text, f->len);
      first = 1;
    } else if (f->len >= 3 && strchr("ABCDabcd", f->text[0]) && f->text[1] == '-' &&
               digits_only(f->text + 2, f->len - 2)) {
      step->letter = (char)toupper((unsigned char)f->text[0]);
      step->number = digits_value(f->text + 2, f->len - 2);
      first = 1;
    }
  }
  bool hex = hex_listing_model(listing->model);
  int codes_from = count;
  // Collects key codes from the end backwards until a field is no valid code or has a gap of
  // weight 2, a tab or two blanks, before it. In "01 STO 5", a tab, then "23 5", the tab before 23
  // ends the walk and the first 5 stays in the text; with one blank there it would count as a
  // third code.
  for (int k = count - 1; k >= first; k--) {
    if (!keycode_token_valid(fields[k].text, fields[k].len, hex)) break;
    codes_from = k;
    if (fields[k].weight >= 2) break;
  }
  int codes = count - codes_from;
  if (codes == 0) {
    listing_error(error, error_size, "line %d: no keycodes", line_no);
    return false;
  }
  if (codes > LISTING_MAX_CODES) {
    listing_error(error, error_size, "line %d: more than %d keycodes", line_no, LISTING_MAX_CODES);
    return false;
  }
  for (int k = 0; k < codes; k++) copy_bounded(step->codes[k], sizeof step->codes[k], fields[codes_from + k].text, fields[codes_from + k].len);
  step->code_count = codes;
  size_t n = 0;
  for (int k = first; k < codes_from; k++) {
    if (n && n < sizeof step->text - 1) step->text[n++] = ' ';
    for (size_t c = 0; c < fields[k].len && n < sizeof step->text - 1; c++) step->text[n++] = fields[k].text[c];
  }
  step->text[n] = 0;
  listing->step_count++;
  return true;
}

// The listing is cleared first, and after a failure it still holds what was read before the bad
// line. default_model is copied as given, without the lower-casing a model line gets.
bool parse_listing(const char* text, program_listing_t* listing, char* error, size_t error_size, bool allow_empty,
                   const char* default_model) {
  if (!listing) return false;
  memset(listing, 0, sizeof *listing);
  if (error && error_size) error[0] = 0;
  bool has_default = default_model != nullptr;
  if (default_model) copy_bounded(listing->model, sizeof listing->model, default_model, strlen(default_model));
  if (!text) text = "";
  if ((unsigned char)text[0] == 0xEF && (unsigned char)text[1] == 0xBB && (unsigned char)text[2] == 0xBF) text += 3;
  char line[LISTING_MAX_LINE];
  int line_no = 0;
  for (const char* p = text; *p || line_no == 0;) {
    const char* end = strchr(p, '\n');
    size_t len = end ? (size_t)(end - p) : strlen(p);
    line_no++;
    if (len >= LISTING_MAX_LINE) {
      listing_error(error, error_size, "line %d is too long", line_no);
      return false;
    }
    memcpy(line, p, len);
    line[len] = 0;
    p = end ? end + 1 : p + len;
    // Uses the model read so far, so the HP-16C rule for '#' applies to the lines after the model
    // line, or from the start with a default model.
    len = comment_start(line, len, hex_listing_model(listing->model));
    size_t start = 0;
    while (start < len && is_white(line[start])) start++;
    while (len > start && is_white(line[len - 1])) len--;
    char* trimmed = line + start;
    len -= start;
    trimmed[len] = 0;
    if (len > 0) {
      // A line that starts with a letter and has a ':' anywhere later counts as a header, even if
      // its name is unknown; other lines are parsed as steps.
      bool header = isalpha((unsigned char)trimmed[0]) && len > 1 && memchr(trimmed + 1, ':', len - 1);
      bool ok = header ? parse_header(listing, trimmed, len, line_no, has_default, error, error_size)
                       : parse_step(listing, trimmed, len, line_no, error, error_size);
      if (!ok) return false;
    }
    if (!end) break;
  }
  if (!listing->model[0]) {
    listing_error(error, error_size, "the listing has no \"model:\" line");
    return false;
  }
  if (listing->step_count == 0 && !allow_empty) {
    listing_error(error, error_size, "the listing has no steps");
    return false;
  }
  return true;
}
