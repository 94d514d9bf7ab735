// Decoding the HP-65's 100 steps into instructions (the main pass and the
// landings of skips) and preparing each instruction: branch targets, R8,
// RTNs with code after them, separators between numbers.
#include <cstdio>
#include <cstring>

#include "programs/translate/hp65_flow.h"
#include "programs/translate/keycode_translate.h"

namespace hp65_flow {

// 2. A skip that lands inside an instruction decodes from there, flagged as
// skip-decoded, until it meets a decoded position; again for the skips so
// decoded, until nothing new is decoded.
bool decode_skip_landings(flow_t& f, const listing_step_t* steps) {
  for (bool more = true; more;) {
    // A word decoded here can itself be a skip whose landing lies at a position already passed, so
    // the scan repeats until a round adds nothing.
    more = false;
    for (int p = 0; p < MEMORY; p++) {
      position_t& q = f.pos[p];
      if (!q.entry || !is_skip_word(q.entry->word) || p + q.length + 2 >= MEMORY) continue;
      // The skip passes over two positions, not two instructions: a test of length 2 at position
      // 10 covers 12 and 13 and lands on 14. A landing past the end is left for prepare() to
      // report.
      int at = p + q.length + 2;
      while (at < MEMORY && !f.pos[at].entry) {
        const instruction_entry_t* e = dictionary_longest_match(f.from, &steps[at], MEMORY - at);
        if (!e) return f.fail(p, "The skip reaches an unrecognized HP-65 instruction");
        // A landing may join the existing decoding only at an instruction's start. If it matches
        // two steps at 14 and another instruction starts at 15, the two readings overlap and the
        // translation fails.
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
  // Filling the array up to 100 steps lets the loop below decode all of memory, even for a short
  // or empty listing.
  for (int i = 0; i < MEMORY; i++) steps[i] = i < l->step_count ? l->steps[i] : step_from_keycode("35 01");
  for (int p = 0; p < MEMORY;) {
    const instruction_entry_t* e = dictionary_longest_match(f.from, &steps[p], MEMORY - p);
    if (!e) return f.fail(p, "Unrecognized HP-65 instruction");
    f.pos[p].entry = e;
    f.pos[p].length = e->step_count;
    f.pos[p].main_pass = true;
    // Set only for words other than NOP, so trailing NOPs stay outside length, and a program of
    // nothing but NOPs has length 0.
    if (strcmp(e->word, "NOP") != 0) f.length = p + e->step_count;
    p += e->step_count;
  }
  for (int p = 0; p < MEMORY; p++) {
    // Position 0 is a valid destination, so absence has to be -1, also at positions where no
    // instruction starts.
    f.pos[p].target = f.pos[p].skip = f.pos[p].continuation = -1;
    const char* w = f.pos[p].entry ? f.pos[p].entry->word : "";
    if (is_label_word(w) && letter_index(w[3]) >= 0) f.defines[letter_index(w[3])] = true;
    // Marking the program's own digit labels as used keeps new_label() from handing them out
    // again; LBL 3 sets bit 8.
    if (is_label_word(w) && w[3] >= '0' && w[3] <= '9') f.labels_used |= digit_label_bit(w[3]);
  }
  // This has to follow the main pass, because a landing is decoded only until it meets a position
  // that already has an entry.
  if (!decode_skip_landings(f, steps)) return false;
  if (f.length == 0) {
    for (int i = 0; i < 5; i++) f.letters[i] = (f.card_flags & (1u << i)) != 0;
  } else if (!is_label_word(f.word(0))) {
    // Card flag bits 0 to 4 choose letters A to E, and A is the default if none is set. Letters
    // the program defines are then removed, so a card with only B set and an own LBL B leaves no
    // letter.
    bool any = false;
    for (int i = 0; i < 5; i++)
      if (f.card_flags & (1u << i)) any = f.letters[i] = true;
    if (!any) f.letters[0] = true;
    for (int i = 0; i < 5; i++)
      if (f.defines[i]) f.letters[i] = false;
  }
  return true;
}

// Tells prepare() whether a missing letter label can stand for the start of the program. A program
// that begins with a label has no such unnamed start.
bool gets_entry_letters(const flow_t& f) { return f.length > 0 && !is_label_word(f.word(0)); }

// A LBL x searched from position `from` on, wrapping around memory; -1 for none.
int find_label(const flow_t& f, char x, int from) {
  // Each position is tried once: from 98 the order is 98, 99, 0 and on to 97. Among duplicate
  // labels the first one met from the starting position wins.
  for (int k = 0; k < MEMORY; k++) {
    int p = (from + k) % MEMORY;
    const char* w = f.pos[p].entry ? f.pos[p].entry->word : "";
    if (f.pos[p].main_pass && is_label_word(w) && w[3] == x) return p;
  }
  return -1;
}

// 2 and 3. Skip landings and the preparation of each instruction.
bool prepare(flow_t& f) {
  // The flag tests are collected in a pass of their own because a CF1 may stand before the test
  // that reads flag 1.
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
      // A GTO searches forward from behind itself, while a GSB below searches from position 0, so
      // with duplicate labels the two can reach different places.
      q.target = find_label(f, w[3], f.next(p));
      if (q.target < 0) {
        if (letter_index(w[3]) >= 0 && gets_entry_letters(f))
          f.letters[letter_index(w[3])] = true;
        else
          q.missing_gto = true;
        q.target = 0;
        f.wraps_to_start = true;
      }
    } else if (is_gsb_word(w)) {
      // With LBL 1 at 5 and 60 and a call at 20, the call means 5 but a forward search finds 60.
      // Position 5 then gets a label of its own, which later calls of this kind reuse.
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
    // Looks back for how the stored number arose. Digits and CHS are passed over, so for . 5 STO8
    // the point is found and R8 may hold a fraction; the first other word ends the search.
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
      // Only the first word other than NOP decides: a label or the end of the program leaves
      // rtn_code false. The k > p test stops the walk when it wraps around memory.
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
    // A possible fraction outranks register arithmetic on R8, and without DSZ the mode stays 0
    // whatever is done to R8.
    f.r8_mode = r8_fraction ? 3 : r8_arithmetic ? 2 : 1;
  }
  // NOPs between two numeric entries share one separator label.
  char separator = 0;
  int previous = -1;
  for (int p = 0; p < f.length; p++) {
    if (!f.pos[p].entry || !f.pos[p].main_pass) continue;
    const char* w = f.word(p);
    if (!strcmp(w, "NOP")) continue;
    // Digits directly behind each other are one number and need no label. In 1, NOP, 2 the next
    // position after the 1 is not the 2, so the first NOP gets the separator.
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

}  // namespace hp65_flow
