/*
 * Converts key-code programs between their in-memory steps and three texts: tab rows, a readable
 * listing, and a parsed listing that may first be translated to another model. Both readers clear
 * the program first and return false with a message at the first line they cannot accept. Both
 * writers end their output at the last line that fits whole. The tab rows are numbered from 1
 * without gaps by the writer, and the reader insists on the same numbering, so its output can be
 * read back.
 */
#include "programs/memory/keycode_program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "programs/keycode/instruction_set.h"
#include "programs/keycode/keycode_desc.h"
#include "programs/keycode/listing_text.h"
#include "programs/keycode/step_text.h"
#include "programs/keyrun/listing_load.h"
#include "programs/translate/keycode_translate.h"

namespace {

// Returns false in every case, so a failing caller can report and return in one statement.
bool say(char* message, size_t size, const char* text) {
  if (message && size) snprintf(message, size, "%s", text);
  return false;
}

// Zeroing matters beyond tidiness: the row reader counts up code_count and step_count from
// whatever is there.
void clear_program(keycode_program_t* program, const char* model) {
  memset(program, 0, sizeof *program);
  snprintf(program->model, sizeof program->model, "%s", model ? model : "");
}

// The step's words from its codes, or the text it came with when none can be made.
void make_text(const char* model, keycode_step_t* step) {
  // Built in a local buffer, so a failed attempt cannot disturb the text already in the step.
  char text[KEYCODE_TEXT_MAX];
  if (listing_step_text(model, step, text, sizeof text)) snprintf(step->text, sizeof step->text, "%s", text);
}

// snprintf returns the length it wanted, which may pass the end of the buffer. The test of n
// against size stops the loop before size - n could wrap around. Six codes of 7 characters with 5
// blanks take 47 characters, within the callers' 64.
void join_codes(const keycode_step_t* step, char* out, size_t size) {
  size_t n = 0;
  out[0] = 0;
  for (int i = 0; i < step->code_count && n < size; i++) {
    int w = snprintf(out + n, size - n, "%s%s", i ? " " : "", step->codes[i]);
    if (w < 0) break;
    n += (size_t)w;
  }
}

}  // namespace

// An empty text is a valid program of no steps. After a failure the program keeps the rows
// accepted so far, so callers must go by the return value.
bool keycode_program_from_rows(const char* model, const char* text, keycode_program_t* program, char* message,
                               size_t size) {
  if (!program) return false;
  clear_program(program, model);
  if (!text) return say(message, size, "Line 1 is not a step row.");
  int line = 0;
  for (const char* p = text; *p;) {
    const char* eol = strchr(p, '\n');
    size_t len = eol ? (size_t)(eol - p) : strlen(p);
    std::string row(p, len);
    p = eol ? eol + 1 : p + len;
    // Blank lines count here but not as steps, so messages give the line in the text while
    // expected follows the program.
    line++;
    // Accepts rows that end in a carriage return and a newline.
    if (!row.empty() && row.back() == '\r') row.pop_back();
    if (row.empty()) continue;
    char buf[256];
    size_t tab = row.find('\t');
    if (tab == std::string::npos) {
      if (message && size) snprintf(message, size, "Line %d is not a step row.", line);
      return false;
    }
    // Checked before the step is addressed, since step_count is used as the index into steps.
    if (program->step_count >= KEYCODE_PROGRAM_STEPS) {
      if (message && size) snprintf(message, size, "More than %d steps.", KEYCODE_PROGRAM_STEPS);
      return false;
    }
    int expected = program->step_count + 1;
    // Text that is not a number reads as 0 and so fails the comparison, because expected starts at
    // 1.
    int number = atoi(row.substr(0, tab).c_str());
    if (number != expected) {
      if (message && size) snprintf(message, size, "Line %d: step number %d, expected %d.", line, number, expected);
      return false;
    }
    std::string rest = row.substr(tab + 1);
    // The row "3<TAB>22 14<TAB>GTO 14<TAB>u" splits into codes "22 14", words "GTO 14" and the
    // user flag. Without a second tab, the rest is all codes and the words stay empty.
    size_t tab2 = rest.find('\t');
    std::string codes = rest.substr(0, tab2);
    std::string words = tab2 == std::string::npos ? "" : rest.substr(tab2 + 1);
    keycode_step_t* step = &program->steps[program->step_count];
    step->number = expected;
    size_t tab3 = words.find('\t');
    if (tab3 != std::string::npos) {
      step->user = words.substr(tab3 + 1) == "u";
      words.resize(tab3);
    }
    // strtok writes into its input, so it works on a copy.
    snprintf(buf, sizeof buf, "%s", codes.c_str());
    for (char* tok = strtok(buf, " "); tok; tok = strtok(nullptr, " ")) {
      // The flag is also accepted among the codes, where it does not use up a code place.
      if (strcmp(tok, "u") == 0) {
        step->user = true;
        continue;
      }
      if (step->code_count == KEYCODE_STEP_CODES) {
        if (message && size) snprintf(message, size, "Line %d: too many key codes.", line);
        return false;
      }
      // A code that is too long is refused, because cutting it could turn it into a different
      // valid one.
      if (strlen(tok) >= KEYCODE_CODE_MAX) {
        if (message && size) snprintf(message, size, "Line %d: unknown key code %s.", line, tok);
        return false;
      }
      snprintf(step->codes[step->code_count++], KEYCODE_CODE_MAX, "%s", tok);
    }
    if (step->code_count == 0) {
      if (message && size) snprintf(message, size, "Line %d has no key codes.", line);
      return false;
    }
    snprintf(step->text, sizeof step->text, "%s", words.c_str());
    // Counted last, so a row that fails halfway is not part of the program.
    program->step_count++;
  }
  return true;
}

size_t keycode_program_rows(const keycode_program_t* program, char* out, size_t size) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  size_t n = 0;
  for (int i = 0; program && i < program->step_count; i++) {
    const keycode_step_t* s = &program->steps[i];
    char codes[64];
    join_codes(s, codes, sizeof codes);
    // Uses the position rather than the step's stored number, which keeps the numbering the reader
    // expects. The words column is written even when empty, so that u stays in the fourth column.
    int w = snprintf(out + n, size - n, "%d\t%s\t%s%s\n", i + 1, codes, s->text, s->user ? "\tu" : "");
    if (w < 0 || (size_t)w >= size - n) {
      // Puts the end back before the row that did not fit, so no partial row is left.
      out[n] = 0;
      break;
    }
    n += (size_t)w;
  }
  return n;
}

size_t keycode_program_text(const keycode_program_t* program, char* out, size_t size) {
  if (!out || size == 0 || !program) return 0;
  int w = snprintf(out, size, "model: %s\n", program->model);
  // Without room for the model line the result is an empty text and length 0.
  if (w < 0 || (size_t)w >= size) {
    out[0] = 0;
    return 0;
  }
  size_t n = (size_t)w;
  for (int i = 0; i < program->step_count; i++) {
    const keycode_step_t* s = &program->steps[i];
    char codes[64];
    join_codes(s, codes, sizeof codes);
    // Gives "07  STO 1  44 1"; a step without words loses the second gap and reads "07  44 1".
    w = snprintf(out + n, size - n, "%02d  %s%s%s%s\n", i + 1, s->text, s->text[0] ? "  " : "", codes,
                 s->user ? " u" : "");
    if (w < 0 || (size_t)w >= size - n) {
      out[n] = 0;
      break;
    }
    n += (size_t)w;
  }
  return n;
}

bool keycode_program_from_listing(const char* model, const char* text, keycode_program_t* program, char* message,
                                  size_t size) {
  if (!program) return false;
  clear_program(program, model);
  auto listing = std::unique_ptr<program_listing_t>(new (std::nothrow) program_listing_t());
  if (!listing) return say(message, size, "Out of memory.");
  if (!parse_listing_text_default(text, model, listing.get(), message, size)) return false;
  // The listing is translated in place, so the checks below see steps of the wanted model in
  // either case.
  if (!keycode_model_matches(model, listing->model)) {
    auto result = std::unique_ptr<listing_result_t>(new (std::nothrow) listing_result_t());
    if (!result) return say(message, size, "Out of memory.");
    listing_result_clear(result.get());
    if (!translate_listing_to(listing.get(), model, result.get())) return say(message, size, result->message);
  }
  int32_t capacity = keycode_capacity(model);
  // A capacity of 0 sets no limit here.
  if (capacity > 0 && listing->step_count > capacity)
    return say(message, size, "The listing does not fit the current calculator.");
  for (int i = 0; i < listing->step_count; i++) {
    const listing_step_t* ls = &listing->steps[i];
    keycode_step_t* step = &program->steps[i];
    step->number = i + 1;
    step->user = ls->user;
    step->code_count = ls->code_count;
    for (int c = 0; c < ls->code_count && c < KEYCODE_STEP_CODES; c++)
      snprintf(step->codes[c], KEYCODE_CODE_MAX, "%s", ls->codes[c]);
    int32_t index = 0;
    // A number of -1 is accepted in place of the running number. Each step must also be found
    // among the model's instructions, so a well-formed code of another model is still refused.
    if ((ls->number != -1 && ls->number != i + 1) || ls->letter || ls->code_count < 1 ||
        !keycode_step_index(model, step, &index)) {
      if (message && size)
        snprintf(message, size, "Line %d has an invalid step number or instruction for this calculator.", ls->line);
      return false;
    }
    make_text(model, step);
  }
  // Set only after every step has passed, so a failed call leaves a program with a count of 0.
  program->step_count = listing->step_count;
  return true;
}
