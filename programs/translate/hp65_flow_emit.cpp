// Writing the HP-67 program of an HP-65 program: each position with what
// goes around it, the blocks after the program, the service subroutines,
// and the listing of the target's steps.
#include <cstdio>
#include <cstring>

#include "programs/translate/hp65_flow.h"
#include "programs/translate/keycode_translate.h"

namespace hp65_flow {

void emit_reset_i(flow_t& f, int l) {
  f.emit("X<>I", l);
  f.emit("CLX", l);
  f.emit("8", l);
  f.emit("X<>I", l);
}

// Labels come first, because a NOP or left-out position returns early yet may still be a jump
// destination. The optional steps after them depend on this order, since testing flag 2 or 3 on
// the target also clears it.
void emit_position(flow_t& f, int p) {
  position_t& q = f.pos[p];
  int l = f.line(p);
  if (q.separator_label) f.emit_label(q.separator_label, l);
  if (q.shared_label) f.emit_label(q.shared_label, l);
  // A number block's own labels are held back for emit_program, which writes them on a copy of the
  // digits; here they would split the number.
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
  // A target test runs the next step when true and skips it when false. With an inverse,
  // X=Y?:SKIP2 becomes X!=Y? and GTO skip_goto, and equality falls through. Without one,
  // FS?1:SKIP2 becomes F1?, GTO fall_goto, GTO skip_goto. A simple test has neither GTO and guards
  // the next instruction directly.
  if (q.skip >= 0) {
    if (q.dsz_helper) f.emit_branch("GSB", f.dsz_labels[0], l);
    f.emit(q.test_word, l);
    if (q.fall_goto) f.emit_branch("GTO", q.fall_goto, l);
    if (q.skip_goto) f.emit_branch("GTO", q.skip_goto, l);
    // Reached only by falling through; the jump's side gets its own CLX from block_clx in the
    // number block.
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
      // STOB parks the result, ABS on the recalled A puts the original operand in LASTX, and RCLB
      // brings the result back. Each CLX lets the following recall overwrite X, so Y, Z and T stay
      // put. Registers A and B are overwritten.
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
  // When called, flag 2 is set and RTN runs; from the keyboard it is clear, RTN is skipped and the
  // R/S written below stops the program.
  if (q.rtn_called_test) {
    f.emit("F2?", l);
    f.emit("RTN", l);
  }
  if (q.tail_label) {
    f.emit("F2?", l);
    f.emit_branch("GTO", q.tail_label, l);
  }
  // Must follow the tail-call test above, which would otherwise consume the flag meant for the
  // subroutine being called.
  if (q.sf2_before) f.emit("SF2", l);
  // Saves T in B, because a number keyed at the stop pushes the stack and loses T.
  if (q.number_prompt == 2) {
    f.emit("RUP", l);
    f.emit("STOB", l);
    f.emit("RDOWN", l);
  }
  // Digit entry sets flag 3, so clearing it before the stop lets the F3? after it tell whether a
  // number was keyed.
  if (q.number_prompt) f.emit("CF3", l);
  if (q.continuation >= 0) {
    f.emit("F3?", l);
    f.emit_branch("GTO", label_of(f, q.continuation), l);
  }
  // A call of a label the program does not define that nothing reaches is left out.
  if (q.missing_gsb && !q.reach) return;
  bool missing = q.missing_gto || is_missing_letter_call(f, p);
  // Reach 2 means reached only inside a subroutine, 3 both there and from the keyboard. The second
  // case needs F2? to choose between returning and going on to the keyboard form below.
  if (missing && q.reach == 2) {
    if (q.missing_gto) f.emit("SF3", l);
    f.emit("RTN", l);
    return;
  }
  if (missing && q.reach == 3) {
    f.emit("F2?", l);
    if (q.missing_gto)
      f.emit_branch("GTO", f.missing_return, l);
    else
      f.emit("RTN", l);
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
  // The keyboard path returns from its GSB and jumps over this block. The called path lands on
  // tail_label, sets flag 2 again because F2? cleared it, and enters the subroutine by GTO, so
  // that subroutine's RTN goes to the original caller.
  if (q.tail_label) {
    const position_t& sub = f.pos[q.target];
    char x = q.gsb_label ? q.gsb_label : is_label_word(f.word(q.target)) ? f.word(q.target)[3] : sub.label;
    f.emit_branch("GTO", f.pos[f.next(p)].label, l);
    f.emit_label(q.tail_label, l);
    f.emit("SF2", l);
    f.emit_branch("GTO", x, l);
  }
}

// Writes a subroutine given as words, leaving out those the target lacks when asked.
void emit_words(flow_t& f, const char* const* words, size_t n, bool leave_out_missing) {
  for (size_t i = 0; i < n; i++) {
    if (leave_out_missing && !dictionary_find(f.to, words[i])) continue;
    f.emit(words[i], 0);
  }
}

// Decrements R8 only when it is 0 or its magnitude is at least 1 and below 1E10, and sets flag 2
// when the result is zero. R8 = 1 becomes 0 with the flag set, 0 becomes -1 without it, and 0.5 is
// left alone. X is kept in A, and R0 is scratch.
void emit_dsz_subroutine(flow_t& f) {
  char e = f.dsz_labels[0], pl = f.dsz_labels[1], ql = f.dsz_labels[2];
  char lbl_e[8], gto_p[8], gto_q[8], lbl_p[8], lbl_q[8];
  snprintf(lbl_e, sizeof lbl_e, "LBL%c", e);
  snprintf(gto_p, sizeof gto_p, "GTO%c", pl);
  snprintf(gto_q, sizeof gto_q, "GTO%c", ql);
  snprintf(lbl_p, sizeof lbl_p, "LBL%c", pl);
  snprintf(lbl_q, sizeof lbl_q, "LBL%c", ql);
  const char* const words[] = {
      lbl_e,   "STOA", "CF2",  "CLX",   "RCL8", "X=0?", gto_p,  "X<0?", "CHS", "STO0", "CLX", "1",
      "STO-0", "CLX",  "RCL0", "X<0?",  gto_q,  "CLX",  "RCL8", "X<0?", "CHS", "STO0", "CLX", "1",
      "EEX",   "1",    "0",    "STO-0", "CLX",  "RCL0", "X<0?", gto_p,  gto_q, lbl_p,  "CLX", "1",
      "STO-8", "CLX",  "RCL8", "X=0?",  "SF2",  lbl_q,  "CLX",  "RCLA", "RTN",
  };
  // Checked before anything is written, since dropping one word would change which step a test
  // guards.
  for (const char* w : words)
    if (!dictionary_find(f.to, w)) {
      f.fail(0, "The target lacks a command needed by DSZ");
      return;
    }
  emit_words(f, words, sizeof words / sizeof words[0], false);
}

void emit_octal_subroutine(flow_t& f) {
  // Returns the buffer it fills so it can sit inside a word list; each use needs its own row of b,
  // which must live until emit_words has run.
  auto name = [](const char* op, char c, char* out) {
    snprintf(out, 8, "%s%c", op, c);
    return out;
  };
  char b[12][8];
  bool both = f.octal_entry[1] && f.octal_entry[2];
  if (f.octal_entry[1]) {
    // P<>S brings in the other register bank, so the scratch stores spare the program's primary
    // registers. R5 receives the base to divide by: 10 here, 8 in the second entry.
    const char* head[] = {name("LBL", f.octal_entry[1], b[0]), "P<>S", "STO1", "CLX", "1", "0", "STO5"};
    emit_words(f, head, 7, true);
    if (f.octal_entry[2]) f.emit_branch("GTO", f.octal_common, 0);
  }
  if (f.octal_entry[2]) {
    const char* head[] = {name("LBL", f.octal_entry[2], b[1]), "P<>S", "STO1", "CLX", "8", "STO5"};
    emit_words(f, head, 6, true);
  }
  if (both) f.emit_label(f.octal_common, 0);
  // Saves Y, Z and T, sets R6 to 18 - R5 (the other base), then peels digits off R2 by R5 and adds
  // them to R4 weighted by powers of R6. With R5 = 8, 25 gives 1, then 3 times 10, making 31. The
  // sign is reapplied, with zero treated as positive, and ABS leaves the input's magnitude in
  // LASTX. A fractional input ends in a deliberate division by zero, after the banks are swapped
  // back.
  const char* const body[] = {
      "RDOWN",
      "STO7",
      "RDOWN",
      "STO8",
      "RDOWN",
      "STO9",
      "1",
      "8",
      "RCL5",
      "-",
      "STO6",
      "RCL1",
      "ABS",
      "STO2",
      "FRAC",
      "X!=0?",
      name("GTO", f.octal_error, b[2]),
      "1",
      "STO3",
      "0",
      "STO4",
      name("LBL", f.octal_loop, b[3]),
      "RCL2",
      "RCL2",
      "RCL5",
      "/",
      "INT",
      "STO2",
      "RCL5",
      "*",
      "-",
      "RCL3",
      "*",
      "STO+4",
      "RCL6",
      "STO*3",
      "RCL2",
      "X!=0?",
      name("GTO", f.octal_loop, b[4]),
      "RCL1",
      "X=0?",
      "1",
      "ENTER",
      "ABS",
      "/",
      "RCL4",
      "*",
      "STO4",
      "RCL1",
      "ABS",
      "RCL9",
      "RCL8",
      "RCL7",
      "RCL4",
      "P<>S",
      "RTN",
      name("LBL", f.octal_error, b[5]),
      "P<>S",
      "1",
      "ENTER",
      "0",
      "/",
      "RTN",
  };
  emit_words(f, body, sizeof body / sizeof body[0], true);
}

bool emit_program(flow_t& f) {
  // These steps open the program, so starting with R/S at the top sets flag 3, while a letter key
  // enters below them.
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
    // Positions past the program's length are written only when a label makes them a destination.
    if (p >= f.length && !labelled) continue;
    emit_position(f, p);
    // A one-step skip-decoded instruction inside this GTO follows it inline.
    int inside = p + 1;
    if (is_goto_word(q.entry->word) && q.length == 2 && f.pos[inside].entry && f.pos[inside].inline_after_goto)
      emit_position(f, inside);
  }
  // Stands in for the circular memory; it has to precede the blocks below, or the last step would
  // run into them.
  if (f.wraps_to_start && f.length > 0) f.emit_branch("GTO", f.start_label, 0);
  for (int p = 0; p < MEMORY; p++) {
    position_t& q = f.pos[p];
    if (!q.entry || q.main_pass || q.inline_after_goto) continue;
    emit_position(f, p);
    // Repeats the remaining digits of a main-pass number that this skip-decoded digit runs into.
    for (int k = p + q.length; q.reenter_end && k < q.reenter_end; k += f.pos[k].length) f.emit(f.word(k), f.line(k));
    if (q.rejoin) f.emit_branch("GTO", q.rejoin, f.line(p));
  }
  for (int p = 0; p < MEMORY; p++) {
    const position_t& q = f.pos[p];
    if (!q.number_block) continue;
    if (q.extra_label) f.emit_label(q.extra_label, f.line(p));
    if (q.label) f.emit_label(q.label, f.line(p));
    if (q.block_clx) f.emit("CLX", f.line(p));
    // For 123 entered at its 2, the main pass keeps 123 whole and this block holds 2, 3 and a GTO
    // to what follows the number.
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
    // After a keyed number, X<>Y and RDOWN drop the old X and restore Y and Z; T is wrong, but
    // kind 1 is used only when T is not live. Kind 2 recalls the saved T from B in place of the
    // old X before rolling down.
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

// Builds the result in a separate copy and assigns it last, so the caller's listing is unchanged
// on failure. Steps are counted first because one word can take several.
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
    listing_result_set(f.result, 4, "The translated listing needs %d steps. The target holds %d.", needed,
                       TARGET_STEPS);
    return false;
  }
  for (int i = 0; i < f.out_count; i++) {
    const instruction_entry_t* e = dictionary_find(f.to, f.out[i].word);
    for (int k = 0; k < e->step_count; k++) {
      listing_step_t s = e->steps[k];
      // All steps of one word share its source line, while numbers run on from 1.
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

}  // namespace hp65_flow
