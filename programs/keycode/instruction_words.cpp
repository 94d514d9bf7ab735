/*
 * Turns key-code steps into catalog words and merged instruction texts, with small helpers that
 * split and test key codes. step_catalog_word tries a branch to a step number first, then the
 * words special to a model, and otherwise the normalised text. hp55_step_word and
 * hp67_display_word look ahead over the following listing steps; they empty the output first and
 * write the step count just on success, so a caller can advance by it.
 */
#include "programs/keycode/instruction_words.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "programs/keycode/keycode_desc.h"
#include "programs/keycode/keycode_step.h"
#include "programs/keycode/listing_text.h"
#include "programs/keycode/step_text.h"

namespace {

enum { BRANCH_LIMIT = 512 };

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool all_digits(const char* s) { return *s && strspn(s, "0123456789") == strlen(s); }

// The text after an "f ", "g " or "h " prefix word.
const char* after_prefix(const char* text) {
  if ((text[0] == 'f' || text[0] == 'g' || text[0] == 'h') && text[1] == ' ') return text + 2;
  return text;
}

// A step number made of the digits of the fields from `first` on; a digit is
// taken only while the number is at most 512. -1 when a field is not digits
// or a digit is left over.
long address_number(const listing_step_t* step, int first) {
  // Key codes 13 0 5 with first = 1 give 0, then 5. The limit is tested before a digit is added,
  // so 512 may still grow to 5129, while 513 followed by a digit gives -1.
  long n = 0;
  if (first >= step->code_count) return -1;
  for (int i = first; i < step->code_count; i++) {
    if (!all_digits(step->codes[i])) return -1;
    for (const char* p = step->codes[i]; *p; p++) {
      if (n > BRANCH_LIMIT) return -1;
      n = n * 10 + (*p - '0');
    }
  }
  return n;
}

// Writes GTO@n or GSB@n; the number comes from the key codes, the operation from the text. On the
// HP-55 the single field -07 gives GTO@7. On a 25 the codes 13 0 5 with a GTO text give GTO@5,
// since keycode_step_address knows the prefix 13 and puts the address at field 1. The caller must
// have bounded code_count, as the fields array relies on it.
bool step_branch_word(const char* model, const listing_step_t* step, const char* text, char* out) {
  if (model_is_hp55(model) && step->code_count == 1 && step->codes[0][0] == '-' && all_digits(step->codes[0] + 1)) {
    snprintf(out, INSTRUCTION_WORD_MAX, "GTO@%d", atoi(step->codes[0] + 1));
    return true;
  }
  const char* t = after_prefix(text);
  if (strncmp(t, "GTO ", 4) != 0 && strncmp(t, "GSB ", 4) != 0) return false;
  const char* fields[LISTING_MAX_CODES];
  for (int i = 0; i < step->code_count; i++) fields[i] = step->codes[i];
  int first = 0, count = 0;
  if (!keycode_step_address(model, fields, step->code_count, &first, &count)) return false;
  long n = address_number(step, first);
  if (n < 0) return false;
  snprintf(out, INSTRUCTION_WORD_MAX, "%.3s@%ld", t, n);
  return true;
}

bool model_is_interest(const char* model) { return model && word_in_list("12c 12c-improved 38e 38c", model); }

// The listing step of an HP-55 digit field: one digit, or '0' and one digit.
int digit_step(const listing_step_t* steps, int left, int at) {
  // A step past the end gives -1 as well, so hp55_step_word can ask for the second and third digit
  // before it knows how long the instruction is.
  if (at >= left || steps[at].code_count != 1) return -1;
  return keycode_digit(steps[at].codes[0]);
}

bool code_is(const listing_step_t& s, const char* code) { return s.code_count == 1 && strcmp(s.codes[0], code) == 0; }

// Copies a merged text that covers n steps; false when it does not fit.
bool put(char* out, size_t size, int* step_count, int n, const char* text) {
  if (strlen(text) >= size) {
    out[0] = 0;
    return false;
  }
  memcpy(out, text, strlen(text) + 1);
  *step_count = n;
  return true;
}

// The words of a listing step as the model's tables give them.
bool step_words(const char* model, const listing_step_t* step, char* out, size_t size) {
  keycode_step_t k{};
  k.code_count = step->code_count;
  for (int i = 0; i < step->code_count; i++) snprintf(k.codes[i], sizeof k.codes[i], "%s", step->codes[i]);
  k.user = step->user;
  return listing_step_text(model, &k, out, size);
}

}  // namespace

bool step_catalog_word(const char* model, const listing_step_t* step, const char* text, char out[INSTRUCTION_WORD_MAX]) {
  if (!out) return false;
  out[0] = 0;
  if (!step || !text || step->code_count < 0 || step->code_count > LISTING_MAX_CODES) return false;
  if (step_branch_word(model, step, text, out)) return true;
  const char* t = after_prefix(text);
  bool store_or_recall_i = strcmp(t, "STO i") == 0 || strcmp(t, "RCL i") == 0;
  // STO i becomes STOINTEREST here. Returning now keeps it from the (I) form that the same text
  // gets on other models further down.
  if (model_is_interest(model)) {
    if (store_or_recall_i) return snprintf(out, INSTRUCTION_WORD_MAX, "%.3sINTEREST", t) > 0;
    if (strcmp(text, "f INT") == 0) return snprintf(out, INSTRUCTION_WORD_MAX, "SIMPLEINTEREST") > 0;
  }
  // The normalised word is the default and also the gate: a text that cannot be normalised fails
  // even where a special form below would replace the word.
  if (!mnemonic_normalise(text, out)) return false;
  bool hp67_97 = model_is_hp67_or_97(model);
  // STO i becomes STO(I), and on the HP-67 and HP-97 DSZi becomes DSZ(I). The last case takes the
  // label letter from the text itself, so LBL a gives LBLa in lower case.
  if (store_or_recall_i || (hp67_97 && (strcmp(t, "DSZi") == 0 || strcmp(t, "ISZi") == 0)))
    snprintf(out, INSTRUCTION_WORD_MAX, "%.3s(I)", t);
  else if (model && strcmp(model, "67") == 0 && strcmp(out, "SPACE") == 0)
    snprintf(out, INSTRUCTION_WORD_MAX, "SPACE:NO-PRINT");
  else if (hp67_97 && strlen(text) == 5 && text[3] == ' ' && text[4] >= 'a' && text[4] <= 'e' &&
           (!strncmp(text, "LBL", 3) || !strncmp(text, "GTO", 3) || !strncmp(text, "GSB", 3)))
    snprintf(out, INSTRUCTION_WORD_MAX, "%.3s%c", text, text[4]);
  return true;
}

// Looks for an instruction of two or three steps from steps[0] on and falls back to the words of
// the first step alone, so a prefix with no fitting successor can still give a one-step result.
bool hp55_step_word(const listing_step_t* steps, int left, int* step_count, char* out, size_t size) {
  if (!out || size == 0) return false;
  out[0] = 0;
  if (!steps || !step_count || left < 1 || steps[0].code_count != 1) return false;
  const listing_step_t& first = steps[0];
  char text[72];
  if ((code_is(first, "31") || code_is(first, "32")) && left >= 2 && steps[1].code_count == 1 &&
      hp55_step_text(steps[1].codes[0], first.codes[0], text, sizeof text)) {
    if (strcmp(text, "f SCI") != 0) return put(out, size, step_count, 2, text);
    // f SCI needs its digit as a third step. With none, d is -1 and the result is false, with out
    // left empty and step_count untouched.
    int d = digit_step(steps, left, 2);
    snprintf(text, sizeof text, "SCI %d", d);
    return d >= 0 && put(out, size, step_count, 3, text);
  }
  bool store = code_is(first, "33"), recall = code_is(first, "34");
  int second = digit_step(steps, left, 1), third = digit_step(steps, left, 2);
  if (store && third >= 0) {
    // Codes 33, 61, 05 in three steps give STO +5.
    static const char* const ops[][2] = {{"61", "+"}, {"51", "-"}, {"71", "*"}, {"81", "/"}};
    for (const auto& op : ops)
      if (code_is(steps[1], op[0])) {
        snprintf(text, sizeof text, "STO %s%d", op[1], third);
        return put(out, size, step_count, 3, text);
      }
  }
  if (store || recall) {
    // Codes 34, 83, 05 give RCL .5. As 83 is no digit field, it cannot be mistaken for the digit
    // of the two-step form below.
    if (third >= 0 && code_is(steps[1], "83")) {
      snprintf(text, sizeof text, "%s .%d", store ? "STO" : "RCL", third);
      return put(out, size, step_count, 3, text);
    }
    if (second >= 0) {
      snprintf(text, sizeof text, "%s %d", store ? "STO" : "RCL", second);
      return put(out, size, step_count, 2, text);
    }
  }
  if (code_is(first, "24") && second >= 0) {
    snprintf(text, sizeof text, "FIX %d", second);
    return put(out, size, step_count, 2, text);
  }
  return step_words("55", &first, text, sizeof text) && put(out, size, step_count, 1, text);
}

bool hp67_display_word(const char* model, const listing_step_t* steps, int left, int* step_count, char* out,
                       size_t size) {
  if (!out || size == 0) return false;
  out[0] = 0;
  if (!model_is_hp67_or_97(model) || !steps || !step_count || left < 2) return false;
  char text[72], word[INSTRUCTION_WORD_MAX], next[INSTRUCTION_WORD_MAX];
  if (!step_words(model, &steps[0], text, sizeof text) || !step_catalog_word(model, &steps[0], text, word)) return false;
  if (strcmp(word, "FIX") != 0 && strcmp(word, "SCI") != 0 && strcmp(word, "ENG") != 0) return false;
  if (!step_words(model, &steps[1], text, sizeof text) || !step_catalog_word(model, &steps[1], text, next)) return false;
  // The word must be DSP, one digit and nothing more; each test stops at the end of a shorter word
  // before the next character is read.
  if (strncmp(next, "DSP", 3) != 0 || !is_digit(next[3]) || next[4]) return false;
  int w = snprintf(out, size, "f %s %c", word, next[3]);
  if (w < 0 || (size_t)w >= size) {
    out[0] = 0;
    return false;
  }
  *step_count = 2;
  return true;
}

listing_step_t step_from_keycode(const char* code) {
  listing_step_t step{};
  step.number = -1;
  step_set_keycodes(&step, code);
  return step;
}

// Blanks alone separate the fields. The step's number, text and user flag stay as they are, and a
// null text leaves it with no codes.
void step_set_keycodes(listing_step_t* step, const char* text) {
  if (!step) return;
  memset(step->codes, 0, sizeof step->codes);
  step->code_count = 0;
  for (const char* p = text ? text : ""; *p && step->code_count < LISTING_MAX_CODES;) {
    while (*p == ' ') p++;
    size_t len = strcspn(p, " ");
    if (!len) break;
    snprintf(step->codes[step->code_count++], sizeof step->codes[0], "%.*s", (int)len, p);
    p += len;
  }
}

int keycode_model_family(const char* model) {
  if (!model) return 0;
  if (word_in_list("33e 33c", model)) return 1;
  if (strcmp(model, "34c") == 0) return 2;
  if (word_in_list("38e 38c", model)) return 3;
  return 0;
}

// In family 1 the codes 13 25 have their address at index 1; in family 3 the codes 25 7 12 have it
// at index 2, with 07 accepted for 7. Other families give false.
bool keycode_address_field(int family, const keycode_step_t* step, int index) {
  if (!step) return false;
  if (family == 1)
    return step->code_count == 2 && index == 1 && (strcmp(step->codes[0], "12") == 0 || strcmp(step->codes[0], "13") == 0);
  if (family == 3)
    return step->code_count == 3 && index == 2 && strcmp(step->codes[0], "25") == 0 && keycode_digit(step->codes[1]) == 7;
  return false;
}

int keycode_digit(const char* field) {
  if (!field) return -1;
  if (is_digit(field[0]) && !field[1]) return field[0] - '0';
  if (field[0] == '0' && is_digit(field[1]) && !field[2]) return field[1] - '0';
  return -1;
}
