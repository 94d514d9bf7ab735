// The model layer of the step words: each family's fixed forms, the
// Voyagers' code normalisation, the HP-15C's forms and USER suffix, and the
// HP-55, whose prefixed functions are separate steps.
#include <cstdio>
#include <cstring>

#include "programs/keycode/keycode_step.h"
#include "programs/keycode/listing_models.h"
#include "programs/keycode/listing_text.h"
#include "programs/keycode/instruction_words.h"
#include "programs/keycode/step_text.h"

namespace {

// Neither argument may be null, which is why the callers below use "" for a code the step doesn't
// have.
bool eq(const char* a, const char* b) { return strcmp(a, b) == 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool single_digit(const char* c) { return is_digit(c[0]) && !c[1]; }
// Compares whole words, so a model "25" does not match a list that holds just "25c".
bool in(const char* model, const char* list) { return word_in_list(list, model); }
// The code 11 to 15 as 0 to 4, else -1.
int letter_key(const char* c) { return c[0] == '1' && c[1] >= '1' && c[1] <= '5' && !c[2] ? c[1] - '1' : -1; }

// The codes are joined by single blanks and compared as one string, so an entry must be spelled
// exactly as its caller joins them.
struct form_t {
  const char* codes;
  const char* text;
};

const char* find_form(const form_t* forms, size_t n, const char* joined) {
  for (size_t i = 0; i < n; i++)
    if (eq(forms[i].codes, joined)) return forms[i].text;
  return nullptr;
}

// The four Voyager tables are searched with normalised codes: a digit key stands without its
// leading zero, so "04" is found as "4".
const form_t voyager_10c[] = {{"4", "4"}, {"5", "5"}, {"6", "6"}, {"20", "×"}, {"26", "EEX"}, {"42 4", "f DEG"},
                              {"42 5", "f RAD"}, {"42 6", "f GRD"}, {"42 10", "f x≤y?"}, {"42 16", "f π"},
                              {"42 20", "f x=0?"}, {"42 26", "f n!"}};
const form_t voyager_11c[] = {{"22 25", "GTO I"}, {"32 25", "GSB I"}, {"42 0", "f x!"}, {"42 10", "f x≤y?"},
                              {"42 16", "f π"}, {"42 30", "f x≠y?"}, {"43 30", "g x≠0?"}, {"44 36", "STO RAN#"},
                              {"45 49", "RCL Σ+"}};
const form_t voyager_12c[] = {
    {"42 12", "f SIMPLE INTEREST"}, {"42 21", "f BOND PRICE"}, {"42 48", "f SCI"}, {"43 11", "g 12×"},
    {"43 0", "g x̄"}, {"43 1", "g x̂, r"}, {"43 2", "g ŷ, r"}, {"43 3", "g n!"}, {"43 6", "g WEIGHTED MEAN"},
    {"43 7", "g BEG"}, {"43 8", "g END"}, {"43 12", "g 12÷"}, {"43 16", "g DATE"}, {"43 21", "g √"},
    {"43 26", "g ∆DYS"}, {"43 34", "g x≤y?"}, {"43 48", "g s"}, {"43 49", "g Σ−"}, {"45 43 11", "RCL 12×"},
    {"45 43 12", "RCL 12÷"}, {"45 43 14", "RCL CFj"}, {"45 43 15", "RCL Nj"}};
// The hexadecimal digits b and d are lower case in the codes, as voyager_keycode_normalise leaves
// them, and upper case in the words.
const form_t voyager_16c[] = {{"b", "B"}, {"d", "D"}, {"21 32", "GSB I"}, {"22 32", "GTO I"}, {"42 b", "f SR"},
                              {"42 d", "f RR"}, {"42 45 48", "f FLOAT ."}, {"43 b", "g ASR"}, {"43 d", "g RRC"},
                              {"43 0", "g x≠y?"}, {"43 1", "g x≤y?"}, {"43 44", "g disp ←"},
                              {"43 45", "g disp →"}, {"43 48", "g x≠0?"}};
// Searched with the codes as written, since the HP-15C path does not normalise them, and just for
// steps of two codes.
const form_t hp15c_forms[] = {{"22 25", "GTO I"}, {"32 25", "GSB I"}, {"42 0", "f x!"}, {"43 10", "g x≤y?"},
                              {"44 26", "STO RESULT"}, {"44 36", "STO RAN#"}, {"45 26", "RCL RESULT"},
                              {"45 36", "RCL RAN#"}, {"45 49", "RCL Σ+"}};
// Indexed by the digit after "43 30": "43 30 3" gives "g TEST 3 (x≥0?)".
const char* const hp15c_tests[10] = {"x≠0", "x>0", "x<0", "x≥0", "x≤0", "x=y", "x≠y", "x>y", "x<y", "x≥y"};
// Indexed by letter_key, so code 11 is n and code 15 is FV.
const char* const financial[5] = {"n", "i", "PV", "PMT", "FV"};

// Expands to two arguments, the table and its length, so it needs a real array and not a pointer.
#define FORMS(f) f, sizeof f / sizeof f[0]

// The fixed forms of steps 1 of the model layer; null when none applies.
bool fixed_form(const char* model, const keycode_step_t* s, char* out, size_t size) {
  int n = s->code_count;
  const char* c1 = s->codes[0];
  const char* c2 = n > 1 ? s->codes[1] : "";
  const char* c3 = n > 2 ? s->codes[2] : "";
  char j[32];
  // Holds at most the first two codes. Lookups with it must therefore check the code count, or a
  // longer step would match on its beginning.
  snprintf(j, sizeof j, "%s%s%s", c1, n > 1 ? " " : "", c2);
  auto put = [&](const char* text) { return snprintf(out, size, "%s", text) < (int)size; };
  if (in(model, "19c") && n <= 2) {
    static const form_t f[] = {{"13 12", "GSB i"}, {"14 12", "GTO i"}, {"55 35", "RCL Σ+"}, {"65", "PRT X"},
                               {"16 45", "f PRT Σ"}, {"16 65", "f PRT STK"}, {"25 65", "g SPACE"}};
    if (const char* t = find_form(FORMS(f), j)) return put(t);
  }
  // The second digit of the middle code picks the name: "16 14" and a digit key gives index 4 − 3
  // = 1, SCI.
  if (in(model, "19c") && n == 3 && eq(c1, "16") && (eq(c2, "13") || eq(c2, "14") || eq(c2, "15")) && keycode_digit(c3) >= 0) {
    static const char* const names[3] = {"FIX", "SCI", "ENG"};
    return snprintf(out, size, "f %s %d", names[c2[1] - '3'], keycode_digit(c3)) < (int)size;
  }
  if (in(model, "29c") && n == 2) {
    static const form_t f[] = {{"12 22", "GSB i"}, {"13 22", "GTO i"}, {"24 25", "RCL Σ+"}};
    if (const char* t = find_form(FORMS(f), j)) return put(t);
  }
  // The dotted registers: STO or RCL, the point key 73 and a digit.
  if (in(model, "29c") && n == 3 && (eq(c1, "23") || eq(c1, "24")) && eq(c2, "73") && keycode_digit(c3) >= 0)
    return snprintf(out, size, "%s .%d", eq(c1, "23") ? "STO" : "RCL", keycode_digit(c3)) < (int)size;
  if (in(model, "25 25c") && n == 2 && eq(j, "14 51")) return put("f x≥y?");
  if (in(model, "33e 33c") && n == 2) {
    // Addresses are shown with two digits: "13 7" becomes "GTO 07", while "13 07" is kept as it
    // is.
    if (eq(c1, "12") || eq(c1, "13"))
      return snprintf(out, size, "%s %s%s", eq(c1, "12") ? "GSB" : "GTO", single_digit(c2) ? "0" : "", c2) < (int)size;
    if (eq(j, "24 25")) return put("RCL Σ+");
  }
  if (in(model, "34c") && n == 3) {
    // Codes 11 and 12 are the labels A and B; another third code is printed as written.
    if (eq(c1, "14") && eq(c2, "72"))
      return snprintf(out, size, "f INTEGRATE %s", eq(c3, "11") ? "A" : eq(c3, "12") ? "B" : c3) < (int)size;
    char k[32];
    // The shorter join lacks the third code, which here tells "23 14 23", STO I, from "23 14 24",
    // STO (i).
    snprintf(k, sizeof k, "%s %s %s", c1, c2, c3);
    static const form_t f[] = {{"13 14 23", "GSB I"}, {"22 14 23", "GTO I"}, {"23 14 23", "STO I"},
                               {"23 14 24", "STO (i)"}, {"24 14 23", "RCL I"}, {"24 14 24", "RCL (i)"},
                               {"24 14 74", "RCL Σ+"}};
    if (const char* t = find_form(FORMS(f), k)) return put(t);
  }
  if (in(model, "34c") && n == 2) {
    int v = keycode_digit(c2);
    bool f = eq(c1, "14"), g = eq(c1, "15");
    static const char* const trig_f[3] = {"f SIN", "f COS", "f TAN"};
    static const char* const trig_g[3] = {"g SIN⁻¹", "g COS⁻¹", "g TAN⁻¹"};
    if (v == 5 && f) return put("f →DEG");
    if (v == 5 && g) return put("g →RAD");
    // The tables have three entries, so the index v − 7 relies on a key digit of at most 9: digit
    // 8 after "14" gives "f COS".
    if (v >= 7 && f) return put(trig_f[v - 7]);
    if (v >= 7 && g) return put(trig_g[v - 7]);
    if (v == 1 && eq(c1, "25")) return put("h x!");
  }
  if (in(model, "38e 38c")) {
    if (n == 3 && eq(c1, "25") && keycode_digit(c2) == 7)
      return snprintf(out, size, "g GTO %s%s", single_digit(c3) ? "0" : "", c3) < (int)size;
    // The prefix 25 between RCL and the key selects these names; without it "22 11" reaches the
    // financial registers below and gives "RCL n".
    if (n == 3 && eq(c1, "22") && eq(c2, "25")) {
      static const form_t f[] = {{"11", "RCL 12×"}, {"12", "RCL 12÷"}, {"14", "RCL CFj"}, {"15", "RCL Nj"}};
      if (const char* t = find_form(FORMS(f), c3)) return put(t);
    }
    if (n == 2 && eq(c1, "24") && keycode_digit(c2) >= 0) return snprintf(out, size, "f FIX %d", keycode_digit(c2)) < (int)size;
    if (n == 2 && eq(c1, "24") && eq(c2, "73")) return put("f SCI");
    bool sto = eq(c1, "21"), rcl = eq(c1, "22");
    // Key 73 is the point, so "21 73" and the key of digit 4 give "STO .4".
    if ((sto || rcl) && n == 3 && eq(c2, "73") && keycode_digit(c3) >= 0)
      return snprintf(out, size, "%s .%d", sto ? "STO" : "RCL", keycode_digit(c3)) < (int)size;
    if ((sto || rcl) && n == 2 && letter_key(c2) >= 0)
      return snprintf(out, size, "%s %s", sto ? "STO" : "RCL", financial[letter_key(c2)]) < (int)size;
  }
  // False also covers a text that did not fit; listing_step_text then goes on to the general
  // forms.
  return false;
}

// A text ending in a blank and the last code 11 to 15 ends in its letter A to E.
void replace_letter_operand(const char* last, char* out) {
  // "LBL 11" becomes "LBL A". The blank before the code is required so that a longer word or
  // number ending in the same digits is left alone. The result is one byte shorter, so no size is
  // needed.
  size_t len = strlen(out), ll = strlen(last);
  if (letter_key(last) >= 0 && len > ll && out[len - ll - 1] == ' ' && eq(out + len - ll, last)) {
    out[len - ll] = (char)('A' + letter_key(last));
    out[len - ll + 1] = 0;
  }
}

bool voyager_text(const char* base, const keycode_step_t* s, char* out, size_t size) {
  // Normalising reads the original step and writes to this copy, so the rules that look at
  // neighbouring codes see them as written and the caller's step stays unchanged.
  keycode_step_t norm = *s;
  for (int i = 0; i < s->code_count; i++) {
    // A code that fills its array has no terminator and must be refused before it is copied as a
    // string.
    if (strnlen(s->codes[i], KEYCODE_CODE_MAX) >= KEYCODE_CODE_MAX) return false;
    voyager_keycode_normalise(base, s, i, norm.codes[i]);
  }
  char j[64] = "";
  for (int i = 0, w = 0; i < norm.code_count; i++) w += snprintf(j + w, sizeof j - (size_t)w, i ? " %s" : "%s", norm.codes[i]);
  // The last table serves every base other than the three named, so a new base needs its own
  // branch here.
  const char* fixed = eq(base, "10c")   ? find_form(FORMS(voyager_10c), j)
                      : eq(base, "11c") ? find_form(FORMS(voyager_11c), j)
                      : eq(base, "12c") ? find_form(FORMS(voyager_12c), j)
                                        : find_form(FORMS(voyager_16c), j);
  if (fixed) return snprintf(out, size, "%s", fixed) < (int)size;
  int n = norm.code_count;
  const char* c1 = norm.codes[0];
  const char* c2 = n > 1 ? norm.codes[1] : "";
  const char* c3 = n > 2 ? norm.codes[2] : "";
  // The address was already padded to two digits, so "22 7" arrives as "22 07" and gives "GTO 07".
  if (eq(base, "10c") && n == 2 && eq(c1, "22")) return snprintf(out, size, "GTO %s", c2) < (int)size;
  if (eq(base, "10c") && n == 3 && eq(c1, "44") && eq(c2, "20")) return snprintf(out, size, "STO × %s", c3) < (int)size;
  if (eq(base, "12c")) {
    // Reached after the table search, with the leading zero gone: "42 04" gives "f FIX 4".
    if (n == 2 && eq(c1, "42") && single_digit(c2)) return snprintf(out, size, "f FIX %s", c2) < (int)size;
    if (n == 3 && eq(c1, "43") && eq(c2, "33")) return snprintf(out, size, "g GTO %s", c3) < (int)size;
    bool sto = eq(c1, "44"), rcl = eq(c1, "45");
    // Code 48 is the point key, so "44 48 3" gives "STO .3".
    if ((sto || rcl) && n == 3 && eq(c2, "48")) return snprintf(out, size, "%s .%s", sto ? "STO" : "RCL", c3) < (int)size;
    if ((sto || rcl) && n == 2 && letter_key(c2) >= 0)
      return snprintf(out, size, "%s %s", sto ? "STO" : "RCL", financial[letter_key(c2)]) < (int)size;
  }
  const char* codes[KEYCODE_STEP_CODES];
  for (int i = 0; i < n; i++) codes[i] = norm.codes[i];
  if (!keycode_step_text(base, codes, n, out, size)) return false;
  // The 11C's keyboard map carries no letters: label keys 11 to 15 are the
  // letters A to E, as on the 15C.
  if (eq(base, "11c") && n >= 2) replace_letter_operand(norm.codes[n - 1], out);
  if (eq(base, "16c")) {
    // Upper-cases a final b or d that was copied from the code as an operand, with or without a
    // point before it: an ending " .b" becomes " .B". The blank test keeps other words ending in
    // these letters unchanged.
    const char* last = norm.codes[n - 1];
    const char* letter = last[0] == '.' ? last + 1 : last;
    size_t len = strlen(out), ll = strlen(last);
    if ((eq(letter, "b") || eq(letter, "d")) && len > ll && out[len - ll - 1] == ' ' && eq(out + len - ll, last))
      out[len - 1] = (char)(out[len - 1] - 'a' + 'A');
  }
  return true;
}

bool hp15c_text(const keycode_step_t* s, char* out, size_t size) {
  int n = s->code_count;
  const char* c1 = s->codes[0];
  const char* c2 = n > 1 ? s->codes[1] : "";
  const char* c3 = n > 2 ? s->codes[2] : "";
  char j[32];
  // With one code this ends in a blank, and with three it lacks the last, so the uses below check
  // the count first.
  snprintf(j, sizeof j, "%s %s", c1, c2);
  if (n == 2)
    if (const char* t = find_form(FORMS(hp15c_forms), j)) return snprintf(out, size, "%s", t) < (int)size;
  if (n == 3) {
    // The third code must be exactly one digit before it may index the ten tests.
    if (eq(j, "43 30") && c3[0] && strspn(c3, "0123456789") == strlen(c3) && strlen(c3) == 1)
      return snprintf(out, size, "g TEST %s (%s?)", c3, hp15c_tests[c3[0] - '0']) < (int)size;
    const char* head = nullptr;
    // The MATRIX form needs a letter key 11 to 15; other third codes fall through to the general
    // text. The three heads below take whatever third code follows.
    if ((eq(j, "44 16") || eq(j, "45 16")) && letter_key(c3) >= 0) head = eq(c1, "44") ? "STO MATRIX" : "RCL MATRIX";
    else if (eq(j, "44 43")) head = "STO g";
    else if (eq(j, "45 43")) head = "RCL g";
    else if (eq(j, "45 23")) head = "RCL DIM";
    if (head) {
      char letter[2] = {hp15c_matrix_letter(c3), 0};
      // A matrix letter comes first, then the index keys, then the code itself: "45 23 24" without
      // a matrix letter gives "RCL DIM (i)".
      const char* operand = letter[0] ? letter : eq(c3, "24") ? "(i)" : eq(c3, "25") ? "I" : c3;
      return snprintf(out, size, "%s %s", head, operand) < (int)size;
    }
  }
  const char* codes[KEYCODE_STEP_CODES];
  for (int i = 0; i < n; i++) codes[i] = s->codes[i];
  if (!keycode_step_text("15c", codes, n, out, size)) return false;
  if (n >= 2) replace_letter_operand(s->codes[n - 1], out);
  return true;
}

}  // namespace

// The out buffer needs KEYCODE_CODE_MAX bytes and must not be the step's own code, which is read
// while out is written. An index outside the step leaves it empty.
void voyager_keycode_normalise(const char* base, const keycode_step_t* step, int index, char* out) {
  out[0] = 0;
  if (!base || !step || index < 0 || index >= step->code_count) return;
  const char* c = step->codes[index];
  snprintf(out, KEYCODE_CODE_MAX, "%s", c);
  int n = step->code_count;
  // A GTO address keeps two digits, so it is padded and returned before the zero is dropped below.
  // The 12C's "43 33" address follows the same rule.
  if (eq(base, "10c") && n == 2 && index == 1 && eq(step->codes[0], "22")) {
    if (single_digit(c)) snprintf(out, KEYCODE_CODE_MAX, "0%c", c[0]);
    return;
  }
  if (eq(base, "12c") && n == 3 && index == 2 && eq(step->codes[0], "43") && eq(step->codes[1], "33")) {
    if (single_digit(c)) snprintf(out, KEYCODE_CODE_MAX, "0%c", c[0]);
    return;
  }
  // Two-digit spellings of digit keys collapse to one form: "07" becomes "7" and "00" becomes "0".
  if (c[0] == '0' && is_digit(c[1]) && !c[2]) snprintf(out, KEYCODE_CODE_MAX, "%c", c[1]);
  if (eq(base, "16c")) {
    char* h = out[0] == '.' ? out + 1 : out;
    // The character is tested for zero first because strchr also finds the terminator. Digits
    // become upper case except b and d, so "a" gives "A" and ".B" gives ".b", as the 16C table
    // expects.
    if (h[0] && !h[1] && strchr("abcdefABCDEF", h[0])) {
      char up = (char)(h[0] >= 'a' ? h[0] - 'a' + 'A' : h[0]);
      h[0] = up == 'B' ? 'b' : up == 'D' ? 'd' : up;
    }
  }
}

// Words are built in a local buffer and copied to out after the final length check, so a failure
// past the first test leaves out empty and never cut short.
bool listing_step_text(const char* model, const keycode_step_t* step, char* out, size_t size) {
  if (!out || size == 0) return false;
  out[0] = 0;
  if (!model || !step || step->code_count < 1 || step->code_count > KEYCODE_STEP_CODES) return false;
  char text[KEYCODE_TEXT_MAX] = "";
  // The fixed forms go first because they override what the general layers would say for the same
  // codes.
  bool ok = fixed_form(model, step, text, sizeof text);
  if (!ok) {
    if (in(model, "10c 11c 12c 12c-improved 16c 16c-extended 16c-plus")) {
      // Variants share the table of their base model: "12c-improved" reads as 12c, "16c-extended"
      // and "16c-plus" as 16c.
      const char* base = in(model, "10c") ? "10c" : in(model, "11c") ? "11c" : in(model, "12c 12c-improved") ? "12c" : "16c";
      ok = voyager_text(base, step, text, sizeof text);
    } else if (model_is_hp15c(model)) {
      ok = hp15c_text(step, text, sizeof text);
    } else {
      const char* codes[KEYCODE_STEP_CODES];
      for (int i = 0; i < step->code_count; i++) codes[i] = step->codes[i];
      ok = keycode_step_text(model, codes, step->code_count, text, sizeof text);
      const char* last = step->codes[step->code_count - 1];
      bool indirect = (in(model, "29c") && (eq(step->codes[0], "23") || eq(step->codes[0], "24")) && eq(last, "22")) ||
                      (in(model, "19c") && (eq(step->codes[0], "45") || eq(step->codes[0], "55")) && eq(last, "12"));
      size_t len = strlen(text);
      // The final code is the indirect key, not a register number: on the 29C a text "STO 22" for
      // "23 22" becomes "STO i". One letter replaces two digits, so it fits.
      if (ok && indirect && step->code_count >= 2 && len >= 2 && eq(text + len - 2, last)) snprintf(text + len - 2, 3, "i");
    }
  }
  if (!ok || !text[0]) return false;
  const char* suffix = model_is_hp15c(model) && step->user ? " (USER)" : "";
  // Equality is refused too, since the terminator needs a byte.
  if (strlen(text) + strlen(suffix) >= size) return false;
  snprintf(out, size, "%s%s", text, suffix);
  return true;
}

// The caller passes the preceding prefix step's code, or null for none, because a prefix is a step
// of its own here.
bool hp55_step_text(const char* code, const char* prefix, char* out, size_t size) {
  if (!out || size == 0) return false;
  out[0] = 0;
  if (!code) return false;
  int w = -1;
  if (code[0] == '-' && is_digit(code[1]) && is_digit(code[2]) && !code[3]) {
    // A prefix 31 or 32 turns the branch into a test: "-12" after 31 gives "f x≤y? GTO 12", and
    // without a prefix just "GTO 12".
    const char* cond = eq(prefix ? prefix : "", "31") ? "f x≤y? " : eq(prefix ? prefix : "", "32") ? "g x=y? " : "";
    w = snprintf(out, size, "%sGTO %s", cond, code + 1);
  } else if (prefix && (eq(prefix, "31") || eq(prefix, "32"))) {
    // The columns are the code, the words after 31 and the words after 32. An empty string means
    // no function, so "11" after 32 yields false. Codes match as written, with two digits.
    static const char* const rows[][3] = {
        {"00", "R←P", "R→P"},       {"01", "H←H.MS", "H→H.MS"}, {"02", "D←R", "D→R"},   {"03", "Btu←J", "Btu→J"},
        {"04", "lbm←kg", "lbm→kg"}, {"05", "lbf←N", "lbf→N"},   {"06", "°F←°C", "°F→°C"}, {"07", "in←mm", "in→mm"},
        {"08", "ft←m", "ft→m"},     {"09", "gal←l", "gal→l"},   {"11", "Σ−", ""},       {"12", "sin", "sin⁻¹"},
        {"13", "cos", "cos⁻¹"},     {"14", "tan", "tan⁻¹"},     {"21", "L.R.", ""},     {"22", "ln", "eˣ"},
        {"23", "log", "10ˣ"},       {"24", "SCI", ""},          {"33", "x̄", "s"},       {"34", "LAST x", ""},
        {"41", "H.MS +", "H.MS −"}, {"42", "√x", "x²"},         {"43", "n!", ""},       {"44", "CLR", "CL .R"},
        {"51", "DEG", ""},          {"61", "RAD", ""},          {"71", "GRD", ""},      {"83", "π", ""}};
    bool g = eq(prefix, "32");
    for (const auto& row : rows)
      if (eq(row[0], code) && row[g ? 2 : 1][0]) w = snprintf(out, size, "%c %s", g ? 'g' : 'f', row[g ? 2 : 1]);
  }
  // A negative w means nothing matched; a w of size or more means the text was cut, and the
  // partial words are cleared.
  if (w < 0 || w >= (int)size) {
    out[0] = 0;
    return false;
  }
  return true;
}
