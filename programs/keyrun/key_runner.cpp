/*
 * Drives a calculator by its keys, with time counted in emulated instructions. A press holds the
 * key for press_cycles, releases it and runs settle_cycles more; key texts, mode changes, going to
 * the top and waking are built on that. key_runner_init must come first, because the other
 * operations take the calculator, the key map and the timings from the runner. They share the
 * stopped flag, which refuses further presses and is cleared only by a new set-up. Results are
 * judged from the display text, parsed as a program step.
 */
#include "programs/keyrun/key_runner.h"

#include <cctype>
#include <initializer_list>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/lp_board/panamatik.h"
#include "core/sim/sim.h"
#include "programs/keymap/keymap.h"

namespace {

// With the slices used below, the limits come to about one second for reading a step (50 of 1/50
// s), 0.2 s for the LP verify (50 of 1/250 s), and one or four seconds for waking (20 or 80 of
// 1/20 s).
enum { READ_TRIES = 50, VERIFY_TRIES_LP = 50, WAKE_TRIES = 20, WAKE_TRIES_LP = 80, LP_SLEEP_KEY = 71 };

// The instructions in 1/divisor of a second: rate 3000 and divisor 50 give 60. The result is at
// least 1, even for an unknown rate of 0, because key_calc_run ignores a count of 0 and the
// waiting loops would then make no progress.
uint32_t rate_part(const key_runner_t* r, uint32_t divisor) {
  uint32_t rate = key_calc_instruction_rate(r->calc);
  uint32_t n = rate / divisor;
  return n ? n : 1;
}

// A token of one or two characters that starts with a digit is its decimal
// value; a single character is upper-cased, and so is the character after a
// point.
void normalise_code(const char* code, char out[8]) {
  size_t n = strlen(code);
  if (n >= 1 && n <= 2 && isdigit((unsigned char)code[0]) && (n == 1 || isdigit((unsigned char)code[1]))) {
    // Going through the number drops a leading zero, so "07" and "7" compare equal.
    snprintf(out, 8, "%d", atoi(code));
    return;
  }
  snprintf(out, 8, "%s", code);
  if (n == 1) out[0] = (char)toupper((unsigned char)out[0]);
  if (n == 2 && out[0] == '.') out[1] = (char)toupper((unsigned char)out[1]);
}

bool display_contains(const key_runner_t* r, const char* what) {
  const char* t = key_calc_display_text(r->calc);
  return t && strstr(t, what);
}

bool shows_number(const display_step_t* s, char letter, int number) {
  // A letter of 0 means that the program has none, and the number alone decides.
  return s->number == number && (!letter || s->letter == letter);
}

}  // namespace

void key_runner_init(key_runner_t* runner, const key_calc_t* calc, const keycode_desc_t* desc, uint32_t press,
                     uint32_t settle) {
  *runner = key_runner_t{};
  // Must be set before the timings, since rate_part reads the calculator from the runner.
  runner->calc = calc;
  runner->desc = desc;
  runner->map = keymap_model_find(key_calc_model(calc));
  runner->press_cycles = press ? press : desc && desc->press_cycles ? (uint32_t)desc->press_cycles : rate_part(runner, 20);
  runner->settle_cycles =
      settle ? settle : desc && desc->settle_cycles ? (uint32_t)desc->settle_cycles : rate_part(runner, 5);
  runner->start_cycles = calc->sim ? sim_get_cycle_count(calc->sim) : 0;
}

bool key_runner_run(key_runner_t* runner, int64_t n) {
  key_calc_run(runner->calc, n);
  // The flag stays set even if the calculator runs again later, so one interruption makes the rest
  // of a key sequence fail.
  if (!key_calc_running(runner->calc)) runner->stopped = true;
  return !runner->stopped;
}

uint64_t key_runner_used(const key_runner_t* runner) {
  if (!runner->calc->sim) return 0;
  return sim_get_cycle_count(runner->calc->sim) - runner->start_cycles;
}

bool key_runner_press(key_runner_t* runner, int32_t code) {
  // INT32_MIN is the key map's "no such key". It marks the runner as stopped too, so the keys
  // after a missing one are not pressed out of context.
  if (runner->stopped || code == INT32_MIN || !key_calc_has_button(runner->calc, code)) {
    runner->stopped = true;
    return false;
  }
  key_calc_key(runner->calc, code, true);
  key_calc_run(runner->calc, runner->press_cycles);
  // Released before the running test, so a calculator that stopped during the press is not left
  // with the key down.
  key_calc_key(runner->calc, code, false);
  runner->keys_pressed++;
  if (!key_calc_running(runner->calc)) {
    runner->stopped = true;
    return false;
  }
  return key_runner_run(runner, runner->settle_cycles);
}

bool key_runner_keys(key_runner_t* runner, const char* text) {
  if (!text) return true;
  const char* p = text;
  while (*p) {
    while (*p == ' ') p++;
    if (!*p) break;
    size_t n = strcspn(p, " ");
    // A token that is too long fails before any press and leaves the stopped flag alone.
    if (n > KEY_RUNNER_TOKEN_MAX) return false;
    char token[KEY_RUNNER_TOKEN_MAX + 1];
    memcpy(token, p, n);
    token[n] = 0;
    p += n;
    int32_t code = INT32_MIN;
    if (!strcmp(token, ".")) {
      code = keymap_decimal_point_code(runner->map);
    } else if (n == 1 && isdigit((unsigned char)token[0])) {
      // Only a single digit means the digit key: "5" presses the key labelled 5, while "05" falls
      // through to key code 5.
      code = keymap_digit_code(runner->map, token[0] - '0');
    } else {
      char* end = nullptr;
      long v = strtol(token, &end, 10);
      // A token that is not entirely a number keeps INT32_MIN, which key_runner_press refuses.
      if (end != token && !*end) code = (int32_t)v;
    }
    if (!key_runner_press(runner, code)) return false;
  }
  return true;
}

bool key_runner_goto_top(key_runner_t* runner, char letter) {
  if (!runner->desc) return false;
  if (!runner->desc->letters) return key_runner_keys(runner, runner->desc->top_keys);
  char keys[16];
  // The letter becomes a two-digit key code, 'A' (65) giving 31 and 'E' (69) giving 35, so
  // key_runner_keys does not take it for a digit key.
  int n = snprintf(keys, sizeof keys, "%s %d", runner->desc->top_keys, letter - 34);
  // A cut-off key text is rejected, as its last token could name another key.
  if (n < 0 || (size_t)n >= sizeof keys) return false;
  return key_runner_keys(runner, keys);
}

bool key_runner_shows_step(const key_runner_t* runner, display_step_t* step) {
  display_step_t scratch;
  return parse_display_step(runner->desc, key_calc_display_text(runner->calc), step ? step : &scratch);
}

bool key_runner_set_mode(key_runner_t* runner, bool prgm) {
  const keycode_desc_t* d = runner->desc;
  if (!d) return false;
  if (d->mode_switch >= 0) {
    key_calc_set_switch(runner->calc, d->mode_switch, prgm ? d->prgm_position : d->run_position);
    key_calc_repaint(runner->calc);
    // The display needs time to follow the switch; the result is then taken from what it shows,
    // not from the switch request.
    key_runner_run(runner, 4 * (int64_t)runner->settle_cycles);
  } else if (key_runner_shows_step(runner, nullptr) != prgm) {
    if (!key_runner_keys(runner, d->toggle_keys)) return false;
    key_runner_run(runner, runner->settle_cycles);
  }
  return key_runner_shows_step(runner, nullptr) == prgm;
}

bool key_runner_read_step(key_runner_t* runner, display_step_t* step) {
  for (int i = 0; i < READ_TRIES; i++) {
    if (key_runner_shows_step(runner, step)) return true;
    if (!key_runner_run(runner, rate_part(runner, 50))) return false;
  }
  return false;
}

bool key_runner_verify_step(key_runner_t* runner, const listing_step_t* listing, char letter, int number,
                            display_step_t* step) {
  // Here the display may still show the previous step, so a mismatch is read again until letter,
  // number and codes all fit or the tries run out. On other models the first readable step
  // decides. The caller must pass a step, because the comparison reads it.
  if (runner->calc->sim && panamatik_present(runner->calc->sim)) {
    for (int i = 0; i < VERIFY_TRIES_LP; i++) {
      if (key_runner_shows_step(runner, step) && shows_number(step, letter, number) &&
          listing_step_matches(listing, step))
        return true;
      if (!key_runner_run(runner, rate_part(runner, 250))) return false;
    }
    return false;
  }
  return key_runner_read_step(runner, step) && shows_number(step, letter, number) &&
         listing_step_matches(listing, step);
}

void key_runner_wake(key_runner_t* runner) {
  sim_t* sim = runner->calc->sim;
  if (sim && panamatik_present(sim)) {
    if (!panamatik_switched_on(sim)) {
      key_calc_set_switch(runner->calc, 0, 1);
      key_runner_run(runner, runner->settle_cycles);
    } else if (panamatik_sleeping(sim)) {
      key_runner_press(runner, LP_SLEEP_KEY);
    }
    // Blank or "HP-" text means that the start is still under way; keys wait until both are gone
    // or the tries end.
    for (int i = 0; i < WAKE_TRIES_LP && !runner->stopped &&
                    (key_calc_display_blank(runner->calc) || display_contains(runner, "HP-"));
         i++)
      key_runner_run(runner, rate_part(runner, 20));
  } else if (key_calc_display_blank(runner->calc)) {
    int32_t on = key_runner_label_code(runner, "ON");
    if (on != INT32_MIN) key_runner_press(runner, on);
    for (int i = 0; i < WAKE_TRIES && !runner->stopped && key_calc_display_blank(runner->calc); i++)
      key_runner_run(runner, rate_part(runner, 20));
  }
  if (display_contains(runner, "Error") || (runner->desc && runner->desc->letters && display_contains(runner, "5EE"))) {
    // The first of these labels found in the map is pressed once and the others are skipped, so
    // the error is cleared with a single key.
    for (const char* label : {"←", "BSP", "CLx"}) {
      int32_t code = key_runner_label_code(runner, label);
      if (code != INT32_MIN) {
        key_runner_press(runner, code);
        break;
      }
    }
  }
}

int32_t key_runner_label_code(const key_runner_t* runner, const char* label) {
  return keymap_code_by_name(runner->map, label);
}

bool listing_step_matches(const listing_step_t* listing, const display_step_t* shown) {
  if (!listing || !shown || listing->code_count != shown->code_count || listing->user != (shown->user != 0))
    return false;
  for (int i = 0; i < listing->code_count; i++) {
    char a[8], b[8];
    // Both sides are brought to one form, so a listing's "7" matches a displayed "07", and "a"
    // matches "A".
    normalise_code(listing->codes[i], a);
    normalise_code(shown->codes[i], b);
    if (strcmp(a, b)) return false;
  }
  return true;
}

void display_step_format(const display_step_t* step, char out[DISPLAY_STEP_TEXT]) {
  char piece[DISPLAY_STEP_TEXT];
  if (step->letter)
    snprintf(piece, sizeof piece, "%c-%03d ", step->letter, step->number);
  else
    snprintf(piece, sizeof piece, "%02d ", step->number);
  snprintf(out, DISPLAY_STEP_TEXT, "%s", piece);
  size_t n = strlen(out);
  for (int i = 0; i < step->code_count && i < DISPLAY_STEP_CODES && n < DISPLAY_STEP_TEXT - 1; i++) {
    // The head already ends in a blank, so letter A, step 5, codes 42 and 21 give "A-005  42 21"
    // with two blanks. The length is measured again after each piece because snprintf returns the
    // untruncated length.
    snprintf(out + n, DISPLAY_STEP_TEXT - n, " %s", step->codes[i]);
    n = strlen(out);
  }
  if (step->user && n < DISPLAY_STEP_TEXT - 1) snprintf(out + n, DISPLAY_STEP_TEXT - n, " u");
}
