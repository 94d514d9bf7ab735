// The flow of an HP-65 program: which positions the keyboard and calls
// reach, the angle modes, the live stack registers and the R9 readers.
#include <cstring>
#include <memory>
#include <new>

#include "programs/translate/hp65_flow.h"
#include "programs/translate/keycode_translate.h"

namespace hp65_flow {

// The states that follow a position in a context (KEYBOARD, or called with
// the return position): at most two. wraps: the next position is past 99.
int successors(const flow_t& f, int p, int ctx, successor_t out[2], bool* wraps, bool* undefined_call) {
  // Each path below adds at most two states, which is all that out can hold: a GTO, a GSB or an
  // RTN adds one or none, and the other words add the next position and perhaps a skip
  // destination.
  const position_t& q = f.pos[p];
  const char* w = f.word(p);
  int n = p + q.length, count = 0;
  bool keyboard = ctx == KEYBOARD;
  auto add = [&](int at, int c) { out[count++] = {at % MEMORY, c}; };
  // A one-step word at position 99 gives n = 100, so wraps is set and add() turns the position
  // into 0.
  auto go_next = [&](int c) {
    if (n >= MEMORY) *wraps = true;
    add(n, c);
  };
  if (is_goto_word(w)) {
    // In a subroutine a GTO without its label acts as a return: it resumes at ctx in keyboard
    // context. From the keyboard it goes to target, which prepare() has set to 0.
    if (q.missing_gto && !keyboard)
      add(ctx, KEYBOARD);
    else
      add(q.target, ctx);
  } else if (is_gsb_word(w)) {
    // prepare() gives a call of a missing entry letter target 0. Such a call is taken as returning
    // at once, so it does not mark position 0 as called.
    if (q.missing_gsb) {
      *undefined_call = true;
    } else if (q.target == 0 && letter_index(w[3]) >= 0 && f.letters[letter_index(w[3])] &&
               find_label(f, w[3], 0) < 0) {
      if (keyboard)
        go_next(ctx);
      else
        add(ctx, KEYBOARD);
    } else {
      // Only one return position is kept. A one-step call at position 10 opens context 11, and a
      // call nested in it stays in context 11, so the first RTN met resumes at 11.
      add(q.target, keyboard ? n % MEMORY : ctx);
    }
  } else if (!strcmp(w, "RTN")) {
    // A called RTN leaves for the return position. A keyboard RTN ends the path with no successor
    // unless code follows it.
    if (!keyboard)
      add(ctx, KEYBOARD);
    else if (q.rtn_code)
      go_next(ctx);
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
  // A state is pushed when first seen and again only if its angle set grows. With two angle bits
  // that is at most two pushes a state, so 100 * 101 * 4 entries cannot overflow.
  std::unique_ptr<state_t[]> work(new (std::nothrow) state_t[MEMORY * CONTEXTS * 4]);
  if (!work) {
    listing_result_set(f.result, 2, "Out of memory analyzing program flow.");
    return false;
  }
  int top = 0;
  // Without the radians flag the starting mode is unknown, so both bits are set until a mode word
  // settles it.
  uint8_t initial = f.card_flags & HP65_CARD_RADIANS ? ANGLE_RADIANS : (ANGLE_DEGREES | ANGLE_RADIANS);
  auto push = [&](int p, int ctx, uint8_t angle) {
    p %= MEMORY;
    uint8_t had = f.angle_of[p][ctx];
    // Queuing a state only for a new angle bit is what ends the loop on programs that branch
    // backward.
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
    // A mode word replaces the incoming set instead of adding to it: both modes before RAD become
    // radians alone after it.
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
  // The contexts are folded into one record per position. A reach of 3 means that both the
  // keyboard and a call get there, which later decisions such as the stop test in liveness() rely
  // on.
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

// Needs before a stack lift: what is in Y afterwards was in X, Z was in Y and T was in Z. Y and T
// live after (10) give X and Z live before (5).
uint8_t down(uint8_t a) {
  return (uint8_t)(((a & LIVE_Y) ? LIVE_X : 0) | ((a & LIVE_Z) ? LIVE_Y : 0) | ((a & LIVE_T) ? LIVE_Z : 0));
}

// The stack registers live before a word, from those live after it.
uint8_t live_before(const char* w, uint8_t a) {
  // b is for words that overwrite X, so a need for X after them does not reach back past them.
  uint8_t d = down(a), b = (uint8_t)(a & ~LIVE_X);
  static const char* const one_number[] = {"SIN",  "COS",  "TAN", "SIN^-1",  "COS^-1", "TAN^-1", "E^X",
                                           "10^X", "LN",   "LOG", "ABS",     "INT",    "FRAC",   "SQRT",
                                           "X^2",  "FACT", "INV", "H->H.MS", "H<-H.MS"};
  static const char* const two_numbers[] = {"+", "-", "*", "/", "Y^X", "H.MS+", "H.MS-"};
  static const char* const keep[] = {"FIX", "SCI", "SF", "CF", "CLREG", "RTN", "R/S", "NOP", "DEG", "RAD", "GRD"};
  if (is_x_test(w)) return (uint8_t)(a | LIVE_X | LIVE_Y);
  if (!strncmp(w, "STO", 3)) return (uint8_t)(a | LIVE_X);
  // ENTER leaves X in place and also copies it to Y, so a need for either one makes X live before
  // it.
  if (!strcmp(w, "ENTER")) return (uint8_t)((a & (LIVE_X | LIVE_LASTX)) | d);
  if (!strcmp(w, "CLX")) return (uint8_t)(a & ~LIVE_X);
  if (!strcmp(w, "CLSTK")) return (uint8_t)(a & LIVE_LASTX);
  if (!strcmp(w, "X<>Y"))
    return (uint8_t)((a & ~(LIVE_X | LIVE_Y)) | ((a & LIVE_X) ? LIVE_Y : 0) | ((a & LIVE_Y) ? LIVE_X : 0));
  // Each need moves back to the register its value came from: after RDOWN, X holds the old Y and T
  // holds the old X.
  if (!strcmp(w, "RDOWN"))
    return (uint8_t)((a & LIVE_LASTX) | ((a & LIVE_X) ? LIVE_Y : 0) | ((a & LIVE_Y) ? LIVE_Z : 0) |
                     ((a & LIVE_Z) ? LIVE_T : 0) | ((a & LIVE_T) ? LIVE_X : 0));
  if (!strcmp(w, "RUP")) return (uint8_t)((a & LIVE_LASTX) | ((a & LIVE_X) ? LIVE_T : 0) | d);
  if (!strcmp(w, "LASTX")) return (uint8_t)(b | d | ((a & LIVE_X) ? LIVE_LASTX : 0));
  if (!strncmp(w, "RCL", 3) || !strcmp(w, "PI")) return (uint8_t)(b | d);
  // A digit may continue a number or start one and lift the stack. The word alone does not tell
  // which, so the needs of both cases are joined: Y live after (2) gives X and Y (3).
  if (is_numeric_word(w) || !strcmp(w, "CHS")) return (uint8_t)(a | d);
  // The stack drops and T keeps its value, so both Z and T afterwards come from the old T. Y and Z
  // live after (6) give X, Y, Z and T (15). LASTX is overwritten and is not needed before.
  for (const char* t : two_numbers)
    if (!strcmp(w, t))
      return (uint8_t)(LIVE_X | LIVE_Y | ((a & LIVE_Y) ? LIVE_Z : 0) | ((a & (LIVE_Z | LIVE_T)) ? LIVE_T : 0));
  if (!strcmp(w, "R->P") || !strcmp(w, "R<-P")) return (uint8_t)(b | LIVE_X | LIVE_Y);
  for (const char* t : one_number)
    if (!strcmp(w, t)) return (uint8_t)(b | LIVE_X);
  if (is_label_word(w) || is_goto_word(w) || is_gsb_word(w) || is_skip_word(w)) return a;
  // These match by prefix, so FIX or SF covers the word with any digit behind it.
  for (const char* t : keep)
    if (!strncmp(w, t, strlen(t))) return a;
  // A word not listed counts as needing everything; that can only keep a register too long, not
  // drop one in use.
  return LIVE_ALL;
}

// Stack liveness and the R9 flow, backward to a fixed point over the
// positions (contexts merged: a stop passes on what the entry points need).
void liveness(flow_t& f) {
  uint8_t before[MEMORY] = {}, r9_before[MEMORY] = {};
  uint8_t entry_need = 0, entry_r9 = 0;  // grows to the least fixed point
  for (int round = 0; round < 4 * MEMORY; round++) {
    bool changed = false;
    // Going backward lets a need cross straight code in one round; branches to lower positions
    // take further rounds.
    for (int p = MEMORY - 1; p >= 0; p--) {
      position_t& q = f.pos[p];
      if (!q.entry) continue;
      const char* w = q.entry->word;
      int n = (p + q.length) % MEMORY;
      // This reads reach and rtn_code, so prepare() and analyse() must have run before.
      bool stop = !strcmp(w, "R/S") || (!strcmp(w, "RTN") && !(q.reach & 2) && !q.rtn_code);
      // What the successors need; at a stop also what the entry points need, and X.
      bool ends = !strcmp(w, "RTN") && !q.rtn_code;
      uint8_t after = ends ? 0 : before[n];
      uint8_t r9 = ends ? 0 : r9_before[n];
      if (stop) {
        // After a stop the user sees X and may start at an entry point, so X and the needs of
        // those points count as live here.
        after = (uint8_t)(after | entry_need | LIVE_X);
        r9 = (uint8_t)(r9 | entry_r9);
      }
      // The needs of the callers are not traced back through a called RTN, so the whole stack is
      // kept.
      if (!strcmp(w, "RTN") && (q.reach & 2)) after = LIVE_ALL;
      if (q.skip >= 0) {
        after |= before[q.skip];
        r9 |= r9_before[q.skip];
      }
      // A GTO does not fall through, so its target replaces what was taken from the next position,
      // while a skip above adds to it.
      if (is_goto_word(w) && q.target >= 0) {
        after = before[q.target];
        r9 = r9_before[q.target];
      }
      // The needs behind the call are joined in directly because the subroutine's effect on the
      // stack is not modelled.
      if (is_gsb_word(w) && q.target >= 0) {
        after = (uint8_t)(before[q.target] | before[n]);
        r9 = (uint8_t)(r9_before[q.target] | r9_before[n]);
      }
      uint8_t live = live_before(w, after);
      static const char* const r9_enders[] = {"SIN",    "COS",  "TAN",  "SIN^-1", "COS^-1",
                                              "TAN^-1", "R->P", "R<-P", "STO9",   "CLREG"};
      uint8_t r9_in = r9;
      // Five characters ending in 9 is register arithmetic such as STO+9, which uses the old R9.
      // Plain STO9 has four and overwrites it, so it is among the enders.
      bool reads = !strcmp(w, "RCL9") || (strlen(w) == 5 && !strncmp(w, "STO", 3) && w[4] == '9');
      if (reads)
        r9_in = 1;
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
    // Position 0 and LBL A to E are the same starts that analyse() uses. Their needs feed the
    // stops in the next round, so growth here forces another one.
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

}  // namespace hp65_flow
