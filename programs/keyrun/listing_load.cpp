/*
 * Loads a program listing by pressing the calculator's own keys. run_load rejects unsuitable
 * models and states, then check_steps turns the steps into key plans, so a listing with an
 * untypable step is refused before the first key. keyed_load presses those plans, verifies each
 * step as it goes in, and then steps through the program a second time. A single load_t carries
 * the plans, program letters and step positions between these stages, which must run in that
 * order. The key runner's stopped flag ends the work early and outranks a step mismatch.
 */
#include "programs/keyrun/listing_load.h"

#include <cctype>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/lp_board/panamatik.h"
#include "core/sim/sim.h"
#include "core/util/strings.h"
#include "programs/keycode/register_by_name.h"
#include "programs/keymap/keymap.h"
#include "programs/keyrun/key_runner.h"
#include "programs/keyrun/memory_snapshot.h"

namespace {

enum {
  // Twelve planned keys still admit one more token, and a minus key with two digits then fills the
  // array to exactly 15.
  STEP_KEYS_MAX = 15,
  STEP_TOKEN_START_MAX = 13,  // a token may not begin once this many keys are planned
  SLOT_CLEAR_INSTRUCTIONS = 160000,
  USER_BIT = 17,
  STATUS_RESTORE_MASK = 0x4001,
};

const char* const no_clear_note = " This model has no CLEAR PRGM: steps after the listing keep their contents.";

struct planned_step_t {
  int32_t keys[STEP_KEYS_MAX];
  int count;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool hp15c_model(const char* model) { return !strcmp(model, "15c") || !strcmp(model, "15c-192"); }
bool hp67_or_97(const char* model) { return !strcmp(model, "67") || !strcmp(model, "97"); }

// The address prefixes as '|'-separated lists; true when joined equals one.
bool is_address_prefix(const char* prefixes, const char* joined) {
  if (!prefixes || !*prefixes || !*joined) return false;
  const char* p = prefixes;
  size_t n = strlen(joined);
  while (*p) {
    size_t len = strcspn(p, "|");
    if (len == n && !strncmp(p, joined, n)) return true;
    p += len;
    if (*p == '|') p++;
  }
  return false;
}

struct planner_t {
  const key_runner_t* runner;
  const char* model;
  planned_step_t* out;
  bool failed;

  // Overflow is remembered instead of written, so callers can add keys freely and test failed once
  // at the end.
  void add(int32_t code) {
    if (out->count >= STEP_KEYS_MAX) {
      failed = true;
      return;
    }
    out->keys[out->count++] = code;
  }
  int32_t digit(char c) const { return keymap_digit_code(runner->map, c - '0'); }
  int32_t label(char c) const {
    char text[2] = {(char)toupper((unsigned char)c), 0};
    return keymap_code_by_name(runner->map, text);
  }
  // A key for a character of a typed-out address: a digit's key, else the key labelled with it.
  int32_t typed(char c) const { return is_digit(c) ? digit(c) : label(c); }
};

// The keys of one listing step; false when a token cannot be typed.
bool plan_step(const key_runner_t* runner, const char* model, const listing_step_t* step, planned_step_t* out) {
  *out = planned_step_t{};
  planner_t p{runner, model, out, false};
  const keycode_desc_t* d = runner->desc;
  // On the 97 these two steps are typed with other keys than their codes: 16 21 4 becomes 22, the
  // decimal point, digit 8 and E, while 16 22 4 takes digit 6.
  if (!strcmp(model, "97") && step->code_count == 3 && !strcmp(step->codes[0], "16") &&
      (!strcmp(step->codes[1], "21") || !strcmp(step->codes[1], "22")) &&
      (!strcmp(step->codes[2], "4") || !strcmp(step->codes[2], "04"))) {
    p.add(22);
    p.add(keymap_decimal_point_code(runner->map));
    p.add(p.digit(step->codes[1][1] == '1' ? '8' : '6'));
    p.add(keymap_code_by_name(runner->map, "E"));
    return !p.failed;
  }
  char joined[64] = "";
  bool joined_ok = true, addressing = false;
  for (int i = 0; i < step->code_count; i++) {
    const char* t = step->codes[i];
    if (out->count >= STEP_TOKEN_START_MAX) return false;
    // After a prefix the rest of the step is an address typed character by character, so "12"
    // gives the keys 1 and 2, not key code 12. A token with a leading point still takes the
    // decimal point branch.
    if (addressing && t[0] != '.') {
      for (const char* c = t; *c; c++) p.add(p.typed(*c));
    } else if (isalpha((unsigned char)t[0])) {
      if (!t[1]) {
        p.add(p.label(t[0]));
      } else if (d->letters && is_digit(t[1]) && !t[2]) {
        p.add(p.label(t[0]));
        p.add(p.digit(t[1]));
      } else {
        return false;
      }
    } else if (d->minus_key && t[0] == '-' && is_digit(t[1]) && is_digit(t[2]) && !t[3]) {
      p.add(atoi(d->minus_key));
      p.add(p.digit(t[1]));
      p.add(p.digit(t[2]));
    } else if (t[0] == '.') {
      p.add(keymap_decimal_point_code(runner->map));
      bool hex = str_starts_with_nocase(model, "16c");
      for (const char* c = t + 1; *c; c++) {
        if (is_digit(*c))
          p.add(p.digit(*c));
        else if (hex && isxdigit((unsigned char)*c))
          p.add(p.label(*c));
        else
          return false;
      }
    } else {
      char* end = nullptr;
      long v = strtol(t, &end, 10);
      if (end == t || *end) return false;
      // One-digit values name digit keys, whose codes come from the keymap; larger ones are key
      // codes already. "7" is looked up, "42" is passed on as 42.
      p.add(v >= 0 && v <= 9 ? p.digit((char)('0' + v)) : (int32_t)v);
    }
    // Whether the tokens so far spell an address prefix.
    if (joined_ok) {
      // Tokens are joined as numbers, so "04" enters as "4". The test follows the typing, so a
      // prefix affects only the tokens after it. A token that is not a number ends the search for
      // good.
      char* end = nullptr;
      long v = strtol(t, &end, 10);
      size_t n = strlen(joined);
      if (end == t || *end || snprintf(joined + n, sizeof joined - n, n ? " %ld" : "%ld", v) >= (int)(sizeof joined - n))
        joined_ok = false;
      else if (is_address_prefix(d->prefixes, joined))
        addressing = true;
    }
  }
  return !p.failed;
}

bool keys_on_skin(const key_calc_t* calc, const planned_step_t* plan) {
  for (int i = 0; i < plan->count; i++)
    if (plan->keys[i] == INT32_MIN || !key_calc_has_button(calc, plan->keys[i])) return false;
  return plan->count > 0;
}

// A step without a letter belongs to the nearest lettered step before it, or else to the first one
// after it, or else to A. With the letters none, B, none, C the four steps give B, B, B, C.
char step_letter(const program_listing_t* listing, int index) {
  char letter = 0;
  for (int i = 0; i <= index; i++)
    if (listing->steps[i].letter) letter = listing->steps[i].letter;
  if (letter) return letter;
  for (int i = index + 1; i < listing->step_count; i++)
    if (listing->steps[i].letter) return listing->steps[i].letter;
  return 'A';
}

struct load_t {
  const key_calc_t* calc;
  const program_listing_t* listing;
  load_options_t options;
  bool defaults;  // no options given
  listing_result_t* result;
  const keycode_desc_t* desc;
  const char* model;
  key_runner_t runner;
  planned_step_t plans[LISTING_MAX_STEPS];
  char letters[LISTING_MAX_STEPS];   // program of each step on the lettered model
  int numbers[LISTING_MAX_STEPS];    // position of each step within its program
  char clear_set[5];
  memory_snapshot_t snapshot;
  bool have_snapshot;
};

// Also used for success, with status 0, because it sets status and message together. A step of -1
// leaves failing_step as it was.
uint32_t fail(load_t* l, uint32_t status, int step, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;
uint32_t fail(load_t* l, uint32_t status, int step, const char* format, ...) {
  l->result->status = status;
  if (step >= 0) l->result->failing_step = step;
  va_list args;
  va_start(args, format);
  vsnprintf(l->result->message, sizeof l->result->message, format, args);
  va_end(args);
  return status;
}

uint32_t check_steps(load_t* l) {
  const program_listing_t* ls = l->listing;
  for (int i = 0; i < ls->step_count; i++) {
    const listing_step_t* s = &ls->steps[i];
    if (!plan_step(&l->runner, l->model, s, &l->plans[i]) || !keys_on_skin(l->calc, &l->plans[i]))
      return fail(l, 5, i, "Listing line %d: keycodes %s%s%s%s are not keys on the %s.", s->line, s->codes[0],
                  s->code_count >= 2 ? " " : "", s->code_count >= 2 ? s->codes[1] : "", s->code_count > 2 ? " ..." : "",
                  l->model);
  }
  for (int i = 0; i < ls->step_count; i++)
    if (ls->steps[i].user && !hp15c_model(l->model))
      return fail(l, 5, i, "Listing line %d: a USER-mode step (\"u\") is only possible on the HP-15C.", ls->steps[i].line);
  int position = 0;
  bool seen[4] = {};
  for (int i = 0; i < ls->step_count; i++) {
    char letter = l->desc->letters ? step_letter(ls, i) : 0;
    if (letter) {
      // A letter may start only one block: A, A, B, A fails at the fourth step. Testing i == 0
      // first keeps letters[i - 1] inside the array.
      bool change = i == 0 || letter != l->letters[i - 1];
      if (letter < 'A' || letter > 'D' || (change && seen[letter - 'A']))
        return fail(l, 5, i, "Listing line %d: each HP-95C program A through D must occupy a single block.",
                    ls->steps[i].line);
      if (change) position = 0;
      seen[letter - 'A'] = true;
    }
    l->letters[i] = letter;
    l->numbers[i] = ++position;
    if (ls->steps[i].number >= 0 && ls->steps[i].number != position)
      return fail(l, 5, i, "Listing line %d: step number %d, expected %d.", ls->steps[i].line, ls->steps[i].number,
                  position);
  }
  if (l->desc->letters) {
    char slot = l->options.slot;
    if (slot && (slot < 'A' || slot > 'D')) return fail(l, 5, -1, "Select a program slot A through D.");
    size_t n = 0;
    for (char c = 'A'; c <= 'D'; c++)
      if (seen[c - 'A']) l->clear_set[n++] = c;
    // A chosen slot joins the set when the listing names no program or add_slot asks for it;
    // otherwise the check below refuses a slot the listing lacks. strchr can run before the
    // terminator is stored because load_t starts zeroed.
    if (slot && (n == 0 || l->options.add_slot) && !strchr(l->clear_set, slot)) l->clear_set[n++] = slot;
    l->clear_set[n] = 0;
    if (slot && !strchr(l->clear_set, slot)) return fail(l, 5, -1, "Select a slot named in the listing.");
  }
  return 0;
}

bool shows_top(load_t* l, char letter, display_step_t* shown) {
  return key_runner_read_step(&l->runner, shown) && shown->number == 0 && (!letter || shown->letter == letter);
}

void set_run(load_t* l) {
  if (!key_runner_set_mode(&l->runner, false)) key_runner_set_mode(&l->runner, false);
}

void clear_program_memory(load_t* l) {
  key_runner_t* r = &l->runner;
  if (l->desc->letters) {
    const char* set = l->clear_set[0] ? l->clear_set : "ABCD";
    for (const char* c = set; *c; c++) {
      key_runner_press(r, 62);
      // Maps A to D onto key codes 31 to 34 ('A' is 65, and 65 - 34 is 31).
      key_runner_press(r, *c - 34);
      // Tops the settle time up to 160000 instructions, so a slot's clear has that long before the
      // next key.
      int64_t more = (int64_t)SLOT_CLEAR_INSTRUCTIONS - r->settle_cycles;
      if (more > 0) key_runner_run(r, more);
    }
  } else if (l->desc->clear_keys) {
    key_runner_keys(r, l->desc->clear_keys);
  }
}

bool user_annunciator(const key_calc_t* calc) {
  const uint64_t* words = key_calc_display_words(calc);
  return words && ((words[2] >> USER_BIT) & 1);
}

// Keys every step, confirming each; the index of the failing step or -1.
int key_steps(load_t* l, display_step_t* last) {
  key_runner_t* r = &l->runner;
  const program_listing_t* ls = l->listing;
  bool user = hp15c_model(l->model) && user_annunciator(l->calc);
  const bool user_before = user;
  int failing = -1;
  for (int i = 0; i < ls->step_count && failing < 0; i++) {
    const listing_step_t* s = &ls->steps[i];
    // Each lettered program is keyed from its own step 0; unless the display shows that step, the
    // keys could go into the wrong place.
    if (i > 0 && l->letters[i] != l->letters[i - 1]) {
      key_runner_goto_top(r, l->letters[i]);
      if (!shows_top(l, l->letters[i], last)) {
        failing = i;
        break;
      }
    }
    // 42 45 switches USER both ways, so it is pressed only when the wanted state differs. Starting
    // with USER off, steps u, u, plain press it before the first and the third.
    if (s->user != user && hp15c_model(l->model)) {
      key_runner_keys(r, "42 45");
      user = s->user;
    }
    for (int k = 0; k < l->plans[i].count; k++)
      if (!key_runner_press(r, l->plans[i].keys[k])) break;
    // -1 here does not mean success; the caller tests stopped before it trusts the result.
    if (r->stopped) return -1;
    l->result->steps_keyed++;
    if (!key_runner_verify_step(r, s, l->letters[i], l->numbers[i], last)) failing = i;
    char text[DISPLAY_STEP_TEXT];
    display_step_format(last, text);
    listing_result_append(l->result, "%s\n", text);
  }
  // Puts USER back to the state found before the first step, after a failed step too.
  if (!r->stopped && user != user_before) key_runner_keys(r, "42 45");
  return failing;
}

// Steps through the whole program and compares it; the failing step or -1.
int read_back(load_t* l, display_step_t* last) {
  key_runner_t* r = &l->runner;
  const program_listing_t* ls = l->listing;
  l->result->readback[0] = 0;
  // With top_in_run the jump to step 0 is made in RUN mode and PRGM follows; otherwise the
  // calculator is still in PRGM mode from keying.
  if (l->desc->top_in_run) {
    set_run(l);
    key_runner_goto_top(r, l->letters[0]);
    key_runner_set_mode(r, true);
  } else {
    key_runner_goto_top(r, l->letters[0]);
  }
  bool lp = l->calc->sim && panamatik_present(l->calc->sim);
  for (int i = 0; i < ls->step_count; i++) {
    if (i > 0 && l->letters[i] != l->letters[i - 1]) key_runner_goto_top(r, l->letters[i]);
    key_runner_keys(r, l->desc->sst_keys);
    bool read = lp ? key_runner_verify_step(r, &ls->steps[i], l->letters[i], l->numbers[i], last)
                   : key_runner_read_step(r, last);
    if (!read) return i;
    char text[DISPLAY_STEP_TEXT];
    display_step_format(last, text);
    listing_result_append(l->result, "%s\n", text);
    // Number, program letter and key codes must agree before a step counts as confirmed. On a
    // mismatch last keeps what was shown, for the caller's message.
    bool expected = last->number == l->numbers[i] && (!l->letters[i] || last->letter == l->letters[i]);
    if (!expected || !listing_step_matches(&ls->steps[i], last)) return i;
    l->result->steps_confirmed++;
  }
  return -1;
}

uint32_t keyed_load(load_t* l) {
  key_runner_t* r = &l->runner;
  const key_calc_t* calc = l->calc;
  uint64_t status_before = 0;
  bool have_status = hp67_or_97(l->model) &&
                     read_register_by_name(calc->sim, sim_get_next_chip(calc->sim, nullptr), "s", 0, &status_before);
  key_calc_release_all_keys(calc);
  key_runner_wake(r);
  set_run(l);
  key_runner_wake(r);
  const bool clearing = l->defaults || l->options.clear_first;
  if (l->desc->top_in_run) key_runner_goto_top(r, l->letters[0]);
  key_runner_set_mode(r, true);
  // Clearing is done in PRGM mode. Without top_in_run the jump to step 0 comes after it, so keying
  // starts from the top whatever position clearing left.
  if (clearing) clear_program_memory(l);
  if (!l->desc->top_in_run) key_runner_goto_top(r, l->letters[0]);
  display_step_t last{};
  if (!r->stopped && !shows_top(l, l->letters[0], &last)) {
    const char* shown = key_calc_display_text(calc);
    char text[64];
    // Copied before set_run, because leaving PRGM mode changes the display the message quotes.
    snprintf(text, sizeof text, "%s", shown ? shown : "");
    set_run(l);
    return fail(l, 6, -1, "Could not reach program step 0 in PRGM mode (display \"%s\").", text);
  }
  int failing = r->stopped ? -1 : key_steps(l, &last);
  if (!r->stopped && failing < 0) failing = read_back(l, &last);
  if (!r->stopped) {
    set_run(l);
    if (l->desc->top_in_run) key_runner_goto_top(r, l->letters[0]);
  }
  if (r->stopped)
    return fail(l, 3, -1, "The calculator stopped (paused or at a breakpoint) after %d steps.", l->result->steps_keyed);
  if (failing >= 0) {
    char text[DISPLAY_STEP_TEXT];
    display_step_format(&last, text);
    return fail(l, 7, failing, "Step %d (listing line %d) did not load correctly: the calculator shows \"%s\".",
                failing + 1, l->listing->steps[failing].line, text);
  }
  if (have_status) {
    uint64_t now = 0;
    chip_t* cpu = sim_get_next_chip(calc->sim, nullptr);
    int reg = sim_find_chip_register(calc->sim, cpu, "s");
    if (reg >= 0 && sim_read_register(calc->sim, cpu, reg, 0, &now)) {
      // Takes only bits 0 and 14 from the old value and keeps the rest as it is now: old 0x4000
      // and current 0x0003 give 0x4002.
      now = (now & ~(uint64_t)STATUS_RESTORE_MASK) | (status_before & STATUS_RESTORE_MASK);
      sim_write_register(calc->sim, cpu, reg, 0, &now);
    }
  }
  // Without clear keys or slots, old steps beyond the listing survive even when clearing was asked
  // for, and the message says so.
  bool note = clearing && !l->desc->clear_keys && !l->desc->letters;
  return fail(l, 0, -1, "Loaded and verified %d steps (%u keys).%s", l->listing->step_count, r->keys_pressed,
              note ? no_clear_note : "");
}

uint32_t run_load(load_t* l) {
  const key_calc_t* calc = l->calc;
  if (!calc || !calc->sim || !*key_calc_model(calc) || !l->listing) return fail(l, 1, -1, "No calculator is loaded.");
  l->model = key_calc_model(calc);
  l->desc = keycode_model_find(l->model);
  if (!l->desc) return fail(l, 1, -1, "Program listings are not supported on this model (%s).", l->model);
  const char* variant = key_calc_listing_model(calc);
  // A listing for the variant's name is accepted too, but only where that name differs from the
  // model's own.
  if (!keycode_model_matches(l->model, l->listing->model) &&
      !(strcmp(variant, l->model) && keycode_model_matches(variant, l->listing->model)))
    return fail(l, 2, -1, "The listing is for model %s, but the calculator is %s.", l->listing->model, l->model);
  if (l->desc->capacity > 0 && l->desc->capacity < l->listing->step_count)
    return fail(l, 4, -1, "The listing has %d steps; this model holds %d.", l->listing->step_count, l->desc->capacity);
  if (!key_calc_running(calc)) return fail(l, 3, -1, "Resume the calculator before loading a program.");
  uint32_t press = (uint32_t)(l->options.press_cycles > 0 ? l->options.press_cycles : 0);
  uint32_t settle = (uint32_t)(l->options.settle_cycles > 0 ? l->options.settle_cycles : 0);
  if (panamatik_present(calc->sim)) {
    uint32_t rate = key_calc_instruction_rate(calc);
    // Zero would mean the descriptor's timing, so the derived values are at least 1: a rate of
    // 3000 gives 600 and 1500, a rate of 4 gives 1 and 2.
    if (!press) press = rate / 5 ? rate / 5 : 1;
    if (!settle) settle = rate / 2 ? rate / 2 : 1;
  }
  key_runner_init(&l->runner, calc, l->desc, press, settle);
  if (uint32_t status = check_steps(l)) return status;
  if (l->options.save_memory) {
    if (key_calc_card_busy(calc))
      return fail(l, 6, -1, "Wait for the card transport to finish before loading a program.");
    // Taken before the first key, so it holds the program as it was.
    if (!memory_snapshot_take(calc->sim, &l->snapshot))
      return fail(l, 8, -1, "Could not save calculator memory before loading the program.");
    l->have_snapshot = true;
  }
  uint32_t status = keyed_load(l);
  l->result->keys_pressed = l->runner.keys_pressed;
  l->result->instructions_used = key_runner_used(&l->runner);
  key_calc_repaint(calc);
  key_calc_memory_changed(calc);
  // The original failure status stands even after a successful restore; only the outcome text is
  // appended, cut to the space left in message.
  if (status && l->have_snapshot) {
    bool restored = memory_snapshot_restore(calc->sim, &l->snapshot);
    size_t n = strlen(l->result->message);
    snprintf(l->result->message + n, sizeof l->result->message - n, "%s",
             restored ? " The previous program was restored." : " Could not fully restore calculator memory.");
  }
  return status;
}

}  // namespace

listing_result_t* load_listing_shared_result() {
  static listing_result_t shared;
  return &shared;
}

uint32_t load_listing(const key_calc_t* calc, const program_listing_t* listing, const load_options_t* options,
                      listing_result_t* result) {
  listing_result_t* r = result ? result : load_listing_shared_result();
  listing_result_clear(r);
  // On the heap because it holds arrays for LISTING_MAX_STEPS steps. The empty parentheses zero
  // it, so without options there is no slot, no snapshot and no timing override, while defaults
  // still asks for clearing.
  auto l = std::make_unique<load_t>();
  l->calc = calc;
  l->listing = listing;
  l->defaults = !options;
  if (options) l->options = *options;
  l->result = r;
  return run_load(l.get());
}
