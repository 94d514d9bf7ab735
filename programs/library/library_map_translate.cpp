/*
 * Rewrites a key-code listing for another model: each step's codes become a normalised text, which
 * is looked up in an instruction map and replaced by the codes of the other column.
 * map_translate_listing copies the listing to the output first, then replaces codes step by step.
 * It carries on after a failed step, so one run gathers the incompatible names for the result's
 * message. Maps with fills_exit need a confirmation and end with fill_exit, which pads the program
 * to the target's capacity.
 */
#include "programs/library/library_map_translate.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "programs/keycode/instruction_words.h"
#include "programs/keycode/keycode_desc.h"
#include "programs/keycode/listing_models.h"
#include "programs/keycode/step_text.h"

namespace {

const char* const entry_note = "numeric entry at start or resume (HP-29C starts a new number)";

bool starts_number(const char* target) {
  bool digit = target[0] >= '0' && target[0] <= '9' && target[1] == 0;
  return digit || strcmp(target, "32") == 0 || strcmp(target, "33") == 0 || strcmp(target, "73") == 0;
}

// The codes must be given in map_step_text's normal form: "13 9" also matches a step stored as 13
// and 09, while "13 09" would match nothing.
bool step_is(const listing_step_t* step, const char* codes) {
  char text[64];
  return map_step_text(step, false, text, sizeof text) && strcmp(text, codes) == 0;
}

// The name of an incompatible step: its note, its words, its mnemonic or
// its first code.
std::string step_name(const char* model, const listing_step_t* step, const char* note) {
  if (note && note[0]) return note;
  if (step->text[0]) return step->text;
  const char* codes[LISTING_MAX_CODES];
  for (int i = 0; i < step->code_count; i++) codes[i] = step->codes[i];
  char words[96];
  if (step->code_count > 0 && keycode_step_text(model, codes, step->code_count, words, sizeof words)) return words;
  return step->code_count > 0 ? step->codes[0] : "";
}

// The names of the incompatible steps, each distinct one once.
struct incompatible_list_t {
  // The name alone decides what is a repeat, so a later step with a known name is neither listed
  // nor counted.
  std::set<std::string> named;
  int listed = 0;
  int counted = 0;
  bool full = false;

  void add(listing_result_t* result, const std::string& name, int step) {
    if (!named.insert(name).second) return;
    char piece[160];
    snprintf(piece, sizeof piece, "%s%s (step %d)", listed ? ", " : " Incompatible instructions include ",
             name.c_str(), step + 1);
    // The length includes the caller's lead-in. With 170 characters used, " Incompatible
    // instructions include GTO 9 (step 3)" adds 49 and would reach 219, over 217, so the name is
    // only counted.
    if (!full && strlen(result->message) + strlen(piece) <= MAP_MESSAGE_LIMIT) {
      map_message_append(result, piece);
      listed++;
    } else {
      full = true;
      counted++;
    }
  }

  void finish(listing_result_t* result) const {
    map_message_append(result, ".");
    if (counted) {
      char more[64];
      snprintf(more, sizeof more, " %d more incompatible instructions.", counted);
      map_message_append(result, more);
    }
  }
};

bool is_exit_test(const listing_step_t* step) {
  static const char* const tests[] = {"14 61", "14 71", "15 41", "15 61", "15 71"};
  for (const char* t : tests)
    if (step_is(step, t)) return true;
  return false;
}

// Fills the program up to the target's capacity with the source's exit:
// GTO 9 where the source would fall off its end (twice after a final
// test), R/S elsewhere, LBL 9 second to last.
bool fill_exit(program_listing_t* out, const char* target) {
  int capacity = keycode_capacity(target);
  int n = out->step_count;
  if (n < 1 || capacity > LISTING_MAX_STEPS || capacity - n < 2) return false;
  bool ends_in_goto = step_is(&out->steps[n - 1], "13 9");
  // The step ahead of the closing jump, whether that jump is the source's own or one added below;
  // null when the program is nothing but the jump.
  const listing_step_t* before_exit = ends_in_goto ? (n >= 2 ? &out->steps[n - 2] : nullptr) : &out->steps[n - 1];
  // A test can skip the step after it, so one more GTO 9 catches the skipped path. Ending in a
  // test gives two, in a test and GTO 9 one, in a plain GTO 9 none.
  int gotos = (ends_in_goto ? 0 : 1) + (before_exit && is_exit_test(before_exit) ? 1 : 0);
  int32_t line = out->steps[n - 1].line;
  for (int i = n; i < capacity; i++) {
    // With capacity 98 and 90 steps ending in neither a jump nor a test, index 90 becomes GTO 9,
    // 91 to 95 R/S, 96 LBL 9 and 97 R/S.
    const char* codes = i == capacity - 2 ? "15 13 9" : (i - n < gotos ? "13 9" : "74");
    listing_step_t step = step_from_keycode("74");
    step_set_keycodes(&step, codes);
    step.line = line;
    step.number = -1;
    out->steps[i] = step;
  }
  out->step_count = capacity;
  return true;
}

}  // namespace

void map_message_append(listing_result_t* result, const char* text) {
  size_t used = strlen(result->message);
  snprintf(result->message + used, sizeof result->message - used, "%s", text);
}

bool map_step_text(const listing_step_t* step, bool digits_only, char* out, size_t size) {
  if (!step || !out || size == 0 || step->code_count < 1 || step->code_count > LISTING_MAX_CODES) return false;
  // Looks at the operand as written, before leading zeros go: 13 with "5" is refused, 13 with "05"
  // gives "13 5".
  if (digits_only && step->code_count == 2 && strcmp(step->codes[0], "13") == 0 && strlen(step->codes[1]) == 1)
    return false;
  std::string text;
  for (int i = 0; i < step->code_count; i++) {
    const char* code = step->codes[i];
    if (digits_only && !isdigit((unsigned char)code[0])) return false;
    if (i) text += ' ';
    if (code[0] == '.') {
      text += code;
      continue;
    }
    char* end = nullptr;
    errno = 0;
    long value = strtol(code, &end, 10);
    if (end == code || *end || errno) return false;
    char number[24];
    snprintf(number, sizeof number, "%ld", value);
    text += number;
  }
  if (text.size() >= size) return false;
  memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

bool map_translate_listing(const instruction_map_t* map, bool reverse, const program_listing_t* listing,
                           const char* target, bool confirmation, program_listing_t* out, listing_result_t* result) {
  if (map->fills_exit && listing->step_count > keycode_capacity(map->first_model)) {
    char text[96];
    snprintf(text, sizeof text, " The source calculator holds only %d steps.", keycode_capacity(map->first_model));
    map_message_append(result, text);
    return false;
  }
  *out = *listing;
  incompatible_list_t incompatible;
  const char* previous_target = nullptr;
  for (int i = 0; i < listing->step_count; i++) {
    const listing_step_t* step = &listing->steps[i];
    char text[64];
    const instruction_map_entry_t* entry = nullptr;
    if (map_step_text(step, map->fills_exit, text, sizeof text)) entry = instruction_map_lookup(map, reverse, text);
    const char* to = entry ? (reverse ? entry->first : entry->second) : nullptr;
    const char* note = entry ? entry->note : nullptr;
    // Works on translated codes: after a step that became "74", a "5" gets this note, but a "6"
    // following that "5" does not. A previous step without a translation does not count as a stop.
    if (map->fills_exit && to && to[0] && starts_number(to) && (i == 0 || (previous_target && strcmp(previous_target, "74") == 0)))
      note = entry_note;
    previous_target = to;
    if (note || !to || !to[0] || step->user || step->letter) {
      // A negative failing_step means no failure so far, so the caller has to hand the result over
      // in that state.
      if (result->failing_step < 0) result->failing_step = i;
      incompatible.add(result, step_name(listing->model, step, note), i);
      continue;
    }
    step_set_keycodes(&out->steps[i], to);
  }
  if (result->failing_step >= 0) {
    incompatible.finish(result);
    return false;
  }
  // Set only once every step has translated; after an incompatible step the output is a mix of
  // source and target codes under the source's model.
  snprintf(out->model, sizeof out->model, "%s", target);
  if (!map->fills_exit) return true;
  if (!confirmation) {
    char text[128];
    char upper[32];
    model_word_upper(target, upper);
    snprintf(text, sizeof text, " Clear HP-%s program memory to use the translated program's exit.", upper);
    map_message_append(result, text);
    return false;
  }
  return fill_exit(out, target);
}
