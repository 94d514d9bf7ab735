/*
 * Runs a text script against a calculator, one statement per line, and collects a report and a
 * status. key_script_run sets up and wakes a key runner, then cuts each line's comment and hands
 * the rest to run_line, which picks the handler by the word before the colon. Handlers press keys,
 * look names up through key_script_key, and compare the display or printed lines with what the
 * script expects. A failed comparison is only counted and the script goes on, whereas a missing
 * key, a bad statement or a stopped calculator ends it through fail. The state of one run lives in
 * script_t.
 */
#include "programs/keyrun/key_script.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "core/util/strings.h"
#include "programs/keymap/keymap.h"
#include "programs/keyrun/alpha_keys.h"
#include "programs/keyrun/key_runner.h"

namespace {

// Looks are a tenth of a second of emulated time apart, as the loops run part(s, 10) between them.
// 16 equal reads therefore span about 1.5 s and 315 reads about 31 s; the 67 gets about 7 s and 67
// s.
enum {
  SETTLE_READS = 16,
  SETTLE_READS_67 = 71,
  CHECK_READS = 315,
  CHECK_READS_67 = 670,
  AWAKE_READS = 300,
  PRINT_LOOKS = 300,
  STOP_RUNS = 300,
  TEXT_MAX = 512,
  WAIT_SECONDS_MAX = 3600,
};

struct alias_t {
  const char* token;
  const char* label;
};
// Plain spellings for labels that are hard to type. They are tried only after the token itself was
// not found in the key map, so a real label always wins over an alias.
const alias_t aliases[] = {
    {"ENTER", "ENTER↑"}, {"ENTER^", "ENTER↑"}, {"SAVE", "SAVE↑"}, {"x<>y", "x≷y"}, {"X<>Y", "x≷y"},
    {"RDN", "R↓"},       {"R!", "R↓"},         {"RUP", "R↑"},     {"SQRT", "√x"},  {"sqrt", "√x"},
    {"y^x", "yˣ"},       {"Y^X", "yˣ"},        {"x^y", "xʸ"},     {"e^x", "eˣ"},   {"10^x", "10ˣ"},
    {"x^2", "x²"},       {"*", "×"},           {"/", "÷"},        {"-", "−"},      {"S+", "Σ+"},
    {"SIGMA+", "Σ+"},    {"<-", "←"},          {"BKSP", "←"},     {"PI", "π"},     {"pi", "π"},
};

// The shifted characters of an ALPHA text and the letters whose keys type them.
const char shifted_chars[] = "abcde%<>$";
// Paired with shifted_chars by position, so both strings must keep the same length and order: '%'
// at index 5 is typed with shift and G.
const char shifted_letters[] = "ABCDEGIJP";

struct script_t {
  const key_calc_t* calc;
  key_script_result_t* r;
  key_runner_t runner;
  const char* model;
  uint32_t rate;
  bool hp67;
  bool hp41;
  // Index of the next printed line to look at. Lines below it were printed before the script or
  // were already used by a print statement.
  int printed_seen;
};

// Declared apart from its definition to carry the format attribute, which lets the compiler check
// the arguments; 3 and 4 are the positions of the format and of its first argument.
int32_t fail(script_t* s, int32_t status, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
int32_t fail(script_t* s, int32_t status, const char* format, ...) {
  s->r->status = status;
  va_list args;
  va_start(args, format);
  vsnprintf(s->r->message, sizeof s->r->message, format, args);
  va_end(args);
  // Returned so that a handler can set the message and leave in one statement.
  return status;
}

// The instructions in 1/divisor of a second, at least 1, because a run of 0 is ignored.
uint32_t part(const script_t* s, uint32_t divisor) {
  uint32_t n = s->rate / divisor;
  return n ? n : 1;
}

// 3 when the calculator stopped, else 5.
int32_t failed_status(const script_t* s) { return key_calc_running(s->calc) ? 5 : 3; }

// The display with leading blanks dropped and white space collapsed.
void shown_text(const script_t* s, char out[TEXT_MAX]) {
  const char* t = key_calc_display_text(s->calc);
  if (!t) t = "";
  while (*t == ' ' || *t == '\t') t++;
  snprintf(out, TEXT_MAX, "%s", t);
  text_collapse_blanks(out);
}

bool is_number_token(const char* t) {
  if (isdigit((unsigned char)t[0])) return true;
  // A lone "-" or "." is not a number and is looked up as a key instead; "-5", ".5" and "-.5" are
  // numbers.
  return (t[0] == '-' || t[0] == '.') && (isdigit((unsigned char)t[1]) || t[1] == '.');
}

bool press_number(script_t* s, const char* t) {
  const keymap_t* map = s->runner.map;
  bool negative = t[0] == '-';
  for (const char* c = t + (negative ? 1 : 0); *c; c++) {
    int32_t code = isdigit((unsigned char)*c) ? keymap_digit_code(map, *c - '0')
                   : *c == '.'                ? keymap_decimal_point_code(map)
                                              : INT32_MIN;
    if (code == INT32_MIN || !key_runner_press(&s->runner, code)) return false;
  }
  // The sign comes last, since CHS changes the number already keyed in: "-2.5" presses 2, point,
  // 5, CHS.
  return !negative || key_runner_press(&s->runner, keymap_code_by_name(map, "CHS"));
}

bool equals_expected(const char* shown, const char* expected) {
  return !strcmp(shown, expected) || (!strcmp(expected, "Error") && !strcmp(shown, "Error ."));
}

// Passes only when the expected text has stood unchanged for the settle count, so a value that
// merely flashes by during a calculation is not accepted. A wrong but steady display is watched
// until the reads run out, as the program may still be working.
void check_display(script_t* s, int line, const char* keys, const char* expected) {
  const int settle = s->hp67 ? SETTLE_READS_67 : SETTLE_READS, reads = s->hp67 ? CHECK_READS_67 : CHECK_READS;
  char shown[TEXT_MAX] = "", previous[TEXT_MAX] = "";
  int same = 0;
  bool pass = false;
  for (int i = 0; i < reads; i++) {
    shown_text(s, shown);
    // The first read counts as 1 without a comparison, because previous is still empty and would
    // equal a blank display.
    same = i > 0 && !strcmp(shown, previous) ? same + 1 : 1;
    memcpy(previous, shown, sizeof previous);
    if (equals_expected(shown, expected) && same >= settle) {
      pass = true;
      break;
    }
    if (!key_runner_run(&s->runner, part(s, 10))) break;
  }
  // Counted before the outcome, so a failed check leaves the passed count behind and shows in the
  // final status.
  s->r->checks_run++;
  if (pass) s->r->checks_passed++;
  key_script_report(s->r, "%s line %d: %s => %s (shown %s)\n", pass ? "PASS" : "FAIL", line, keys, expected, shown);
}

// The HP-41 goes to sleep when it has finished; at most 300 looks.
void wait_until_asleep(script_t* s) {
  sim_t* sim = s->calc->sim;
  chip_t* cpu = sim_get_next_chip(sim, nullptr);
  int reg = cpu ? sim_find_chip_register(sim, cpu, "awake") : -1;
  int zeros = 0;
  for (int i = 0; i < AWAKE_READS && zeros < 2; i++) {
    if (!key_runner_run(&s->runner, part(s, 10))) return;
    uint64_t awake = 0;
    // A CPU without a readable "awake" register counts as asleep, so the wait ends after two runs
    // rather than the full limit.
    if (reg < 0 || !sim_read_register(sim, cpu, reg, 0, &awake)) awake = 0;
    // Two looks in a row must find it asleep; one awake look starts the count again.
    zeros = awake ? 0 : zeros + 1;
  }
}

// Splits "TOKENS => EXPECTED"; expected is collapsed, empty without "=>".
void split_expected(char* text, char expected[TEXT_MAX]) {
  // Edits the text in place: " 2 ENTER 3 + => 5.00" leaves " 2 ENTER 3 +" in text and puts "5.00"
  // in expected. The expected part is collapsed the same way as the display text, so differences
  // in spacing do not fail a check.
  expected[0] = 0;
  char* arrow = strstr(text, "=>");
  if (!arrow) return;
  *arrow = 0;
  snprintf(expected, TEXT_MAX, "%s", trim_spaces(arrow + 2));
  text_collapse_blanks(expected);
  trim_trailing(text);
}

int32_t after_keys(script_t* s, int line, const char* keys, const char* expected) {
  // A check does its own waiting. Without one, the HP-41 is given time to finish before the next
  // statement presses keys, while other models go on at once.
  if (*expected)
    check_display(s, line, keys, expected);
  else if (s->hp41)
    wait_until_asleep(s);
  return s->runner.stopped && !key_calc_running(s->calc) ? fail(s, 3, "Resume the calculator first.") : 0;
}

int32_t statement_keys(script_t* s, int line, char* text) {
  char expected[TEXT_MAX];
  split_expected(text, expected);
  char keys[TEXT_MAX];
  snprintf(keys, sizeof keys, "%s", trim_spaces(text));
  // strtok writes into its buffer, so it works on a copy and keys stays whole for the report.
  char tokens[TEXT_MAX];
  snprintf(tokens, sizeof tokens, "%s", keys);
  for (char* t = strtok(tokens, " \t"); t; t = strtok(nullptr, " \t")) {
    bool ok = is_number_token(t) ? press_number(s, t) : key_runner_press(&s->runner, key_script_key(s->runner.map, t));
    if (!ok) return fail(s, failed_status(s), "Line %d: key \"%s\" is not on the %s.", line, t, s->model);
  }
  return after_keys(s, line, keys, expected);
}

bool type_alpha_char(script_t* s, char c) {
  const keymap_t* map = s->runner.map;
  // strchr also finds the terminating zero, hence the test of c.
  if (const char* p = strchr(shifted_chars, c); p && c) {
    char letter[2] = {shifted_letters[p - shifted_chars], 0};
    return key_runner_press(&s->runner, keymap_code_by_name(map, "shift")) &&
           key_runner_press(&s->runner, key_script_key(map, letter));
  }
  int32_t keys[2];
  int n = hp41_alpha_keys(c, keys);
  // No keys means that the character cannot be typed, which fails the whole statement.
  if (!n) return false;
  for (int i = 0; i < n; i++)
    if (!key_runner_press(&s->runner, keys[i])) return false;
  return true;
}

int32_t statement_alpha(script_t* s, int line, char* text, bool xeq) {
  char expected[TEXT_MAX];
  split_expected(text, expected);
  const char* name = trim_spaces(text);
  const int32_t alpha = keymap_code_by_name(s->runner.map, "ALPHA");
  const int32_t xeq_key = keymap_code_by_name(s->runner.map, "XEQ");
  // Every function key needed is looked up before the first press, so a model without ALPHA or XEQ
  // fails with its state unchanged.
  bool ok = *name && alpha != INT32_MIN && (!xeq || xeq_key != INT32_MIN);
  if (ok && xeq) ok = key_runner_press(&s->runner, xeq_key);
  if (ok) ok = key_runner_press(&s->runner, alpha);
  for (const char* c = name; ok && *c; c++) ok = type_alpha_char(s, *c);
  // The second ALPHA closes the text. For "xeq:" the full order is XEQ, ALPHA, the name, ALPHA.
  if (ok) ok = key_runner_press(&s->runner, alpha);
  if (!ok) return fail(s, failed_status(s), "Line %d: cannot type \"%s\" in ALPHA on the %s.", line, name, s->model);
  return after_keys(s, line, "", expected);
}

int32_t statement_print(script_t* s, int line, char* text) {
  char expected[TEXT_MAX];
  snprintf(expected, sizeof expected, "%s", trim_spaces(text));
  text_collapse_blanks(expected);
  const key_calc_ops_t* ops = s->calc->ops;
  char printed[TEXT_MAX] = "";
  bool found = false;
  // One look more than there are runs, so that output from the last run is still seen.
  for (int look = 0; look <= PRINT_LOOKS && !found; look++) {
    int count = ops && ops->printed_count ? ops->printed_count(s->calc->owner) : 0;
    while (s->printed_seen < count && !found) {
      char t[TEXT_MAX] = "";
      if (ops->printed_text && ops->printed_text(s->calc->owner, s->printed_seen, t, sizeof t)) {
        text_collapse_blanks(t);
        const char* lead = trim_spaces(t);
        if (*lead) {
          snprintf(printed, sizeof printed, "%s", lead);
          // The first line that is not blank decides, whether it fits or not; later lines are left
          // for the next print statement.
          found = true;
        }
      }
      // Moves on past blank and unreadable lines as well, otherwise the loop would look at the
      // same line for ever.
      s->printed_seen++;
    }
    if (!found && look < PRINT_LOOKS && !key_runner_run(&s->runner, part(s, 10))) break;
  }
  bool pass = found && !strcmp(printed, expected);
  s->r->checks_run++;
  if (pass) s->r->checks_passed++;
  key_script_report(s->r, "%s line %d: print %s (printed %s)\n", pass ? "PASS" : "FAIL", line, expected,
                    found ? printed : "nothing");
  return 0;
}

int32_t statement_stop(script_t* s, int line, char* text) {
  const char* name = trim_spaces(text);
  int32_t code = *name ? key_script_key(s->runner.map, name) : keymap_code_by_name(s->runner.map, "R/S");
  // This handler presses the key directly instead of through key_runner_press, so it must test for
  // the button itself.
  if (code == INT32_MIN || !key_calc_has_button(s->calc, code))
    return fail(s, 5, "Line %d: key \"%s\" is not on the %s.", line, *name ? name : "R/S", s->model);
  // The key stays down until the display has been steady for 16 reads or 300 runs have passed, and
  // only then comes up. The press is counted here for the same reason as the button test.
  key_calc_key(s->calc, code, true);
  char shown[TEXT_MAX] = "", previous[TEXT_MAX] = "";
  int same = 0;
  for (int i = 0; i < STOP_RUNS && same < SETTLE_READS; i++) {
    if (!key_runner_run(&s->runner, part(s, 10))) break;
    shown_text(s, shown);
    same = i > 0 && !strcmp(shown, previous) ? same + 1 : 1;
    memcpy(previous, shown, sizeof previous);
  }
  // Reached also when the run broke off, so the key is not left down.
  key_calc_key(s->calc, code, false);
  s->runner.keys_pressed++;
  key_runner_run(&s->runner, s->runner.settle_cycles);
  return s->runner.stopped ? fail(s, 3, "Resume the calculator first.") : 0;
}

int32_t statement_switch(script_t* s, int line, char* text) {
  const char* args = trim_spaces(text);
  int n = -1, position = -1;
  char extra = 0;
  bool has = s->calc->ops && s->calc->ops->has_switch;
  // The %c catches anything after the two numbers: "1 2" converts two items and is accepted, "1 2
  // x" converts three and is refused.
  if (sscanf(args, "%d %d %c", &n, &position, &extra) != 2 || n < 0 || n > 3 || position < 0 || position > 3 || !has ||
      !s->calc->ops->has_switch(s->calc->owner, n))
    return fail(s, 5, "Line %d: no switch \"%s\" on the %s.", line, args, s->model);
  key_calc_set_switch(s->calc, n, position);
  key_runner_run(&s->runner, s->runner.settle_cycles);
  return s->runner.stopped ? fail(s, 3, "Resume the calculator first.") : 0;
}

int32_t statement_wait(script_t* s, char* text) {
  const char* number = trim_spaces(text);
  char* end = nullptr;
  double seconds = strtod(number, &end);
  // Text that is no number, and values not above 0 or not below 3600, make the statement do
  // nothing; the form of the test also catches NaN.
  if (end == number || !(seconds > 0 && seconds < (double)WAIT_SECONDS_MAX)) return 0;
  // Emulated time, not real time: 0.5 at a rate of 3000 runs 1500 instructions.
  key_runner_run(&s->runner, (int64_t)(s->rate * seconds));
  return s->runner.stopped ? fail(s, 3, "Resume the calculator first.") : 0;
}

// Cuts the comment: a # at the start or after white space, unless a digit or "-digit" follows.
void cut_comment(char* line) {
  for (char* p = line; *p; p++) {
    if (*p != '#' || (p > line && !isspace((unsigned char)p[-1]))) continue;
    // Keeps key codes such as "#12" or "#-5", which key_script_key reads, apart from comments such
    // as "# note".
    if (isdigit((unsigned char)p[1]) || (p[1] == '-' && isdigit((unsigned char)p[2]))) continue;
    *p = 0;
    return;
  }
}

// Sets rest only on a match. It points into the same line buffer, which the handlers may then cut
// in place.
bool starts(const char* text, const char* word, char** rest) {
  size_t n = strlen(word);
  if (strncmp(text, word, n)) return false;
  *rest = (char*)text + n;
  return true;
}

int32_t run_line(script_t* s, int line, char* text) {
  char* rest = nullptr;
  if (starts(text, "model:", &rest)) {
    const char* name = trim_spaces(rest);
    // Either name will do, so a script for the running variant is accepted as well as one for the
    // skin's model.
    if (strcmp(name, s->model) && strcmp(name, key_calc_listing_model(s->calc)))
      return fail(s, 2, "Line %d: script is for %s, calculator is %s.", line, name, s->model);
    return 0;
  }
  if (starts(text, "title:", &rest) || starts(text, "source:", &rest)) return 0;
  if (starts(text, "keys:", &rest)) return statement_keys(s, line, rest);
  if (starts(text, "alpha:", &rest)) return statement_alpha(s, line, rest, false);
  if (starts(text, "xeq:", &rest)) return statement_alpha(s, line, rest, true);
  if (starts(text, "print:", &rest)) return statement_print(s, line, rest);
  if (starts(text, "stop:", &rest)) return statement_stop(s, line, rest);
  if (starts(text, "switch:", &rest)) return statement_switch(s, line, rest);
  if (starts(text, "wait:", &rest)) return statement_wait(s, rest);
  return fail(s, 5,
              "Line %d: expected \"keys:\", \"alpha:\", \"xeq:\", \"print:\", \"stop:\", \"switch:\", \"wait:\" or a "
              "header.",
              line);
}

}  // namespace

// One buffer for all callers that pass no result of their own; the next such run overwrites it.
key_script_result_t* key_script_shared_result() {
  static key_script_result_t shared;
  return &shared;
}

void key_script_report(key_script_result_t* result, const char* format, ...) {
  size_t used = strlen(result->report);
  // A full report drops further lines without an error; the check counts stay right because they
  // are kept apart from the text.
  if (used + 1 >= sizeof result->report) return;
  va_list args;
  va_start(args, format);
  vsnprintf(result->report + used, sizeof result->report - used, format, args);
  va_end(args);
}

// Tries "#" with a raw code, then the label, then the aliases, then the ALPHA letter of a key. The
// letter comes last, so a key that is itself labelled "A" wins over one that only types A.
int32_t key_script_key(const keymap_t* map, const char* token) {
  if (!map || !token || !*token) return INT32_MIN;
  if (token[0] == '#') {
    char* end = nullptr;
    long v = strtol(token + 1, &end, 10);
    // INT32_MIN itself is excluded because it stands for "no key".
    return end != token + 1 && !*end && v >= INT32_MIN + 1L && v <= INT32_MAX ? (int32_t)v : INT32_MIN;
  }
  int32_t code = keymap_code_by_name(map, token);
  if (code != INT32_MIN) return code;
  for (const alias_t& a : aliases)
    if (!strcmp(a.token, token)) {
      code = keymap_code_by_name(map, a.label);
      // An alias whose label this model lacks does not end the search.
      if (code != INT32_MIN) return code;
    }
  if (token[0] >= 'A' && token[0] <= 'Z' && !token[1])
    for (int i = 0; i < map->entry_count; i++)
      if (map->entries[i].letter && !strcmp(map->entries[i].letter, token)) return map->entries[i].code;
  return INT32_MIN;
}

void text_collapse_blanks(char* text) {
  char* out = text;
  bool blank = false;
  for (const char* p = text; *p; p++) {
    if (isspace((unsigned char)*p)) {
      blank = true;
      continue;
    }
    // A blank is written only when another character follows, so both ends are trimmed: "  1   2 "
    // becomes "1 2". The output never overtakes the input, which allows working in place.
    if (blank && out != text) *out++ = ' ';
    blank = false;
    *out++ = *p;
  }
  *out = 0;
}

int32_t key_script_run(const key_calc_t* calc, const char* script, key_script_result_t* result) {
  key_script_result_t* r = result ? result : key_script_shared_result();
  // Also empties the report, whose length key_script_report measures before it appends.
  memset(r, 0, sizeof *r);
  script_t s{};
  s.calc = calc;
  // Set before the first check, since fail writes its message through it.
  s.r = r;
  if (!calc || !calc->sim || !*key_calc_model(calc) || !script) return fail(&s, 1, "No calculator is loaded.");
  if (!key_calc_running(calc)) return fail(&s, 3, "Resume the calculator first.");
  s.model = key_calc_model(calc);
  s.hp67 = !strcmp(s.model, "67");
  s.hp41 = !strncmp(s.model, "41", 2);
  s.rate = key_calc_instruction_rate(calc);
  key_runner_init(&s.runner, calc, keycode_model_find(s.model), 0, 0);
  // Must precede the statements, as keys pressed on a sleeping or blank calculator could be lost
  // or only wake it.
  key_runner_wake(&s.runner);
  // Taken after waking, so lines printed up to here cannot satisfy a print statement.
  s.printed_seen = calc->ops && calc->ops->printed_count ? calc->ops->printed_count(calc->owner) : 0;
  int line_number = 0;
  for (const char* p = script; *p;) {
    // Blank and comment lines count too, so the numbers in messages match the script text.
    line_number++;
    size_t n = strcspn(p, "\n");
    char line[KEY_SCRIPT_LINE_MAX + 1];
    // A longer line is cut to the buffer, but p still moves by its full length, so the remainder
    // is not read as a new line.
    size_t keep = n < (size_t)KEY_SCRIPT_LINE_MAX ? n : (size_t)KEY_SCRIPT_LINE_MAX;
    memcpy(line, p, keep);
    line[keep] = 0;
    p += n;
    if (*p == '\n') p++;
    cut_comment(line);
    char* text = trim_spaces(line);
    if (!*text) continue;
    if (int32_t status = run_line(&s, line_number, text)) return status;
  }
  // A script without checks ends with 0, as 0 of 0 passed; one failed check is enough for 7.
  r->status = r->checks_passed == r->checks_run ? 0 : 7;
  snprintf(r->message, sizeof r->message, "%d of %d checks passed.", r->checks_passed, r->checks_run);
  return r->status;
}
