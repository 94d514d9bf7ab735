// HP-65 programs for the HP-67 and HP-97. The HP-65's memory is circular,
// its tests skip two steps, a label key in a program calls the first such
// label from the top, its comparisons leave a value in R9 and DSZ counts in
// R8; this translation decodes the 100 steps, follows the program's flow
// and writes an HP-67/97 program that behaves alike with local labels,
// flag 0 and the I register.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "programs/keycode/instruction_dictionary.h"
#include "programs/keycode/listing_text.h"
#include "programs/translate/hp41_translate.h"
#include "programs/translate/keycode_translate.h"

namespace {

enum { MEMORY = 100, TARGET_STEPS = 224, NO_LABEL = 0, CONTEXTS = MEMORY + 1, KEYBOARD = MEMORY };

// Stack bits of the liveness analysis.
enum : uint8_t { LIVE_X = 1, LIVE_Y = 2, LIVE_Z = 4, LIVE_T = 8, LIVE_LASTX = 16, LIVE_ALL = 31 };
// Angle modes.
enum : uint8_t { ANGLE_DEGREES = 1, ANGLE_RADIANS = 2 };

struct test_form_t {
  const char* word;
  const char* direct;
  const char* inverse;
};

const test_form_t test_forms[] = {
    {"X!=Y?:SKIP2", "X!=Y?", "X=Y?"}, {"X=Y?:SKIP2", "X=Y?", "X!=Y?"}, {"X<=Y?:SKIP2", "X<=Y?", "X>Y?"},
    {"X>Y?:SKIP2", "X>Y?", "X<=Y?"},  {"FS?1:SKIP2", "F1?", nullptr},  {"FC?1:SKIP2", nullptr, "F1?"},
    {"FS?2:SKIP2", "F0?", nullptr},   {"FC?2:SKIP2", nullptr, "F0?"},
};

struct position_t {
  const instruction_entry_t* entry;  // the instruction that starts here, none inside one
  int length;
  bool main_pass;
  int target;  // branch target position, -1 none
  int skip;    // skip destination, -1 none
  uint8_t reach;  // 1 keyboard, 2 called
  uint8_t angle;
  uint8_t live_after;
  bool r9_read_after;  // an R9 reader is reached after it (X tests)
  char label;          // the label naming this position, 0 none
  char shared_label;     // the shared destination label written in front
  char extra_label;      // a fall-through label written in front
  char separator_label;  // the shared label that keeps two numbers apart
  // what the conditional writes
  const char* test_word;  // HP-67 test written, none when not a conditional
  char skip_goto;         // GTO to the skip destination after the test, 0 none
  char fall_goto;         // GTO to the fall-through first, 0 none
  bool simple;
  bool sto9_before;
  bool clreg, clstk, dsz, hms_minus, missing_gto, missing_gsb, rtn_code;
  int number_prompt;  // an R/S after numeric entry: 1 restores Y and Z, 2 also T
  bool clx_before;    // CLX written in front: a digit after the test replaces X
  bool clx_after_jumps;  // a CLX after the test's jumps (its destination's block has one too)
  bool number_block;     // entered by its label in a block of its own: it continues a number
  bool block_clx;
  int block_end;         // the position after the number
  bool inline_after_goto;  // a skip-decoded step inside a GTO, written right after it
  int reenter_end;         // a skip-decoded digit: the end of the main-pass number it runs into, 0 none
  bool reentered;          // a main-pass number that a skip-decoded digit runs into
  char rejoin;             // the label of the main-pass position a skip-decoded one goes on to
  bool gsb_called_only;  // a nested GSB reached only in called context becomes GTO
  char gsb_label;        // a GSB that goes to a label of its own
  int octal;             // 1 octal to decimal, 2 decimal to octal
  bool leave_out;        // a clear-flag word whose flag nothing tests
  bool rtn_as_rs;
  bool rtn_called_test;  // RTN followed by code, reached from both contexts: F2?, RTN, R/S
  bool sf2_before, cf2_after;  // a keyboard call whose subroutine has such an exit
  char tail_label;             // a call reached from both contexts: F2?, GTO t, the call, GTO r, LBL t, SF2, GTO x
  int continuation;            // a keyboard RTN after an R/S start or a missing GTO's return: where R/S goes on, -1 none
  bool dsz_helper;       // DSZ through the DSZ subroutine
  bool reset_i;          // I set to 8 after it (entry point or CLREG)
};

struct flow_t {
  position_t pos[MEMORY];
  const program_listing_t* listing;
  const instruction_dictionary_t* from;
  const instruction_dictionary_t* to;
  listing_result_t* result;
  uint32_t card_flags;
  uint32_t labels_used = 0;
  int length = 0;               // end of the last instruction other than NOP
  bool letters[5] = {};         // entry letters the program must offer
  bool defines[5] = {};         // LBL A to E in the program
  bool wraps_to_start = false;  // position 0 is reached again
  char start_label = 0;
  bool letters_extra[5] = {};  // entry letters written at the very beginning
  bool uses_flag3 = false;     // the R/S start path, or a GTO to a missing label in a subroutine
  char rs_start = 0;           // the label behind SF3 at the top of the R/S start path
  char missing_return = 0;     // the shared return of missing GTOs reached from both contexts
  int r8_mode = 0;  // 0 no DSZ, 1 R8 moved to I, 2 I set to 8, 3 the DSZ subroutine
  char dsz_labels[3] = {};  // the DSZ subroutine's entry and its two inner labels
  char octal_entry[3] = {};  // [1] octal to decimal, [2] decimal to octal
  char octal_common = 0, octal_loop = 0, octal_error = 0;
  char restore_label[3] = {};  // [1] the stack restore, [2] the T restore subroutine
  bool failed = false;
  // states of the flow analysis: [position][context], context KEYBOARD or a return position
  uint8_t seen[MEMORY][CONTEXTS];
  uint8_t angle_of[MEMORY][CONTEXTS];
  // output
  struct out_t {
    char word[INSTRUCTION_WORD_MAX];
    int line;
  };
  out_t out[LISTING_MAX_STEPS * 2];
  int out_count = 0;

  const char* word(int p) const { return pos[p].entry ? pos[p].entry->word : "NOP"; }
  int line(int p) const { return p < listing->step_count ? listing->steps[p].line : 0; }
  bool is(int p, const char* w) const { return pos[p].entry && strcmp(pos[p].entry->word, w) == 0; }
  int next(int p) const { return (p + pos[p].length) % MEMORY; }

  bool fail(int p, const char* text) {
    if (failed) return false;
    failed = true;
    listing_result_set(result, 2, "%s (step %d).", text, p + 1);
    result->failing_step = p;
    return false;
  }

  char new_label(int p, const char* text) {
    char c = translate_next_local_label(&labels_used);
    if (!c) fail(p, text);
    return c;
  }

  void emit(const char* w, int l) {
    if (out_count >= (int)(sizeof out / sizeof out[0])) return;
    snprintf(out[out_count].word, sizeof out[0].word, "%s", w);
    out[out_count++].line = l;
  }
  void emit_label(char c, int l) {
    char w[8];
    snprintf(w, sizeof w, "LBL%c", c);
    emit(w, l);
  }
  void emit_branch(const char* op, char c, int l) {
    char w[8];
    snprintf(w, sizeof w, "%s%c", op, c);
    emit(w, l);
  }
};

bool is_digit_word(const char* w) { return w[0] >= '0' && w[0] <= '9' && !w[1]; }
bool is_numeric_word(const char* w) { return is_digit_word(w) || !strcmp(w, ".") || !strcmp(w, "EEX"); }
bool is_skip_word(const char* w) { return strstr(w, ":SKIP2") != nullptr; }
bool is_x_test(const char* w) { return w[0] == 'X' && is_skip_word(w); }
bool is_label_word(const char* w) { return !strncmp(w, "LBL", 3) && strlen(w) == 4; }
bool is_goto_word(const char* w) { return !strncmp(w, "GTO", 3) && strlen(w) == 4; }
bool is_gsb_word(const char* w) { return !strncmp(w, "GSB", 3) && strlen(w) == 4; }
const test_form_t* test_form(const char* w) {
  for (const test_form_t& t : test_forms)
    if (!strcmp(t.word, w)) return &t;
  return nullptr;
}
int letter_index(char c) { return c >= 'A' && c <= 'E' ? c - 'A' : -1; }
// The allocator's bit of a digit label that the program defines itself.
uint32_t digit_label_bit(char d) { return 1u << (5 + (d - '0')); }

// 2. A skip that lands inside an instruction decodes from there, flagged as
// skip-decoded, until it meets a decoded position; again for the skips so
// decoded, until nothing new is decoded.
bool decode_skip_landings(flow_t& f, const listing_step_t* steps) {
  for (bool more = true; more;) {
    more = false;
    for (int p = 0; p < MEMORY; p++) {
      position_t& q = f.pos[p];
      if (!q.entry || !is_skip_word(q.entry->word) || p + q.length + 2 >= MEMORY) continue;
      int at = p + q.length + 2;
      while (at < MEMORY && !f.pos[at].entry) {
        const instruction_entry_t* e = dictionary_longest_match(f.from, &steps[at], MEMORY - at);
        if (!e) return f.fail(p, "The skip reaches an unrecognized HP-65 instruction");
        for (int k = 1; k < e->step_count; k++)
          if (at + k < MEMORY && f.pos[at + k].entry) return f.fail(p, "A skip decodes an overlapping instruction");
        if (is_label_word(e->word)) return f.fail(p, "A skip decodes an overlapping label");
        f.pos[at].entry = e;
        f.pos[at].length = e->step_count;
        f.pos[at].main_pass = false;
        at += e->step_count;
        more = true;
      }
    }
  }
  return true;
}

// 1. Decoding the 100 positions.
bool decode(flow_t& f) {
  const program_listing_t* l = f.listing;
  if (l->step_count > MEMORY) {
    listing_result_set(f.result, 4, "The HP-65 holds %d program steps.", MEMORY);
    return false;
  }
  listing_step_t steps[MEMORY];
  for (int i = 0; i < MEMORY; i++) steps[i] = i < l->step_count ? l->steps[i] : step_from_keycode("35 01");
  for (int p = 0; p < MEMORY;) {
    const instruction_entry_t* e = dictionary_longest_match(f.from, &steps[p], MEMORY - p);
    if (!e) return f.fail(p, "Unrecognized HP-65 instruction");
    f.pos[p].entry = e;
    f.pos[p].length = e->step_count;
    f.pos[p].main_pass = true;
    if (strcmp(e->word, "NOP") != 0) f.length = p + e->step_count;
    p += e->step_count;
  }
  for (int p = 0; p < MEMORY; p++) {
    f.pos[p].target = f.pos[p].skip = f.pos[p].continuation = -1;
    const char* w = f.pos[p].entry ? f.pos[p].entry->word : "";
    if (is_label_word(w) && letter_index(w[3]) >= 0) f.defines[letter_index(w[3])] = true;
    if (is_label_word(w) && w[3] >= '0' && w[3] <= '9') f.labels_used |= digit_label_bit(w[3]);
  }
  if (!decode_skip_landings(f, steps)) return false;
  if (f.length == 0) {
    for (int i = 0; i < 5; i++) f.letters[i] = (f.card_flags & (1u << i)) != 0;
  } else if (!is_label_word(f.word(0))) {
    bool any = false;
    for (int i = 0; i < 5; i++)
      if (f.card_flags & (1u << i)) any = f.letters[i] = true;
    if (!any) f.letters[0] = true;
    for (int i = 0; i < 5; i++)
      if (f.defines[i]) f.letters[i] = false;
  }
  return true;
}

bool gets_entry_letters(const flow_t& f) { return f.length > 0 && !is_label_word(f.word(0)); }

// A LBL x searched from position `from` on, wrapping around memory; -1 for none.
int find_label(const flow_t& f, char x, int from) {
  for (int k = 0; k < MEMORY; k++) {
    int p = (from + k) % MEMORY;
    const char* w = f.pos[p].entry ? f.pos[p].entry->word : "";
    if (f.pos[p].main_pass && is_label_word(w) && w[3] == x) return p;
  }
  return -1;
}

// 2 and 3. Skip landings and the preparation of each instruction.
bool prepare(flow_t& f) {
  bool tests_flag[3] = {};
  for (int p = 0; p < MEMORY; p++) {
    const char* w = f.pos[p].entry ? f.word(p) : "";
    if (!strcmp(w, "FS?1:SKIP2") || !strcmp(w, "FC?1:SKIP2")) tests_flag[1] = true;
    if (!strcmp(w, "FS?2:SKIP2") || !strcmp(w, "FC?2:SKIP2")) tests_flag[2] = true;
  }
  bool r8_arithmetic = false, r8_fraction = false, any_dsz = false;
  for (int p = 0; p < MEMORY && !f.failed; p++) {
    position_t& q = f.pos[p];
    if (!q.entry) continue;
    const char* w = q.entry->word;
    if (is_skip_word(w)) {
      if (p + q.length + 2 >= MEMORY) return f.fail(p, "A conditional crosses the end of HP-65 memory");
      q.skip = p + q.length + 2;
      if (!q.main_pass) return f.fail(p, "A conditional decoded by a skip is not translated");
      if (!strcmp(w, "DSZ:SKIP2")) any_dsz = true;
    } else if (is_goto_word(w)) {
      q.target = find_label(f, w[3], f.next(p));
      if (q.target < 0) {
        if (letter_index(w[3]) >= 0 && gets_entry_letters(f)) f.letters[letter_index(w[3])] = true;
        else q.missing_gto = true;
        q.target = 0;
        f.wraps_to_start = true;
      }
    } else if (is_gsb_word(w)) {
      int top = find_label(f, w[3], 0);
      if (top < 0) {
        if (letter_index(w[3]) >= 0 && gets_entry_letters(f)) {
          f.letters[letter_index(w[3])] = true;
          q.target = 0;
        } else {
          q.missing_gsb = true;
        }
      } else {
        q.target = top;
        if (find_label(f, w[3], f.next(p)) != top) {
          position_t& t = f.pos[top];
          if (!t.label) t.label = f.new_label(p, "No free label for the first subroutine definition");
          q.gsb_label = t.label;
        }
      }
    }
    if (!strcmp(w, "STO/8")) r8_fraction = true;
    if (strlen(w) == 5 && !strncmp(w, "STO", 3) && w[4] == '8') r8_arithmetic = true;
    if (!strcmp(w, "STO8") || (strlen(w) == 5 && !strncmp(w, "STO", 3) && w[4] == '8')) {
      for (int k = p - 1; k >= 0; k--) {
        if (!f.pos[k].entry || !f.pos[k].main_pass) continue;
        const char* b = f.pos[k].entry->word;
        if (is_digit_word(b) || !strcmp(b, "CHS")) continue;
        if (!strcmp(b, ".") || !strcmp(b, "EEX") || !strcmp(b, "/") || !strcmp(b, "FRAC")) r8_fraction = true;
        break;
      }
    }
    if (!strcmp(w, "RTN")) {
      for (int k = f.next(p); k < f.length && k > p; k = f.next(k)) {
        if (!strcmp(f.word(k), "NOP")) continue;
        q.rtn_code = !is_label_word(f.word(k));
        break;
      }
    }
    if (!strcmp(w, "OCTALTODECIMAL")) q.octal = 1;
    if (!strcmp(w, "DECIMALTOOCTAL")) q.octal = 2;
    q.hms_minus = !strcmp(w, "H.MS-");
    q.clreg = !strcmp(w, "CLREG");
    q.clstk = !strcmp(w, "CLSTK");
    q.dsz = !strcmp(w, "DSZ:SKIP2");
    if ((!strcmp(w, "CF1") && !tests_flag[1]) || (!strcmp(w, "CF2") && !tests_flag[2])) q.leave_out = true;
  }
  if (f.failed) return false;
  if (any_dsz) {
    f.r8_mode = r8_fraction ? 3 : r8_arithmetic ? 2 : 1;
  }
  // NOPs between two numeric entries share one separator label.
  char separator = 0;
  int previous = -1;
  for (int p = 0; p < f.length; p++) {
    if (!f.pos[p].entry || !f.pos[p].main_pass) continue;
    const char* w = f.word(p);
    if (!strcmp(w, "NOP")) continue;
    if (previous >= 0 && is_numeric_word(w) && is_numeric_word(f.word(previous)) && f.next(previous) != p) {
      bool all_nop = true;
      for (int k = f.next(previous); k != p; k = f.next(k))
        all_nop = all_nop && (!f.pos[k].entry || !strcmp(f.word(k), "NOP"));
      if (all_nop) {
        if (!separator) separator = f.new_label(p, "No free label to separate two numeric entries");
        f.pos[f.next(previous)].separator_label = separator;
      }
    }
    previous = p;
  }
  return !f.failed;
}

struct successor_t {
  int p, ctx;
};

// The states that follow a position in a context (KEYBOARD, or called with
// the return position): at most two. wraps: the next position is past 99.
int successors(const flow_t& f, int p, int ctx, successor_t out[2], bool* wraps, bool* undefined_call) {
  const position_t& q = f.pos[p];
  const char* w = f.word(p);
  int n = p + q.length, count = 0;
  bool keyboard = ctx == KEYBOARD;
  auto add = [&](int at, int c) { out[count++] = {at % MEMORY, c}; };
  auto go_next = [&](int c) {
    if (n >= MEMORY) *wraps = true;
    add(n, c);
  };
  if (is_goto_word(w)) {
    if (q.missing_gto && !keyboard) add(ctx, KEYBOARD);
    else add(q.target, ctx);
  } else if (is_gsb_word(w)) {
    if (q.missing_gsb) {
      *undefined_call = true;
    } else if (q.target == 0 && letter_index(w[3]) >= 0 && f.letters[letter_index(w[3])] && find_label(f, w[3], 0) < 0) {
      if (keyboard) go_next(ctx);
      else add(ctx, KEYBOARD);
    } else {
      add(q.target, keyboard ? n % MEMORY : ctx);
    }
  } else if (!strcmp(w, "RTN")) {
    if (!keyboard) add(ctx, KEYBOARD);
    else if (q.rtn_code) go_next(ctx);
  } else {
    go_next(ctx);
    if (q.skip >= 0) add(q.skip, ctx);
  }
  return count;
}

// 4. Flow: which positions are reached from the keyboard and from calls,
// and the angle modes possible at each.
bool analyse(flow_t& f) {
  memset(f.seen, 0, sizeof f.seen);
  memset(f.angle_of, 0, sizeof f.angle_of);
  struct state_t {
    int p, ctx;
    uint8_t angle;
  };
  std::unique_ptr<state_t[]> work(new (std::nothrow) state_t[MEMORY * CONTEXTS * 4]);
  if (!work) {
    listing_result_set(f.result, 2, "Out of memory analyzing program flow.");
    return false;
  }
  int top = 0;
  uint8_t initial = f.card_flags & HP65_CARD_RADIANS ? ANGLE_RADIANS : (ANGLE_DEGREES | ANGLE_RADIANS);
  auto push = [&](int p, int ctx, uint8_t angle) {
    p %= MEMORY;
    uint8_t had = f.angle_of[p][ctx];
    if (f.seen[p][ctx] && (had | angle) == had) return;
    f.seen[p][ctx] = 1;
    f.angle_of[p][ctx] = had | angle;
    if (top < MEMORY * CONTEXTS * 4) work[top++] = {p, ctx, (uint8_t)(had | angle)};
  };
  push(0, KEYBOARD, initial);
  for (int p = 0; p < MEMORY; p++)
    if (f.pos[p].entry && is_label_word(f.word(p)) && letter_index(f.word(p)[3]) >= 0) push(p, KEYBOARD, initial);
  while (top > 0 && !f.failed) {
    state_t s = work[--top];
    position_t& q = f.pos[s.p];
    const char* w = f.word(s.p);
    uint8_t angle = s.angle;
    if (!strcmp(w, "RAD")) angle = ANGLE_RADIANS;
    if (!strcmp(w, "DEG") || !strcmp(w, "GRD")) angle = ANGLE_DEGREES;
    (void)q;
    successor_t next[2];
    bool wraps = false, undefined_call = false;
    int count = successors(f, s.p, s.ctx, next, &wraps, &undefined_call);
    if (undefined_call) f.fail(s.p, "The program calls a subroutine label it does not define");
    if (wraps) f.wraps_to_start = true;
    for (int i = 0; i < count; i++) push(next[i].p, next[i].ctx, angle);
  }
  if (f.failed) return false;
  for (int p = 0; p < MEMORY; p++) {
    position_t& q = f.pos[p];
    for (int c = 0; c < CONTEXTS; c++) {
      if (!f.seen[p][c]) continue;
      q.reach |= c == KEYBOARD ? 1 : 2;
      q.angle |= f.angle_of[p][c];
    }
  }
  return true;
}

uint8_t down(uint8_t a) { return (uint8_t)(((a & LIVE_Y) ? LIVE_X : 0) | ((a & LIVE_Z) ? LIVE_Y : 0) | ((a & LIVE_T) ? LIVE_Z : 0)); }

// The stack registers live before a word, from those live after it.
uint8_t live_before(const char* w, uint8_t a) {
  uint8_t d = down(a), b = (uint8_t)(a & ~LIVE_X);
  static const char* const one_number[] = {"SIN",  "COS", "TAN", "SIN^-1", "COS^-1", "TAN^-1", "E^X",
                                           "10^X", "LN",  "LOG", "ABS",    "INT",    "FRAC",   "SQRT",
                                           "X^2",  "FACT", "INV", "H->H.MS", "H<-H.MS"};
  static const char* const two_numbers[] = {"+", "-", "*", "/", "Y^X", "H.MS+", "H.MS-"};
  static const char* const keep[] = {"FIX", "SCI", "SF", "CF", "CLREG", "RTN", "R/S", "NOP", "DEG", "RAD", "GRD"};
  if (is_x_test(w)) return (uint8_t)(a | LIVE_X | LIVE_Y);
  if (!strncmp(w, "STO", 3)) return (uint8_t)(a | LIVE_X);
  if (!strcmp(w, "ENTER")) return (uint8_t)((a & (LIVE_X | LIVE_LASTX)) | d);
  if (!strcmp(w, "CLX")) return (uint8_t)(a & ~LIVE_X);
  if (!strcmp(w, "CLSTK")) return (uint8_t)(a & LIVE_LASTX);
  if (!strcmp(w, "X<>Y"))
    return (uint8_t)((a & ~(LIVE_X | LIVE_Y)) | ((a & LIVE_X) ? LIVE_Y : 0) | ((a & LIVE_Y) ? LIVE_X : 0));
  if (!strcmp(w, "RDOWN"))
    return (uint8_t)((a & LIVE_LASTX) | ((a & LIVE_X) ? LIVE_Y : 0) | ((a & LIVE_Y) ? LIVE_Z : 0) |
                     ((a & LIVE_Z) ? LIVE_T : 0) | ((a & LIVE_T) ? LIVE_X : 0));
  if (!strcmp(w, "RUP")) return (uint8_t)((a & LIVE_LASTX) | ((a & LIVE_X) ? LIVE_T : 0) | d);
  if (!strcmp(w, "LASTX")) return (uint8_t)(b | d | ((a & LIVE_X) ? LIVE_LASTX : 0));
  if (!strncmp(w, "RCL", 3) || !strcmp(w, "PI")) return (uint8_t)(b | d);
  if (is_numeric_word(w) || !strcmp(w, "CHS")) return (uint8_t)(a | d);
  for (const char* t : two_numbers)
    if (!strcmp(w, t))
      return (uint8_t)(LIVE_X | LIVE_Y | ((a & LIVE_Y) ? LIVE_Z : 0) | ((a & (LIVE_Z | LIVE_T)) ? LIVE_T : 0));
  if (!strcmp(w, "R->P") || !strcmp(w, "R<-P")) return (uint8_t)(b | LIVE_X | LIVE_Y);
  for (const char* t : one_number)
    if (!strcmp(w, t)) return (uint8_t)(b | LIVE_X);
  if (is_label_word(w) || is_goto_word(w) || is_gsb_word(w) || is_skip_word(w)) return a;
  for (const char* t : keep)
    if (!strncmp(w, t, strlen(t))) return a;
  return LIVE_ALL;
}

// Stack liveness and the R9 flow, backward to a fixed point over the
// positions (contexts merged: a stop passes on what the entry points need).
void liveness(flow_t& f) {
  uint8_t before[MEMORY] = {}, r9_before[MEMORY] = {};
  uint8_t entry_need = 0, entry_r9 = 0;  // grows to the least fixed point
  for (int round = 0; round < 4 * MEMORY; round++) {
    bool changed = false;
    for (int p = MEMORY - 1; p >= 0; p--) {
      position_t& q = f.pos[p];
      if (!q.entry) continue;
      const char* w = q.entry->word;
      int n = (p + q.length) % MEMORY;
      bool stop = !strcmp(w, "R/S") || (!strcmp(w, "RTN") && !(q.reach & 2) && !q.rtn_code);
      // What the successors need; at a stop also what the entry points need, and X.
      bool ends = !strcmp(w, "RTN") && !q.rtn_code;
      uint8_t after = ends ? 0 : before[n];
      uint8_t r9 = ends ? 0 : r9_before[n];
      if (stop) {
        after = (uint8_t)(after | entry_need | LIVE_X);
        r9 = (uint8_t)(r9 | entry_r9);
      }
      if (!strcmp(w, "RTN") && (q.reach & 2)) after = LIVE_ALL;
      if (q.skip >= 0) {
        after |= before[q.skip];
        r9 |= r9_before[q.skip];
      }
      if (is_goto_word(w) && q.target >= 0) {
        after = before[q.target];
        r9 = r9_before[q.target];
      }
      if (is_gsb_word(w) && q.target >= 0) {
        after = (uint8_t)(before[q.target] | before[n]);
        r9 = (uint8_t)(r9_before[q.target] | r9_before[n]);
      }
      uint8_t live = live_before(w, after);
      static const char* const r9_enders[] = {"SIN", "COS", "TAN", "SIN^-1", "COS^-1", "TAN^-1", "R->P",
                                              "R<-P", "STO9", "CLREG"};
      uint8_t r9_in = r9;
      bool reads = !strcmp(w, "RCL9") || (strlen(w) == 5 && !strncmp(w, "STO", 3) && w[4] == '9');
      if (reads) r9_in = 1;
      else {
        if (is_x_test(w)) r9_in = 0;
        for (const char* e : r9_enders)
          if (!strcmp(w, e)) r9_in = 0;
      }
      if (live != before[p] || r9_in != r9_before[p] || q.live_after != after || q.r9_read_after != (r9 != 0)) {
        before[p] = live;
        r9_before[p] = r9_in;
        q.live_after = after;
        q.r9_read_after = r9 != 0;
        changed = true;
      }
    }
    uint8_t need = before[0], r9_need = r9_before[0];
    for (int p = 0; p < MEMORY; p++)
      if (f.pos[p].entry && is_label_word(f.word(p)) && letter_index(f.word(p)[3]) >= 0) {
        need |= before[p];
        r9_need |= r9_before[p];
      }
    if (need != entry_need || r9_need != entry_r9) {
      entry_need = need;
      entry_r9 = r9_need;
      changed = true;
    }
    if (!changed) break;
  }
}

// 5 and 6. The HP-67 words of each position and the conditionals' labels.
bool place_conditionals(flow_t& f) {
  char shared = 0, shared_fall = 0;
  int last_shared = -1, last_fall = -1;
  for (int p = 0; p < MEMORY && !f.failed; p++) {
    position_t& q = f.pos[p];
    if (!q.entry || !q.main_pass || q.skip < 0) continue;
    const char* w = q.entry->word;
    const test_form_t* form = test_form(w);
    if (!form && !q.dsz) return f.fail(p, "Unrecognized HP-65 conditional");
    const char* direct = form ? form->direct : f.r8_mode == 1 ? "DSZI" : f.r8_mode == 2 ? "DSZ(I)" : nullptr;
    if (q.dsz && f.r8_mode == 3) {
      // The subroutine sets flag 2 when the count reaches zero: F2? then
      // jumps over the two steps.
      position_t& d = f.pos[q.skip];
      if (!d.label) d.label = f.new_label(p, "No free label for a conditional destination");
      q.test_word = "F2?";
      q.skip_goto = d.label;
      q.dsz_helper = true;
      continue;
    }
    const char* inverse = form ? form->inverse : nullptr;
    int first = f.next(p);
    position_t& g = f.pos[first];
    int guarded_steps = g.entry ? g.length : 0;
    bool one_step = g.entry && (guarded_steps == 2 || (guarded_steps == 1 && !strcmp(f.word(f.next(first)), "NOP")));
    const instruction_entry_t* target_entry = g.entry ? dictionary_find(f.to, f.word(first)) : nullptr;
    bool inner_decoded = guarded_steps == 2 && f.pos[first + 1].entry;  // a skip lands inside it
    bool plain = g.entry && !inner_decoded && !is_skip_word(f.word(first)) && !g.label && !g.shared_label && !g.clstk && !g.hms_minus &&
                 !g.clreg && !g.octal && !g.missing_gto && !g.missing_gsb && !g.rtn_code && !g.gsb_label &&
                 !is_label_word(f.word(first)) && target_entry && target_entry->step_count == 1 &&
                 strcmp(f.word(first), "H->H.MS") != 0 && strcmp(f.word(first), "H<-H.MS") != 0 && !g.reset_i &&
                 !g.rtn_called_test && !g.sf2_before && !g.cf2_after && !g.number_prompt;
    bool skip_destination = false;
    for (int k = 0; k < MEMORY; k++) skip_destination = skip_destination || f.pos[k].skip == first;
    if (one_step && plain && !skip_destination && direct) {
      q.simple = true;
      q.test_word = direct;
      continue;
    }
    if (!direct && !inverse) return f.fail(p, "The target lacks a command needed by the conditional");
    position_t& d = f.pos[q.skip];
    auto label_for = [&](int at, char& label, int& last, const char* text) -> char {
      if (f.pos[at].main_pass && !is_numeric_word(f.word(at)) && (at == last || p >= last)) {
        if (!label) label = f.new_label(p, text);
        last = at;
        return label;
      }
      return f.new_label(p, text);
    };
    char dest = d.label ? d.label : d.shared_label;
    if (!dest) {
      dest = label_for(q.skip, shared, last_shared, "No free label for a conditional destination");
      if (dest == shared) d.shared_label = dest;
      else d.label = dest;
    }
    q.skip_goto = dest;
    if (inverse) {
      q.test_word = inverse;
    } else {
      q.test_word = direct;
      char fall = label_for(first, shared_fall, last_fall, "No free label for a conditional fall-through");
      if (fall != shared_fall && !g.label) g.label = fall;
      else if (!g.extra_label || g.extra_label == fall) g.extra_label = fall;
      else return f.fail(p, "A conditional fall-through needs an overlapping label");
      q.fall_goto = fall;
    }
  }
  return !f.failed;
}

bool is_missing_letter_call(const flow_t& f, int p) {
  const char* w = f.word(p);
  return is_gsb_word(w) && f.pos[p].target == 0 && !f.pos[p].gsb_label && letter_index(w[3]) >= 0 &&
         find_label(f, w[3], 0) < 0;
}

// The R/S continuations: a keyboard RTN reached, without passing an R/S or
// another keyboard RTN, from position 0 (on the R/S start path) or from the
// return of a missing GTO reached in a subroutine, goes on at the next
// position other than NOP when R/S is pressed.
bool rs_continuations(flow_t& f) {
  static thread_local uint8_t walked[MEMORY][CONTEXTS];
  memset(walked, 0, sizeof walked);
  successor_t work[MEMORY * CONTEXTS];
  int top = 0;
  auto push = [&](int p, int ctx) {
    if (walked[p][ctx]) return;
    walked[p][ctx] = 1;
    work[top++] = {p, ctx};
  };
  if (f.card_flags & HP65_CARD_RS_START) {
    f.uses_flag3 = true;
    push(0, KEYBOARD);
  }
  for (int p = 0; p < MEMORY; p++)
    if (f.pos[p].entry && f.pos[p].missing_gto)
      for (int c = 0; c < KEYBOARD; c++)
        if (f.seen[p][c]) {
          f.uses_flag3 = true;
          push(c, KEYBOARD);
        }
  while (top > 0) {
    successor_t s = work[--top];
    position_t& q = f.pos[s.p];
    if (!q.entry) continue;
    const char* w = q.entry->word;
    if (!strcmp(w, "R/S")) continue;
    if (!strcmp(w, "RTN") && s.ctx == KEYBOARD) {
      int n = s.p + q.length;
      while (n < MEMORY && (!f.pos[n].entry || !strcmp(f.word(n), "NOP"))) n++;
      q.continuation = n < MEMORY ? n : 0;
      if (q.continuation == 0) f.wraps_to_start = true;
      continue;
    }
    successor_t next[2];
    bool wraps = false, undefined_call = false;
    int count = successors(f, s.p, s.ctx, next, &wraps, &undefined_call);
    for (int i = 0; i < count; i++) push(next[i].p, next[i].ctx);
  }
  return true;
}

bool rs_labels(flow_t& f) {
  if (f.card_flags & HP65_CARD_RS_START) f.rs_start = f.new_label(0, "No free label for the R/S initialization path");
  for (int p = 0; p < MEMORY && !f.failed; p++) {
    int c = f.pos[p].continuation;
    if (c <= 0 || f.pos[c].label || is_label_word(f.word(c))) continue;
    f.pos[c].label = f.new_label(p, "No free label for the R/S initialization path");
  }
  for (int p = 0; p < MEMORY && !f.failed; p++)
    if (f.pos[p].entry && f.pos[p].missing_gto && f.pos[p].reach == 3 && !f.missing_return)
      f.missing_return = f.new_label(p, "No free label for the missing GTO return");
  return !f.failed;
}

// The label a GTO to a position uses.
char label_of(const flow_t& f, int at) {
  if (at == 0 && f.start_label) return f.start_label;
  if (f.pos[at].label) return f.pos[at].label;
  return is_label_word(f.word(at)) ? f.word(at)[3] : 0;
}

// Flag 2 tells a subroutine that it was called: a keyboard call sets it
// when its subroutine has an exit also reached from the keyboard, and clears
// it after a plain return that left it set.
void call_flags(flow_t& f) {
  for (int c = 0; c < MEMORY; c++) {
    position_t& q = f.pos[c];
    if (!q.entry || !is_gsb_word(q.entry->word) || !f.seen[c][KEYBOARD] || q.target < 0) continue;
    int ret = f.next(c);
    bool guarded = false, plain = false;
    for (int p = 0; p < MEMORY; p++) {
      if (!f.seen[p][ret] || !f.pos[p].entry) continue;
      if (f.pos[p].tail_label) guarded = true;  // the tail call tests flag 2 too
      if (f.pos[p].reach == 3 && (f.pos[p].missing_gto || is_missing_letter_call(f, p))) guarded = true;
      if (strcmp(f.pos[p].entry->word, "RTN") != 0) continue;
      if (f.pos[p].rtn_called_test) guarded = true;
      else plain = true;
    }
    q.sf2_before = guarded;
    q.cf2_after = guarded && plain;
  }
}

// A call inside a subroutine that the keyboard reaches too: called, it
// jumps into the subroutine without a new return level.
bool tail_calls(flow_t& f) {
  for (int c = 0; c < MEMORY && !f.failed; c++) {
    position_t& q = f.pos[c];
    if (!q.entry || !is_gsb_word(q.entry->word) || q.reach != 3 || q.missing_gsb || q.target < 0 ||
        is_missing_letter_call(f, c))
      continue;
    bool in_called = false;
    for (int k = 0; k < KEYBOARD; k++) in_called = in_called || f.seen[c][k];
    if (!in_called) continue;
    q.tail_label = f.new_label(c, "No free labels for a shared tail call");
    position_t& after = f.pos[f.next(c)];
    if (!after.label) after.label = f.new_label(c, "No free labels for a shared tail call");
    position_t& sub = f.pos[q.target];
    if (!q.gsb_label && !is_label_word(f.word(q.target)) && !sub.label)
      sub.label = f.new_label(c, "No free labels for a shared tail call");
  }
  return !f.failed;
}

// The HP-67 word of an HP-65 word.
void target_word(const flow_t& f, const char* w, char out[INSTRUCTION_WORD_MAX]) {
  snprintf(out, INSTRUCTION_WORD_MAX, "%s", w);
  if (!strcmp(w, "SF2")) snprintf(out, INSTRUCTION_WORD_MAX, "SF0");
  if (!strcmp(w, "CF2")) snprintf(out, INSTRUCTION_WORD_MAX, "CF0");
  if (f.r8_mode == 1 && !strcmp(w, "STO8")) snprintf(out, INSTRUCTION_WORD_MAX, "STOI");
  if (f.r8_mode == 1 && !strcmp(w, "RCL8")) snprintf(out, INSTRUCTION_WORD_MAX, "RCLI");
}

// The main-pass instruction before position p; at position 0 the last one
// of the program (memory wraps). -1 for none.
int previous_instruction(const flow_t& f, int p) {
  int k = p > 0 ? p - 1 : f.length - 1;
  while (k >= 0 && !(f.pos[k].entry && f.pos[k].main_pass)) k--;
  return k;
}

// R/S after numeric entry: a number keyed at the stop replaces X on the
// HP-65; the HP-67 pushes it, so the stack is put back when one was keyed.
bool number_prompts(flow_t& f) {
  for (int p = 0; p < MEMORY && !f.failed; p++) {
    position_t& q = f.pos[p];
    if (!q.entry || !q.reach || !q.main_pass || strcmp(q.entry->word, "R/S") != 0) continue;
    int k = previous_instruction(f, p);
    if (k < 0 || !is_numeric_word(f.word(k))) continue;
    if (!(q.live_after & (LIVE_Y | LIVE_Z | LIVE_T))) continue;
    q.number_prompt = (q.live_after & LIVE_T) ? 2 : 1;
  }
  return true;
}

bool number_prompt_labels(flow_t& f) {
  for (int p = 0; p < MEMORY && !f.failed; p++) {
    int kind = f.pos[p].number_prompt;
    if (kind && !f.restore_label[kind])
      f.restore_label[kind] = f.new_label(p, "No free label to restore the stack after a number prompt");
  }
  return !f.failed;
}

bool is_skip_target(const flow_t& f, int at) {
  for (int k = 0; k < MEMORY; k++)
    if (f.pos[k].entry && f.pos[k].skip == at) return true;
  return false;
}

// 7. Skip-decoded instructions are written after the program; each that does
// not lead into the next one rejoins the main pass with a GTO.
bool skip_rejoins(flow_t& f) {
  for (int p = 0; p < MEMORY && !f.failed; p++) {
    position_t& q = f.pos[p];
    if (!q.entry || q.main_pass) continue;
    int n = p + q.length;
    if (is_numeric_word(q.entry->word) && n < MEMORY && f.pos[n].main_pass && is_numeric_word(f.word(n))) {
      // The digit runs on into a number of the main pass: the rest of its
      // digits follow, then the program goes on behind the number.
      if (f.pos[n].reentered) return f.fail(p, "Overlapping skips enter the same number");
      int e = n;
      while (e < MEMORY && f.pos[e].entry && f.pos[e].main_pass &&
             (is_numeric_word(f.word(e)) || !strcmp(f.word(e), "CHS")))
        e += f.pos[e].length;
      if (e >= MEMORY) return f.fail(p, "A branch enters a number that reaches the end of memory");
      f.pos[n].reentered = true;
      q.reenter_end = e;
      position_t& r = f.pos[e];
      if (!r.label && !is_label_word(f.word(e))) r.label = f.new_label(p, "No free label to rejoin the program after a skip");
      q.rejoin = r.label ? r.label : f.word(e)[3];
      continue;
    }
    const char* w = q.entry->word;
    if (is_goto_word(w) || !strcmp(w, "RTN") || is_skip_word(w) || is_gsb_word(w) || q.octal || q.hms_minus ||
        q.clstk)
      return f.fail(p, "A skip-decoded instruction of this kind is not translated");
    bool in_goto = p > 0 && f.pos[p - 1].entry && f.pos[p - 1].main_pass && is_goto_word(f.word(p - 1)) &&
                   f.pos[p - 1].length == 2 && q.length == 1 && n < f.length && f.pos[n].main_pass;
    if (in_goto) {
      q.inline_after_goto = true;
      continue;
    }
    if (n >= MEMORY) return f.fail(p, "A skip-decoded instruction crosses the end of HP-65 memory");
    if (!f.pos[n].main_pass) continue;  // goes on into the next skip-decoded instruction
    position_t& r = f.pos[n];
    if (!r.label) r.label = f.new_label(p, "No free label to rejoin the program after a skip");
    q.rejoin = r.label;
  }
  return !f.failed;
}

// 8. A labelled position that continues a number is entered through a block
// after the program: its label, the rest of the number, and a GTO back
// behind the number; inline the number stays whole.
bool number_blocks(flow_t& f) {
  for (int p = 0; p < MEMORY && !f.failed; p++) {
    position_t& q = f.pos[p];
    if (!q.entry || !q.main_pass || !(q.label || q.extra_label) || !is_numeric_word(q.entry->word)) continue;
    int k = previous_instruction(f, p);
    while (k >= 0 && !strcmp(f.word(k), "CHS")) k = previous_instruction(f, k);
    if (k < 0 || !is_numeric_word(f.word(k))) continue;
    if (p == 0) {
      if (f.wraps_to_start) return f.fail(p, "Digit entry crosses the end of HP-65 memory");
      continue;
    }
    int e = p;
    while (e < MEMORY && f.pos[e].entry && (is_numeric_word(f.word(e)) || !strcmp(f.word(e), "CHS"))) e += f.pos[e].length;
    if (e >= MEMORY) return f.fail(p, "A branch enters a number that reaches the end of memory");
    q.number_block = true;
    q.block_end = e;
    if (!f.pos[e].label && !is_label_word(f.word(e))) f.pos[e].label = f.new_label(p, "No free label after the branched number");
  }
  return !f.failed;
}

// The parts of the HP-65's flow that this translation does not reproduce.
bool refuse_unsupported(flow_t& f) {
  for (int p = 0; p < MEMORY; p++)
    if (f.pos[p].simple) {
      position_t& g = f.pos[f.next(p)];
      if (g.label || g.shared_label || g.extra_label) return f.fail(p, "A branch label would change the guarded instruction");
    }
  for (int p = 0; p < MEMORY; p++) {
    position_t& q = f.pos[p];
    if (!q.entry || !q.reach) continue;
    const char* w = q.entry->word;
    bool written_alike = !is_skip_word(w) && !q.octal && !q.hms_minus && !q.clstk && strcmp(w, "NOP") != 0;
    char t[INSTRUCTION_WORD_MAX];
    target_word(f, w, t);
    if (written_alike && !dictionary_find(f.to, t)) {
      const listing_step_t& s = f.listing->steps[p];
      translation_note_missing(f.result, s.text[0] ? s.text : w, p + 1);
      f.failed = true;
      return false;
    }
    if (is_x_test(w) && p > 0) {
      int k = previous_instruction(f, p);
      bool clx = k >= 0 && !strcmp(f.word(k), "CLX");
      int first = f.next(p);
      bool digit_after = is_numeric_word(f.word(first)) || (q.skip >= 0 && is_numeric_word(f.word(q.skip)));
      // A guarded GTO whose skip lands on a number: CLX in front of the number.
      bool entered_elsewhere = false;
      for (int e = 0; e < MEMORY; e++)
        entered_elsewhere = entered_elsewhere || (e != p && f.pos[e].entry && (f.pos[e].skip == q.skip || f.pos[e].target == q.skip));
      position_t& d = f.pos[q.skip >= 0 ? q.skip : 0];
      if (clx && q.simple && is_goto_word(f.word(first)) && is_numeric_word(f.word(q.skip)) && !entered_elsewhere &&
          d.main_pass && !q.label && !q.shared_label) {
        d.clx_before = true;
      } else if (clx && !q.simple && q.skip >= 0 && d.number_block && !entered_elsewhere && !q.label &&
                 !q.shared_label && !q.fall_goto && is_digit_word(f.word(first)) && f.pos[first].main_pass &&
                 !f.pos[first].label && !f.pos[first].extra_label && !is_skip_target(f, first)) {
        q.clx_after_jumps = true;
        d.block_clx = true;
      } else if (clx && digit_after) {
        return f.fail(p, "number entry after CLX and a test is not translated");
      }
    }
  }
  return true;
}

void finish_words(flow_t& f) {
  for (int p = 0; p < MEMORY; p++) {
    position_t& q = f.pos[p];
    if (!q.entry) continue;
    if (!strcmp(q.entry->word, "RTN") && q.rtn_code && q.reach == 1) q.rtn_as_rs = true;
    if (!strcmp(q.entry->word, "RTN") && q.rtn_code && q.reach == 3) q.rtn_called_test = true;
    if (is_gsb_word(q.entry->word) && q.reach == 2) q.gsb_called_only = true;
    if (f.r8_mode == 2 && (q.clreg || (q.entry && is_label_word(q.entry->word) && letter_index(q.entry->word[3]) >= 0)))
      q.reset_i = true;
  }
}

void emit_reset_i(flow_t& f, int l) {
  f.emit("X<>I", l);
  f.emit("CLX", l);
  f.emit("8", l);
  f.emit("X<>I", l);
}

void emit_position(flow_t& f, int p) {
  position_t& q = f.pos[p];
  int l = f.line(p);
  if (q.separator_label) f.emit_label(q.separator_label, l);
  if (q.shared_label) f.emit_label(q.shared_label, l);
  if (q.extra_label && !q.number_block) f.emit_label(q.extra_label, l);
  if (q.label && !q.number_block) f.emit_label(q.label, l);
  const char* w = q.entry->word;
  if (p == 0 && f.start_label && f.start_label != q.label && !is_label_word(w)) {
    f.emit_label(f.start_label, l);
    if (f.uses_flag3 && f.start_label >= 'A' && f.start_label <= 'E') f.emit("CF3", l);
  }
  if (p == 0 && f.rs_start && !is_label_word(w)) f.emit_label(f.rs_start, l);
  if (p == 0 && f.r8_mode == 2 && !q.reset_i) emit_reset_i(f, l);
  if (!strcmp(w, "NOP") || q.leave_out) return;
  if (q.clx_before) f.emit("CLX", l);
  if (q.sto9_before) f.emit("STO9", l);
  if (q.skip >= 0) {
    if (q.dsz_helper) f.emit_branch("GSB", f.dsz_labels[0], l);
    f.emit(q.test_word, l);
    if (q.fall_goto) f.emit_branch("GTO", q.fall_goto, l);
    if (q.skip_goto) f.emit_branch("GTO", q.skip_goto, l);
    if (q.clx_after_jumps) f.emit("CLX", l);
    return;
  }
  bool radians_only = q.angle == ANGLE_RADIANS;
  bool lastx = (q.live_after & LIVE_LASTX) != 0;
  if (q.hms_minus) {
    if (lastx) f.emit("STOA", l);
    f.emit("CHS", l);
    f.emit("H.MS+", l);
    if (lastx) {
      static const char* const restore[] = {"STOB", "CLX", "RCLA", "ABS", "CLX", "RCLB"};
      for (const char* r : restore) f.emit(r, l);
    }
    return;
  }
  if (q.clstk) {
    static const char* const clear[] = {"CLX", "ENTER", "ENTER", "ENTER"};
    for (const char* c : clear) f.emit(c, l);
    return;
  }
  bool hms = !strcmp(w, "H->H.MS") || !strcmp(w, "H<-H.MS");
  if (hms && radians_only) {
    if (lastx) f.emit("STOA", l);
    if (!strcmp(w, "H->H.MS")) f.emit("D<-R", l);
  }
  if (q.rtn_called_test) {
    f.emit("F2?", l);
    f.emit("RTN", l);
  }
  if (q.tail_label) {
    f.emit("F2?", l);
    f.emit_branch("GTO", q.tail_label, l);
  }
  if (q.sf2_before) f.emit("SF2", l);
  if (q.number_prompt == 2) {
    f.emit("RUP", l);
    f.emit("STOB", l);
    f.emit("RDOWN", l);
  }
  if (q.number_prompt) f.emit("CF3", l);
  if (q.continuation >= 0) {
    f.emit("F3?", l);
    f.emit_branch("GTO", label_of(f, q.continuation), l);
  }
  // A call of a label the program does not define that nothing reaches is left out.
  if (q.missing_gsb && !q.reach) return;
  bool missing = q.missing_gto || is_missing_letter_call(f, p);
  if (missing && q.reach == 2) {
    if (q.missing_gto) f.emit("SF3", l);
    f.emit("RTN", l);
    return;
  }
  if (missing && q.reach == 3) {
    f.emit("F2?", l);
    if (q.missing_gto) f.emit_branch("GTO", f.missing_return, l);
    else f.emit("RTN", l);
  }
  if (q.octal) {
    f.emit_branch("GSB", f.octal_entry[q.octal], l);
  } else if (is_goto_word(w) && q.missing_gto) {
    f.emit_branch("GTO", f.start_label, l);
  } else if (is_gsb_word(w) && q.gsb_label) {
    f.emit_branch(q.gsb_called_only ? "GTO" : "GSB", q.gsb_label, l);
  } else if (is_gsb_word(w) && q.gsb_called_only) {
    char g[8];
    snprintf(g, sizeof g, "GTO%c", w[3]);
    f.emit(g, l);
  } else if (q.rtn_as_rs || q.rtn_called_test) {
    f.emit("R/S", l);
  } else {
    char t[INSTRUCTION_WORD_MAX];
    target_word(f, w, t);
    f.emit(t, l);
  }
  if (hms && radians_only) {
    if (!strcmp(w, "H<-H.MS")) f.emit("D->R", l);
    if (lastx) {
      static const char* const restore[] = {"STOB", "CLX", "RCLA", "ABS", "CLX", "RCLB"};
      for (const char* r : restore) f.emit(r, l);
    }
  }
  if (q.number_prompt) {
    f.emit("F3?", l);
    f.emit_branch("GSB", f.restore_label[q.number_prompt], l);
  }
  if (f.uses_flag3 && is_label_word(w) && letter_index(w[3]) >= 0) f.emit("CF3", l);
  if (p == 0 && f.rs_start && is_label_word(w)) f.emit_label(f.rs_start, l);
  if (q.reset_i) emit_reset_i(f, l);
  if (q.cf2_after) f.emit("CF2", l);
  if (q.tail_label) {
    const position_t& sub = f.pos[q.target];
    char x = q.gsb_label ? q.gsb_label : is_label_word(f.word(q.target)) ? f.word(q.target)[3] : sub.label;
    f.emit_branch("GTO", f.pos[f.next(p)].label, l);
    f.emit_label(q.tail_label, l);
    f.emit("SF2", l);
    f.emit_branch("GTO", x, l);
  }
}

// Labels of the service subroutines.
bool service_labels(flow_t& f) {
  if (f.r8_mode == 3)
    for (char& c : f.dsz_labels) c = f.new_label(0, "No free labels for the DSZ helper");
  bool kinds[3] = {};
  for (int p = 0; p < MEMORY; p++)
    if (f.pos[p].entry && f.pos[p].octal) kinds[f.pos[p].octal] = true;
  if (kinds[1] || kinds[2]) {
    for (int k = 1; k <= 2; k++)
      if (kinds[k]) f.octal_entry[k] = f.new_label(0, "No free labels for octal conversion");
    if (kinds[1] && kinds[2]) f.octal_common = f.new_label(0, "No free labels for octal conversion");
    f.octal_loop = f.new_label(0, "No free labels for octal conversion");
    f.octal_error = f.new_label(0, "No free labels for octal conversion");
  }
  return !f.failed;
}

// Writes a subroutine given as words; "@x" stands for label x of the list.
void emit_words(flow_t& f, const char* const* words, size_t n, bool leave_out_missing) {
  for (size_t i = 0; i < n; i++) {
    if (leave_out_missing && !dictionary_find(f.to, words[i])) continue;
    f.emit(words[i], 0);
  }
}

void emit_dsz_subroutine(flow_t& f) {
  char e = f.dsz_labels[0], pl = f.dsz_labels[1], ql = f.dsz_labels[2];
  char lbl_e[8], gto_p[8], gto_q[8], lbl_p[8], lbl_q[8];
  snprintf(lbl_e, sizeof lbl_e, "LBL%c", e);
  snprintf(gto_p, sizeof gto_p, "GTO%c", pl);
  snprintf(gto_q, sizeof gto_q, "GTO%c", ql);
  snprintf(lbl_p, sizeof lbl_p, "LBL%c", pl);
  snprintf(lbl_q, sizeof lbl_q, "LBL%c", ql);
  const char* const words[] = {
      lbl_e, "STOA", "CF2",   "CLX",  "RCL8", "X=0?", gto_p,  "X<0?", "CHS",  "STO0", "CLX", "1",     "STO-0",
      "CLX", "RCL0", "X<0?",  gto_q,  "CLX",  "RCL8", "X<0?", "CHS",  "STO0", "CLX",  "1",   "EEX",   "1",
      "0",   "STO-0", "CLX",  "RCL0", "X<0?", gto_p,  gto_q,  lbl_p,  "CLX",  "1",    "STO-8", "CLX", "RCL8",
      "X=0?", "SF2",  lbl_q,  "CLX",  "RCLA", "RTN",
  };
  for (const char* w : words)
    if (!dictionary_find(f.to, w)) {
      f.fail(0, "The target lacks a command needed by DSZ");
      return;
    }
  emit_words(f, words, sizeof words / sizeof words[0], false);
}

void emit_octal_subroutine(flow_t& f) {
  auto name = [](const char* op, char c, char* out) {
    snprintf(out, 8, "%s%c", op, c);
    return out;
  };
  char b[12][8];
  bool both = f.octal_entry[1] && f.octal_entry[2];
  if (f.octal_entry[1]) {
    const char* head[] = {name("LBL", f.octal_entry[1], b[0]), "P<>S", "STO1", "CLX", "1", "0", "STO5"};
    emit_words(f, head, 7, true);
    if (f.octal_entry[2]) f.emit_branch("GTO", f.octal_common, 0);
  }
  if (f.octal_entry[2]) {
    const char* head[] = {name("LBL", f.octal_entry[2], b[1]), "P<>S", "STO1", "CLX", "8", "STO5"};
    emit_words(f, head, 6, true);
  }
  if (both) f.emit_label(f.octal_common, 0);
  const char* const body[] = {
      "RDOWN", "STO7", "RDOWN", "STO8", "RDOWN", "STO9", "1", "8", "RCL5", "-", "STO6", "RCL1", "ABS", "STO2",
      "FRAC", "X!=0?", name("GTO", f.octal_error, b[2]), "1", "STO3", "0", "STO4", name("LBL", f.octal_loop, b[3]),
      "RCL2", "RCL2", "RCL5", "/", "INT", "STO2", "RCL5", "*", "-", "RCL3", "*", "STO+4", "RCL6", "STO*3", "RCL2",
      "X!=0?", name("GTO", f.octal_loop, b[4]), "RCL1", "X=0?", "1", "ENTER", "ABS", "/", "RCL4", "*", "STO4",
      "RCL1", "ABS", "RCL9", "RCL8", "RCL7", "RCL4", "P<>S", "RTN", name("LBL", f.octal_error, b[5]), "P<>S", "1",
      "ENTER", "0", "/", "RTN",
  };
  emit_words(f, body, sizeof body / sizeof body[0], true);
}

// The start label names position 0 when it has none: the lowest entry
// letter the program must offer (the others open the program), else a new
// label when position 0 is reached again.
bool choose_start_label(flow_t& f) {
  if (!is_label_word(f.word(0))) {
    for (int i = 0; i < 5; i++)
      if (f.letters[i]) {
        if (!f.start_label) f.start_label = (char)('A' + i);
        else f.letters_extra[i] = true;
      }
    if (!f.start_label) f.start_label = f.pos[0].label;
    if (!f.start_label && (f.wraps_to_start || (f.card_flags & HP65_CARD_RS_START)))
      f.start_label = f.new_label(0, "No free label for the start of HP-65 memory");
  } else {
    f.start_label = f.pos[0].label ? f.pos[0].label : f.word(0)[3];
  }
  return !f.failed;
}

bool emit_program(flow_t& f) {
  if (f.rs_start) {
    f.emit("SF3", f.line(0));
    f.emit_branch("GTO", f.rs_start, f.line(0));
  }
  for (int i = 0; i < 5; i++)
    if (f.letters_extra[i]) f.emit_label((char)('A' + i), f.line(0));
  for (int p = 0; p < MEMORY; p++) {
    position_t& q = f.pos[p];
    if (!q.entry || !q.main_pass) continue;
    bool labelled = q.label || q.shared_label || q.extra_label || q.separator_label || (p == 0 && f.start_label);
    if (p >= f.length && !labelled) continue;
    emit_position(f, p);
    // A one-step skip-decoded instruction inside this GTO follows it inline.
    int inside = p + 1;
    if (is_goto_word(q.entry->word) && q.length == 2 && f.pos[inside].entry && f.pos[inside].inline_after_goto)
      emit_position(f, inside);
  }
  if (f.wraps_to_start && f.length > 0) f.emit_branch("GTO", f.start_label, 0);
  for (int p = 0; p < MEMORY; p++) {
    position_t& q = f.pos[p];
    if (!q.entry || q.main_pass || q.inline_after_goto) continue;
    emit_position(f, p);
    for (int k = p + q.length; q.reenter_end && k < q.reenter_end; k += f.pos[k].length) f.emit(f.word(k), f.line(k));
    if (q.rejoin) f.emit_branch("GTO", q.rejoin, f.line(p));
  }
  for (int p = 0; p < MEMORY; p++) {
    const position_t& q = f.pos[p];
    if (!q.number_block) continue;
    if (q.extra_label) f.emit_label(q.extra_label, f.line(p));
    if (q.label) f.emit_label(q.label, f.line(p));
    if (q.block_clx) f.emit("CLX", f.line(p));
    for (int k = p; k < q.block_end; k += f.pos[k].length) f.emit(f.word(k), f.line(k));
    const position_t& after = f.pos[q.block_end];
    f.emit_branch("GTO", after.label ? after.label : f.word(q.block_end)[3], f.line(p));
  }
  if (f.missing_return) {
    f.emit_label(f.missing_return, 0);
    f.emit("SF3", 0);
    f.emit("RTN", 0);
  }
  if (f.restore_label[1]) {
    const char* const words[] = {"X<>Y", "RDOWN", "RTN"};
    f.emit_label(f.restore_label[1], 0);
    emit_words(f, words, 3, false);
  }
  if (f.restore_label[2]) {
    const char* const words[] = {"X<>Y", "CLX", "RCLB", "RDOWN", "RTN"};
    f.emit_label(f.restore_label[2], 0);
    emit_words(f, words, 5, false);
  }
  if (f.r8_mode == 3) emit_dsz_subroutine(f);
  if (f.octal_entry[1] || f.octal_entry[2]) emit_octal_subroutine(f);
  return !f.failed;
}

bool write_listing(flow_t& f, program_listing_t* listing, const char* target) {
  static thread_local program_listing_t out;
  out = *listing;
  snprintf(out.model, sizeof out.model, "%s", target);
  out.step_count = 0;
  int needed = 0;
  for (int i = 0; i < f.out_count; i++) {
    const instruction_entry_t* e = dictionary_find(f.to, f.out[i].word);
    if (!e) {
      translation_note_missing(f.result, f.out[i].word, 1);
      return false;
    }
    needed += e->step_count;
  }
  if (needed > TARGET_STEPS) {
    listing_result_set(f.result, 4, "The translated listing needs %d steps. The target holds %d.", needed, TARGET_STEPS);
    return false;
  }
  for (int i = 0; i < f.out_count; i++) {
    const instruction_entry_t* e = dictionary_find(f.to, f.out[i].word);
    for (int k = 0; k < e->step_count; k++) {
      listing_step_t s = e->steps[k];
      s.line = f.out[i].line;
      s.number = out.step_count + 1;
      s.text[0] = 0;
      s.letter = 0;
      out.steps[out.step_count++] = s;
    }
  }
  *listing = out;
  return true;
}

}  // namespace

bool hp65_flow_translate(program_listing_t* listing, const char* target, listing_result_t* result, uint8_t* card_info,
                         uint32_t card_flags) {
  std::unique_ptr<flow_t> f(new (std::nothrow) flow_t{});
  instruction_dictionary_ptr from = model_dictionary_build("65");
  instruction_dictionary_ptr to = model_dictionary_build(target);
  if (!f || !from || !to) {
    listing_result_set(result, 2, "Out of memory translating the listing.");
    return false;
  }
  f->listing = listing;
  f->from = from.get();
  f->to = to.get();
  f->result = result;
  f->card_flags = card_flags;
  if (!decode(*f) || !prepare(*f) || !analyse(*f)) return false;
  liveness(*f);
  for (int p = 0; p < MEMORY; p++) {
    position_t& q = f->pos[p];
    if (q.entry && is_x_test(q.entry->word) && q.r9_read_after) q.sto9_before = true;
  }
  finish_words(*f);
  if (!number_prompts(*f) || !tail_calls(*f) || !rs_continuations(*f)) return false;
  call_flags(*f);
  if (!choose_start_label(*f) || !rs_labels(*f) || !service_labels(*f) ||
      !place_conditionals(*f) || !skip_rejoins(*f) || !number_blocks(*f) || !refuse_unsupported(*f) ||
      !number_prompt_labels(*f) ||
      !emit_program(*f))
    return false;
  if (f->failed || !write_listing(*f, listing, target)) return false;
  if (card_info)
    for (int p = 0; p < MEMORY; p++)
      card_info[p] = (uint8_t)((f->pos[p].reach ? (f->pos[p].live_after & LIVE_ALL) : 31) |
                               (f->pos[p].number_prompt ? 0x80 : 0));
  result->status = 0;
  result->failing_step = -1;
  result->added_labels = true;
  if (f->r8_mode == 1) listing_result_set(result, 0, "HP-65 register R8 moved to index register I for DSZ.");
  return true;
}

const char* translation_issue_summary(const char* issue) {
  struct row_t {
    const char* key;
    const char* summary;
  };
  static const row_t rows[] = {
      {"register 9", "Uses register 9 in a way that can't be translated."},
      {"free label", "Not enough free labels to translate."},
      {"overlapping label", "Not enough free labels to translate."},
      {"does not provide", "Uses a function the HP-67 and HP-97 don't have."},
      {"lacks a command", "Uses a function the HP-67 and HP-97 don't have."},
      {"224", "The translated program won't fit in memory."},
      {"too long", "The translated program won't fit in memory."},
      {"Published", "Can give a different answer from the HP-65."},
      {"Lockstep", "A program step behaves differently on the HP-67 and HP-97."},
      {"calls a subroutine label", "Calls a subroutine label the card doesn't define."},
      {"number entry", "Number entry after a stop works differently on the HP-67 and HP-97."},
  };
  if (!issue || !*issue) return "This card uses program steps that can't be translated.";
  for (const row_t& r : rows)
    if (strstr(issue, r.key)) return r.summary;
  return issue;
}
