// The HP-67 forms of an HP-65 program's flow: conditionals, number prompts,
// calls and returns tested by flag 2, the R/S paths tested by flag 3, skips
// into instructions and numbers, and the labels they take.
#include <cstdio>
#include <cstring>

#include "programs/translate/hp65_flow.h"
#include "programs/translate/keycode_translate.h"

namespace hp65_flow {

namespace {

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

const test_form_t* test_form(const char* w) {
  for (const test_form_t& t : test_forms)
    if (!strcmp(t.word, w)) return &t;
  return nullptr;
}

}  // namespace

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
    bool plain = g.entry && !inner_decoded && !is_skip_word(f.word(first)) && !g.label && !g.shared_label && !g.clstk &&
                 !g.hms_minus && !g.clreg && !g.octal && !g.missing_gto && !g.missing_gsb && !g.rtn_code &&
                 !g.gsb_label && !is_label_word(f.word(first)) && target_entry && target_entry->step_count == 1 &&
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
      if (dest == shared)
        d.shared_label = dest;
      else
        d.label = dest;
    }
    q.skip_goto = dest;
    if (inverse) {
      q.test_word = inverse;
    } else {
      q.test_word = direct;
      char fall = label_for(first, shared_fall, last_fall, "No free label for a conditional fall-through");
      if (fall != shared_fall && !g.label)
        g.label = fall;
      else if (!g.extra_label || g.extra_label == fall)
        g.extra_label = fall;
      else
        return f.fail(p, "A conditional fall-through needs an overlapping label");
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
      if (f.pos[p].rtn_called_test)
        guarded = true;
      else
        plain = true;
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
      if (!r.label && !is_label_word(f.word(e)))
        r.label = f.new_label(p, "No free label to rejoin the program after a skip");
      q.rejoin = r.label ? r.label : f.word(e)[3];
      continue;
    }
    const char* w = q.entry->word;
    if (is_goto_word(w) || !strcmp(w, "RTN") || is_skip_word(w) || q.octal || q.hms_minus || q.clstk)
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
    while (e < MEMORY && f.pos[e].entry && (is_numeric_word(f.word(e)) || !strcmp(f.word(e), "CHS")))
      e += f.pos[e].length;
    if (e >= MEMORY) return f.fail(p, "A branch enters a number that reaches the end of memory");
    q.number_block = true;
    q.block_end = e;
    if (!f.pos[e].label && !is_label_word(f.word(e)))
      f.pos[e].label = f.new_label(p, "No free label after the branched number");
  }
  return !f.failed;
}

// The parts of the HP-65's flow that this translation does not reproduce.
bool refuse_unsupported(flow_t& f) {
  for (int p = 0; p < MEMORY; p++)
    if (f.pos[p].simple) {
      position_t& g = f.pos[f.next(p)];
      if (g.label || g.shared_label || g.extra_label)
        return f.fail(p, "A branch label would change the guarded instruction");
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
        entered_elsewhere =
            entered_elsewhere || (e != p && f.pos[e].entry && (f.pos[e].skip == q.skip || f.pos[e].target == q.skip));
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

// The start label names position 0 when it has none: the lowest entry
// letter the program must offer (the others open the program), else a new
// label when position 0 is reached again.
bool choose_start_label(flow_t& f) {
  if (!is_label_word(f.word(0))) {
    for (int i = 0; i < 5; i++)
      if (f.letters[i]) {
        if (!f.start_label)
          f.start_label = (char)('A' + i);
        else
          f.letters_extra[i] = true;
      }
    if (!f.start_label) f.start_label = f.pos[0].label;
    if (!f.start_label && (f.wraps_to_start || (f.card_flags & HP65_CARD_RS_START)))
      f.start_label = f.new_label(0, "No free label for the start of HP-65 memory");
  } else {
    f.start_label = f.pos[0].label ? f.pos[0].label : f.word(0)[3];
  }
  return !f.failed;
}

}  // namespace hp65_flow
