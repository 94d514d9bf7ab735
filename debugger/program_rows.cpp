/*
 * Produces a program's rows by one of two routes. HP-41 programs in RAM come from a structured
 * listing with their bytes, while the rest are fetched as one text and parsed line by line into a
 * step number and a tail. For key-code models the tail is split into tokens, from which the step's
 * name is looked up. The strings given to the callback are local buffers, so a callback must copy
 * what it wants to keep.
 */
#include "debugger/program_rows.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "programs/hp41/hp41_memory.h"
#include "programs/hp41/hp41_rom_code.h"
#include "programs/keycode/hp95c_program.h"
#include "programs/keycode/keycode_desc.h"
#include "programs/keycode/keycode_step.h"
#include "programs/keycode/listing_text.h"
#include "programs/keycode/program_view.h"
#include "programs/keycode/step_text.h"
#include "programs/memory/program_calc.h"
#include "programs/memory/program_store.h"

namespace {

enum { SECOND_TEXT_MAX = 63, TOKEN_MAX = 7 };

// Listing texts arrive as plain C buffers; this deleter releases them with free on every way out
// of program_rows.
struct free_text {
  void operator()(char* p) const { free(p); }
};
using text_ptr = std::unique_ptr<char, free_text>;

struct token_step_t {
  int count = 0;
  char codes[KEYCODE_STEP_CODES][TOKEN_MAX + 1] = {};
  bool user = false;
};

// Blanks and commas separate the tokens, and a lone "u" sets the user flag without counting as a
// code: "u 32" gives one code, "32", with user set. Codes beyond the array are dropped and longer
// ones cut to 7 characters.
token_step_t split_tokens(const std::string& second) {
  token_step_t s;
  size_t i = 0;
  while (i < second.size()) {
    while (i < second.size() && (second[i] == ' ' || second[i] == ',')) i++;
    size_t start = i;
    while (i < second.size() && second[i] != ' ' && second[i] != ',') i++;
    // An empty token means that just separators were left, so the text is finished.
    if (i == start) break;
    std::string token = second.substr(start, i - start);
    if (token == "u") {
      s.user = true;
    } else if (s.count < KEYCODE_STEP_CODES) {
      snprintf(s.codes[s.count++], TOKEN_MAX + 1, "%s", token.c_str());
    }
  }
  return s;
}

void keycode_name(const char* model, const token_step_t& t, char* out, size_t size) {
  keycode_step_t step{};
  step.number = 1;
  step.code_count = t.count;
  step.user = t.user;
  for (int i = 0; i < t.count; i++) snprintf(step.codes[i], sizeof step.codes[i], "%s", t.codes[i]);
  listing_step_text(model, &step, out, size);
}

void hp95c_name(const token_step_t& t, char* out, size_t size) {
  listing_step_t step{};
  step.number = -1;
  step.code_count = t.count;
  step.user = t.user;
  // A listing step holds key codes of at most three characters.
  for (int i = 0; i < t.count; i++) snprintf(step.codes[i], sizeof step.codes[i], "%.3s", t.codes[i]);
  char name[HP95C_NAME_MAX];
  snprintf(out, size, "%s", hp95c_step_name(&step, name) ? name : "");
}

// The step number at the start of a line and where the rest begins; 0 when
// the line has no positive number.
uint32_t step_number(const char* line, size_t n, size_t* rest) {
  // 64 bits hold ten times the largest 32-bit value plus a digit, so the range test after each
  // digit sees an overflow before it can wrap. "007 32" returns 7 with the rest at index 4; `rest`
  // is written on success alone.
  uint64_t number = 0;
  size_t i = 0;
  while (i < n && line[i] >= '0' && line[i] <= '9') {
    number = number * 10 + (uint64_t)(line[i] - '0');
    if (number > UINT32_MAX) return 0;
    i++;
  }
  if (i == 0 || number == 0) return 0;
  while (i < n && line[i] == ' ') i++;
  *rest = i;
  return (uint32_t)number;
}

int hp41_ram_rows(const program_calc_t* calc, uint32_t selector, program_row_fn callback, void* data) {
  // Both buffers are on the heap because of their size, and nothrow turns a failed allocation into
  // -1 instead of an exception.
  auto listing = std::unique_ptr<hp41_listing_t>(new (std::nothrow) hp41_listing_t());
  auto bytes = std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[PROGRAM_ROWS_HP41_BYTES]);
  if (!listing || !bytes) return -1;
  if (hp41_program_listing_ex(&calc->hp41, selector, listing.get(), bytes.get(), PROGRAM_ROWS_HP41_BYTES) < 0)
    return -1;
  int rows = 0;
  for (uint32_t i = 0; i < listing->line_count; i++) {
    const hp41_listing_line_t& line = listing->lines[i];
    std::string hex;
    // The second condition stops at the bytes really delivered, even if a line claims to reach
    // further.
    for (uint32_t k = 0; k < line.length && line.offset + k < listing->byte_count; k++) {
      char pair[4];
      snprintf(pair, sizeof pair, k ? " %02X" : "%02X", bytes[line.offset + k]);
      hex += pair;
    }
    std::string text = calculator_text_utf8(line.text, strlen(line.text));
    callback(line.number, text.c_str(), hex.c_str(), data);
    rows++;
  }
  return rows;
}

}  // namespace

std::string calculator_text_utf8(const char* text, size_t n) {
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n; i++) {
    unsigned char c = (unsigned char)text[i];
    if (c < 32) {
      out += ' ';
    } else if (c < 128) {
      out += (char)c;
    } else {
      // Codes 128 to 255 equal their Unicode numbers here: 0xE9 becomes C3 (0xC0 with the top two
      // bits) and A9 (0x80 with the low six).
      out += (char)(0xC0 | (c >> 6));
      out += (char)(0x80 | (c & 0x3F));
    }
  }
  return out;
}

int program_rows_from_text(int kind, const char* model, const char* text, program_row_fn callback, void* data) {
  if (!text || !callback) return -1;
  int rows = 0;
  std::string previous_first;  // the previous step's first key code (the HP-55's prefix)
  for (const char* line = text; *line;) {
    const char* eol = strchr(line, '\n');
    size_t n = eol ? (size_t)(eol - line) : strlen(line);
    // Without a final newline this points at the terminator, which ends the loop.
    const char* next = eol ? eol + 1 : line + n;
    while (n && line[n - 1] == '\r') n--;
    const char* p = line;
    // Drops the letter and dash, so "A-001 11" is parsed as "001 11".
    if (kind == PROGRAM_TEXT_HP95C && n >= 2 && line[1] == '-') p += 2, n -= 2;
    size_t rest = 0;
    uint32_t number = step_number(p, n, &rest);
    // Advances before the skips below, as the loop header has no step of its own and a `continue`
    // would otherwise read the same line forever.
    line = next;
    if (!number) continue;
    std::string tail(p + rest, n - rest);
    if (kind == PROGRAM_TEXT_HP41_ROM) {
      // The last tab separates the bytes, so a tab inside the step's text stays with the text,
      // where it becomes a space. With no tab the whole tail is text and the bytes are empty.
      size_t tab = tail.rfind('\t');
      std::string bytes = tab == std::string::npos ? std::string() : tail.substr(tab + 1);
      std::string words = calculator_text_utf8(tail.data(), tab == std::string::npos ? tail.size() : tab);
      callback(number, words.c_str(), bytes.c_str(), data);
      rows++;
      continue;
    }
    if (tail.size() > SECOND_TEXT_MAX) tail.resize(SECOND_TEXT_MAX);
    token_step_t tokens = split_tokens(tail);
    char name[KEYCODE_TEXT_MAX] = "";
    if (kind == PROGRAM_TEXT_HP95C) {
      hp95c_name(tokens, name, sizeof name);
    } else {
      // Only a step with a single code is tried against the HP-55 table, together with the code
      // before it; if that gives no name, the general key-code naming takes over.
      bool named = kind == PROGRAM_TEXT_HP55 && tokens.count == 1 &&
                   hp55_step_text(tokens.codes[0], previous_first.empty() ? nullptr : previous_first.c_str(), name,
                                  sizeof name);
      if (!named) keycode_name(model ? model : "", tokens, name, sizeof name);
    }
    // Set after naming, since the lookup above needs the preceding step's code. A step without
    // codes clears it, and skipped lines leave it alone.
    previous_first = tokens.count ? tokens.codes[0] : "";
    callback(number, name, tail.c_str(), data);
    rows++;
  }
  return rows;
}

int program_rows(const program_calc_t* calc, uint32_t selector, program_row_fn callback, void* data) {
  if (!calc || !calc->keys.sim || !callback) return -1;
  int kind = listing_program_model(calc);
  // The selector decides between RAM and ROM on the HP-41: 3 is a listed program, while 0x1C000 is
  // above the limit and goes on to the ROM listing.
  if (kind == PROGRAM_KIND_HP41 && selector <= PROGRAM_ROWS_RAM_LIMIT)
    return hp41_ram_rows(calc, selector, callback, data);
  text_ptr text;
  int text_kind = PROGRAM_TEXT_KEYCODE;
  const char* model = key_calc_listing_model(&calc->keys);
  if (kind == PROGRAM_KIND_HP41) {
    text.reset(hp41_rom_function_listing(calc->keys.sim, selector, true));
    text_kind = PROGRAM_TEXT_HP41_ROM;
  } else if (kind == PROGRAM_KIND_HP95C || kind == PROGRAM_KIND_HP65) {
    text.reset(listing_text(calc, selector));
    if (kind == PROGRAM_KIND_HP95C) text_kind = PROGRAM_TEXT_HP95C;
  } else {
    // The selector plays no part for these models. An unknown model gets capacity 0.
    text.reset(listing_voyager_text(calc, model ? keycode_capacity(model) : 0));
    if (model && strcmp(model, "55") == 0) text_kind = PROGRAM_TEXT_HP55;
  }
  if (!text) return -1;
  return program_rows_from_text(text_kind, model, text.get(), callback, data);
}
