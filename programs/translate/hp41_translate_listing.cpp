// A key-code listing into HP-41 user code: naming, the checks that refuse
// what the HP-41 cannot do alike, local labels for branches by step number,
// and the body with its numbers, rewritten tests and branches.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "programs/keycode/instruction_dictionary.h"
#include "programs/keycode/listing_text.h"
#include "programs/translate/hp41_translate.h"

namespace {

// Translates a listing in passes over a table of named instructions. translate_listing_hp41 first
// fills the table, then runs checks that can refuse the program and passes that hand out local
// labels, and at last writes the prologue, the body and the END. The order matters: labels used by
// the source are reserved before new ones are given, and rewrites are settled before the skip
// checks look at them. The passes share tables_t and the assembly, whose failed flag stops the
// later ones. While the body is written, digits collect in a text buffer that must be flushed
// before anything else is emitted.
struct instruction_t {
  char word[INSTRUCTION_WORD_MAX];
  char test[INSTRUCTION_WORD_MAX];  // HP-55 test part, "" for none
  int first;                        // 0-based first step
  int count;                        // steps covered
  int target;                       // source step number, -1 none
  bool call;
  int rewrite;  // local label of an X>=Y?/X>=0? rewrite, -1 none
};

// Instructions are indexed from 0, while owner and dest_label are indexed by source step from 1.
// An instruction over steps 4 and 5 therefore appears in owner[4] and owner[5].
struct tables_t {
  instruction_t ins[LISTING_MAX_STEPS];
  int count;
  int owner[LISTING_MAX_STEPS + 2];       // by 1-based step: the instruction that covers it
  int dest_label[LISTING_MAX_STEPS + 2];  // by 1-based step: label of a branch destination
  bool taken[HP41_LOCAL_LABELS];
};

struct statistics_row_t {
  const char* models;
  const char* registers;
};

// Both columns are blank-separated words. Registers are spelled as they follow STO or RCL in a
// catalog word, so dotted ones keep their dot.
const statistics_row_t statistics_rows[] = {
    {"25 25c", "3 4 5 6 7"},
    {"33e 33c", "2 3 4 5 6 7"},
    {"38e 38c 12c", "1 2 3 4 5 6"},
    {"10c 34c 11c", "0 1 2 3 4 5"},
    {"29c 19c 55", ".0 .1 .2 .3 .4 .5"},
    {"15c", "2 3 4 5 6 7"},
    {"41c 41cv 41cx", "11 12 13 14 15 16"},
    {"67 97", "0 1 2 3 4 5 6 7 8 9 A B C D E"},
    {"16c 16c-extended 95c 15c-192", "0 1 2 3 4 5 6 7 8 9 A B C D E .0 .1 .2 .3 .4 .5 .6 .7 .8 .9 I"},
};

const char* statistics_registers(const char* model) {
  for (const statistics_row_t& r : statistics_rows)
    if (word_in_list(r.models, model)) return r.registers;
  return nullptr;
}

// What follows the first register prefix of a word, when 1 to 15 characters do.
const char* register_operand(const char* word) {
  // The longer prefixes stand first. If STO came before STO+, the word STO+5 would give the
  // operand +5 instead of 5.
  static const char* const prefixes[] = {"STO+", "STO-", "STO*", "STO/", "RCL", "STO", "X<>"};
  for (const char* p : prefixes) {
    size_t n = strlen(p);
    if (strncmp(word, p, n) != 0) continue;
    size_t rest = strlen(word + n);
    return rest >= 1 && rest <= 15 ? word + n : nullptr;
  }
  return nullptr;
}

bool is_test(const char* word) { return strchr(word, '?') != nullptr; }
// The two tests that the HP-41 lacks and rewrite_missing_tests replaces.
bool is_missing_test(const char* word) { return strcmp(word, "X>=Y?") == 0 || strcmp(word, "X>=0?") == 0; }
// CHS is left out because it belongs to a number only while one is being gathered, which body
// decides.
bool is_numeric(const char* word) {
  return (word[0] >= '0' && word[0] <= '9' && !word[1]) || strcmp(word, ".") == 0 || strcmp(word, "EEX") == 0;
}

// A step-number branch word ("GTO@12", "GSB@3"): its target.
bool branch_target(const char* word, int* target, bool* call) {
  // The outputs stay untouched on false, so an instruction without a step target keeps the -1 set
  // by name_all.
  if (strlen(word) < 5 || word[3] != '@') return false;
  if (strncmp(word, "GTO", 3) != 0 && strncmp(word, "GSB", 3) != 0) return false;
  *target = atoi(word + 4);
  *call = strncmp(word, "GSB", 3) == 0;
  return true;
}

// Holds the passes and the number being gathered. The pointers are borrowed and must outlive the
// translator. The passes rely on each other's results and have to run in the order
// translate_listing_hp41 uses.
struct translator_t {
  const program_listing_t* listing;
  hp41_assembly_t* a;
  tables_t* t;
  const char* name;
  // Both stay -1 unless prologue writes the exit block. write_instruction looks at exit_label to
  // choose between one jump and the two-line exit.
  int exit_label = -1, entry_label = -1;
  // numeric entry being gathered
  char number[64] = {0};
  bool number_pending = false;
  bool number_in_exponent = false;
  bool number_has_point = false;
  int number_line = 0;
  int waiting_label = -1;  // a rewrite label to write once the number is out

  int line_of(int i) const { return listing->steps[t->ins[i].first].line; }
  int step_of(int i) const { return t->ins[i].first + 1; }

  void fail(int i, const char* reason) {
    const instruction_t& in = t->ins[i];
    hp41_fail(a, in.word, step_of(i), line_of(i), reason);
  }

  void emit(const char* text, int line, const char* word) { hp41_emit(a, text, line, word); }

  void emit_label(int label, int line) {
    char text[16];
    snprintf(text, sizeof text, "LBL %02d", label);
    emit(text, line, "LBL");
  }

  void emit_branch(const char* op, int label, int line) {
    char text[16];
    snprintf(text, sizeof text, "%s %02d", op, label);
    emit(text, line, op);
  }

  // Writes the gathered digits as one number and resets the entry state. It must run before a
  // label or another instruction is emitted, or the number would land behind it.
  void flush_number() {
    if (number_pending) {
      translate_pending_number_t n{};
      snprintf(n.text, sizeof n.text, "%s", number);
      n.pending = true;
      n.line = number_line;
      translate_flush_number(a, &n);
    }
    number_pending = number_in_exponent = number_has_point = false;
    number[0] = 0;
    // A rewrite label waits here until the number it follows is complete, because a label written
    // earlier would cut the entry in two. This part runs even when no number is pending.
    if (waiting_label >= 0) {
      emit_label(waiting_label, number_line);
      waiting_label = -1;
    }
  }

  void number_append(int i, const char* text) {
    if (!number_pending) {
      number_pending = true;
      number_line = line_of(i);
    }
    // number has 64 bytes: 61 characters leave room for a minus sign in the mantissa, one in the
    // exponent, and the ending zero.
    if (strlen(number) + strlen(text) > 61) {
      fail(i, "Numeric entry is too long");
      return;
    }
    strcat(number, text);
  }

  // Toggles the sign of the mantissa, or of the exponent after "E".
  void number_change_sign() {
    // The E is present here, since a failed append ends body's loop before a CHS can be handled.
    // CHS turns 12E3 into 12E-3, and a second one turns it back.
    char* at = number_in_exponent ? strchr(number, 'E') + 1 : number;
    if (*at == '-')
      memmove(at, at + 1, strlen(at));
    else {
      // The extra 1 moves the ending zero along with the text.
      memmove(at + 1, at, strlen(at) + 1);
      *at = '-';
    }
  }

  void numeric(int i, const char* word) {
    bool hp25 = word_in_list("25 25c", listing->model);
    if (strcmp(word, "EEX") == 0) {
      // A second EEX closes the number and starts a new one that begins with E.
      if (number_in_exponent) flush_number();
      number_append(i, "E");
      number_in_exponent = true;
      return;
    }
    if (strcmp(word, ".") == 0) {
      // A second point in the mantissa is ignored for the HP-25 models. Elsewhere it starts a new
      // number, so 1.2.3 becomes 1.2 and .3.
      if (number_has_point && !number_in_exponent) {
        if (hp25) return;
        flush_number();
      }
      number_append(i, ".");
      number_has_point = true;
      return;
    }
    number_append(i, word);
  }

  // Writes one instruction that is not number entry. An HP-55 pair passes through both halves: its
  // test first, then its branch. A rewritten plain test ends after its jump, and body places the
  // label behind the next instruction.
  void write_instruction(int i) {
    instruction_t& in = t->ins[i];
    int line = line_of(i);
    char text[32];
    if (in.test[0]) {
      // The opposite test guards a jump. X>=Y? becomes X<Y? and GTO 05: when X is smaller the jump
      // passes over the next instruction, otherwise the jump itself is skipped and that
      // instruction runs.
      if (in.rewrite >= 0) {
        emit(strcmp(in.test, "X>=Y?") == 0 ? "X<Y?" : "X<0?", line, in.test);
        emit_branch("GTO", in.rewrite, line);
      } else if (hp41_instruction_for_word(in.test, text) && *text) {
        emit(text, line, in.test);
      } else {
        hp41_fail(a, in.test, step_of(i), line, "the HP-41 has no such test");
      }
    } else if (in.rewrite >= 0) {
      emit(strcmp(in.word, "X>=Y?") == 0 ? "X<Y?" : "X<0?", line, in.word);
      emit_branch("GTO", in.rewrite, line);
      return;
    }
    if (in.target < 0) {
      if (!hp41_instruction_for_word(in.word, text)) {
        // An unnamed step has its key codes joined by blanks as its word, so a blank tells the two
        // failures apart.
        fail(i, strchr(in.word, ' ') ? "the catalog does not name these key codes" : "the HP-41 has no such command");
        return;
      }
      add_notes(in.word);
      emit(text, line, in.word);
    } else if (in.target >= 1 && in.target <= listing->step_count) {
      // give_destinations has already set a label for each target within the listing, so the
      // lookup cannot give -1 here.
      emit_branch(in.call ? "XEQ" : "GTO", t->dest_label[in.target], line);
    } else if (in.call) {
      fail(i, "a subroutine call to the top or past the program's end");
    } else if (exit_label >= 0) {
      // One line is needed behind a conditional. With STOP and GTO written in place, a false test
      // would skip the STOP and still run the GTO.
      emit_branch("GTO", exit_label, line);
    } else {
      emit("STOP", line, in.word);
      char go[16];
      snprintf(go, sizeof go, "GTO \"%s\"", name);
      emit(go, line, in.word);
      hp41_note(a->notes, "GTO to the top (or past the end) kept as R/S, then GTO to the program's label");
    }
    // The HP-55 branch has just been written, so the label that jumps over it follows at once.
    if (in.test[0] && in.rewrite >= 0) emit_label(in.rewrite, line);
  }

  void add_notes(const char* word) {
    if (strcmp(word, "FACT") == 0 && word_in_list("11c 15c", listing->model))
      hp41_note(a->notes,
                "the factorial of a fraction: the 11C and 15C compute it, the HP-41's takes whole numbers only");
    const char* operand = register_operand(word);
    if (operand && operand[0] == '.') hp41_note(a->notes, "Dotted registers .0–.9 become R20–R29.");
    if (strlen(word) == 4 && (!strncmp(word, "STO", 3) || !strncmp(word, "RCL", 3)) && word[3] >= 'A' && word[3] <= 'E')
      hp41_note(a->notes, "HP-67/97 storage registers A–E become R30–R34.");
  }

  // Fills the table with one entry per instruction, including steps without a catalog word, which
  // are refused later when written. The return value is true even after a failure, so callers must
  // look at the failed flag.
  bool name_all(const instruction_dictionary_t* hp65) {
    const listing_step_t* steps = listing->steps;
    // The limit keeps the loop within the fixed tables.
    int n = listing->step_count < LISTING_MAX_STEPS ? listing->step_count : LISTING_MAX_STEPS;
    for (int s = 0; s < n;) {
      instruction_t& in = t->ins[t->count];
      in.first = s;
      in.target = -1;
      in.rewrite = -1;
      listing_instruction_word(listing, s, hp65, in.word, &in.count);
      if (in.count < 1) in.count = 1;
      // Must precede branch_target, which reads the step number from the word that the split puts
      // in place.
      if (model_is_hp55(listing->model) && in.count == 2) split_hp55_test(in);
      bool call = false;
      if (branch_target(in.word, &in.target, &call)) in.call = call;
      for (int k = 0; k < in.count && s + k < n; k++) t->owner[s + k + 1] = t->count;
      // The entry is counted before the check below, and fail then reads its word and step from
      // the table.
      int idx = t->count++;
      if (steps[s].user || steps[s].letter != steps[0].letter) {
        fail(idx, "USER-mode and multiple program slots cannot be converted");
        return true;
      }
      s += in.count;
    }
    return true;
  }

  // An HP-55 two-step instruction "f x≤y? GTO 07": the test part in front
  // of " GTO " and the branch of its second step as the word.
  void split_hp55_test(instruction_t& in) {
    char text[96];
    int count = 0;
    const listing_step_t* steps = &listing->steps[in.first];
    // Any early return leaves the instruction as the catalog named it, with no test part.
    if (!hp55_step_word(steps, listing->step_count - in.first, &count, text, sizeof text) || count != 2) return;
    char* gto = strstr(text, " GTO ");
    if (!gto) return;
    *gto = 0;
    char test[INSTRUCTION_WORD_MAX], branch[INSTRUCTION_WORD_MAX];
    if (!step_catalog_word("55", &steps[0], text, test)) return;
    // Skipping the blank gives text such as GTO 07. The @ is required because it marks a branch by
    // step number.
    if (!step_catalog_word("55", &steps[1], gto + 1, branch) || !strchr(branch, '@')) return;
    snprintf(in.test, sizeof in.test, "%s", test);
    snprintf(in.word, sizeof in.word, "%s", branch);
  }

  // A register used by number is refused when the program also accumulates statistics, and
  // otherwise earns a note. For an HP-25, STO3 is refused if SIGMA+ appears anywhere, before or
  // after it.
  void check_statistics() {
    const char* registers = statistics_registers(listing->model);
    if (!registers) return;
    bool accumulates = false;
    for (int i = 0; i < t->count; i++)
      accumulates = accumulates || !strcmp(t->ins[i].word, "SIGMA+") || !strcmp(t->ins[i].word, "SIGMA-");
    for (int i = 0; i < t->count; i++) {
      const char* operand = register_operand(t->ins[i].word);
      if (!operand || !word_in_list(registers, operand)) continue;
      if (accumulates) {
        fail(i,
             "a statistics register of this model, used by number in a program that accumulates statistics (the "
             "HP-41 keeps its sums in R11-R16)");
        return;
      }
      hp41_note(a->notes,
                "The listing names a source statistics register. The HP-41 uses R11–R16 at the default ΣREG 11.");
    }
  }

  // Reserves the numbers that source labels and branches already use, so local_label_alloc cannot
  // hand them out again. LBLC reserves 10 + 2 = 12. Branches by step number are longer than four
  // characters and are passed over.
  void take_source_labels() {
    for (int i = 0; i < t->count; i++) {
      const char* w = t->ins[i].word;
      if (strlen(w) != 4 || (strncmp(w, "LBL", 3) && strncmp(w, "GTO", 3) && strncmp(w, "GSB", 3))) continue;
      if (w[3] >= '0' && w[3] <= '9') t->taken[w[3] - '0'] = true;
      if (w[3] >= 'A' && w[3] <= 'E') {
        t->taken[10 + w[3] - 'A'] = true;
        hp41_note(a->notes, "Local letter labels A–E become numeric labels 10–14.");
      }
    }
  }

  // Gives a local label to each step that a branch within the listing reaches. Several branches to
  // one step share its label, which saves numbers from the small set of 15.
  void give_destinations() {
    for (int i = 0; i < t->count && !a->failed; i++) {
      int n = t->ins[i].target;
      if (n < 1 || n > listing->step_count) continue;
      int owner = t->owner[n];
      // n counts from 1 and first from 0, so equality with n - 1 means the branch lands on the
      // start of the instruction.
      if (t->ins[owner].first != n - 1) {
        fail(i, "its destination is inside a command of two steps");
        return;
      }
      // Two digit steps in a row form one number. With 1 at step 5 and 2 at step 6, a branch to
      // step 6 would need a label between them.
      if (is_numeric(t->ins[owner].word) && n != 1) {
        int before = t->owner[n - 1];
        if (t->ins[before].first == n - 2 && is_numeric(t->ins[before].word)) {
          fail(i, "its destination is inside a number");
          return;
        }
      }
      if (t->dest_label[n] < 0) {
        t->dest_label[n] = local_label_alloc(t->taken);
        if (t->dest_label[n] < 0) {
          fail(i, "no local label is free for its destination (the HP-41 has 00-14)");
          return;
        }
      }
      // A false HP-41 test skips the line behind it, which would now be the label, and the guarded
      // instruction would run. X>=Y? and X>=0? are exempt because their rewrite jumps to a label
      // of its own.
      if (n != 1) {
        const instruction_t& before = t->ins[t->owner[n - 1]];
        const char* w = before.test[0] ? before.test : before.word;
        if (is_test(w) && !is_missing_test(w)) {
          fail(i, "its destination follows a conditional test, which would skip the inserted label");
          return;
        }
      }
    }
  }

  // Runs after give_destinations, so branch destinations take free labels first. A plain test at
  // the end of the listing gets no rewrite, and check_skips then refuses it.
  void rewrite_missing_tests() {
    for (int i = 0; i < t->count && !a->failed; i++) {
      instruction_t& in = t->ins[i];
      bool part = in.test[0] && is_missing_test(in.test);
      bool plain = !in.test[0] && is_missing_test(in.word) && i + 1 < t->count;
      if (!part && !plain) continue;
      in.rewrite = local_label_alloc(t->taken);
      if (in.rewrite < 0) {
        fail(i, "the HP-41 has no such test, and no local label is free for its two-line rewrite");
        return;
      }
      hp41_note(a->notes, "X>=Y?/X>=0? rewritten as the opposite test and a jump over the next instruction");
    }
  }

  bool outside(int target) const { return target == 0 || target > listing->step_count; }

  // Refuses tests whose skip would cover something else on the HP-41, and returns true when a
  // conditional branch leaves the program, so that prologue writes the exit block.
  bool check_skips() {
    bool exit_needed = false;
    for (int i = 0; i < t->count && !a->failed; i++) {
      const instruction_t& in = t->ins[i];
      if (in.test[0] && in.target >= 0 && outside(in.target)) exit_needed = true;
      // An HP-55 pair guards its own branch, and a rewritten test uses its own label, so neither
      // needs the checks of the next instruction.
      if (in.test[0] || !is_test(in.word) || in.rewrite >= 0) continue;
      if (i + 1 >= t->count) {
        fail(i, "the HP-41 conditional would skip a different instruction");
        break;
      }
      const instruction_t& next = t->ins[i + 1];
      if (next.target >= 0 && outside(next.target)) exit_needed = true;
      bool number_run = false;
      // The source skips one digit but the HP-41 skips the whole number, so X=0? 1 2 is refused. A
      // single digit behind the test passes.
      if (is_numeric(next.word) && i + 2 < t->count) {
        const char* after = t->ins[i + 2].word;
        number_run = is_numeric(after) || strcmp(after, "CHS") == 0;
      }
      // A step of several key codes, a NOP that leaves no line and a rewrite that makes two lines
      // would also change what is skipped.
      if (next.count > 1 || strcmp(next.word, "NOP") == 0 || next.rewrite >= 0 || number_run) {
        fail(i, "the HP-41 conditional would skip a different instruction");
        break;
      }
    }
    return exit_needed;
  }

  // Writes what stands before the first source step: the global label, the exit block if needed,
  // and the label of the program slot.
  void prologue(bool exit_needed) {
    char label[16];
    snprintf(label, sizeof label, "LBL \"%s\"", name);
    emit(label, 0, "LBL");
    if (exit_needed && !a->failed) {
      exit_label = local_label_alloc(t->taken);
      entry_label = exit_label >= 0 ? local_label_alloc(t->taken) : -1;
      if (exit_label < 0 || entry_label < 0) {
        hp41_fail(a, "GTO", 1, listing->step_count ? listing->steps[0].line : 0,
                  "two local labels are needed for a conditional exit");
        return;
      }
      // A normal start jumps over the exit block to entry_label. A conditional exit reaches the
      // block by one GTO, stops there, and goes back to the program's name when restarted.
      emit_branch("GTO", entry_label, 0);
      emit_label(exit_label, 0);
      emit("STOP", 0, "STOP");
      char go[16];
      snprintf(go, sizeof go, "GTO \"%s\"", name);
      emit(go, 0, "GTO");
      emit_label(entry_label, 0);
    }
    // The first step speaks for the whole listing, since name_all refuses mixed slots. Slot B
    // gives LBL 11.
    char letter = listing->step_count ? listing->steps[0].letter : 0;
    if (letter >= 'A' && letter <= 'D') emit_label(10 + letter - 'A', 0);
  }

  void body() {
    // Index of the instruction that a rewritten test guards, and the label due behind it.
    int rewrite_after = -1, rewrite_label = -1;
    for (int i = 0; i < t->count && !a->failed; i++) {
      instruction_t& in = t->ins[i];
      // Set before anything is written, so that an assembly failure can be reported at this source
      // step.
      a->step = step_of(i);
      int dest = t->dest_label[in.first + 1];
      if (dest >= 0) {
        // The label must follow a number that ended just before the destination, so the number
        // goes out first.
        flush_number();
        emit_label(dest, line_of(i));
        hp41_note(a->notes, "branches by step number given local labels");
      }
      // Without a pending number CHS is written as an instruction of its own.
      bool chs_joins = strcmp(in.word, "CHS") == 0 && number_pending;
      if (chs_joins)
        number_change_sign();
      else if (is_numeric(in.word) && !in.test[0])
        numeric(i, in.word);
      else {
        flush_number();
        write_instruction(i);
        if (!in.test[0] && in.rewrite >= 0) {
          rewrite_after = i + 1;
          rewrite_label = in.rewrite;
          continue;
        }
      }
      // A guarded digit stays open, so its label is handed to flush_number. Behind any other
      // instruction the label can be written now.
      if (i == rewrite_after) {
        if (number_pending)
          waiting_label = rewrite_label;
        else
          emit_label(rewrite_label, line_of(i));
        rewrite_after = -1;
      }
    }
    // A listing may end in a number, which must be written before the END.
    flush_number();
  }
};

}  // namespace

// Clears the entry whether or not it was written. An entry with no text produces nothing.
void translate_flush_number(hp41_assembly_t* a, translate_pending_number_t* number) {
  if (!number) return;
  if (number->pending && number->text[0]) hp41_emit(a, number->text, number->line, "number");
  number->text[0] = 0;
  number->pending = false;
  number->line = 0;
}

// False covers missing arguments, lack of memory and an HP-65 dictionary that cannot be built. A
// refused program still returns true with the failed flag set.
bool translate_listing_hp41(const program_listing_t* listing, const char* name, hp41_assembly_t* a) {
  if (!listing || !a) return false;
  std::unique_ptr<tables_t> t(new (std::nothrow) tables_t{});
  if (!t) return false;
  instruction_dictionary_ptr hp65;
  if (model_is_hp65(listing->model)) {
    hp65 = model_dictionary_build("65");
    if (!hp65) return false;
  }
  // The zeroed table would mean label 00 everywhere, so -1 marks steps without a label.
  for (int& d : t->dest_label) d = -1;
  translator_t tr{listing, a, t.get(), name ? name : ""};
  tr.name_all(hp65.get());
  if (!a->failed && model_is_hp67_or_97(listing->model))
    for (int i = 0; i < t->count && !a->failed; i++) {
      const char* w = t->ins[i].word;
      if (!strcmp(w, "F3?") || !strcmp(w, "SF3") || !strcmp(w, "CF3"))
        tr.fail(i,
                "the HP-67/97 data-entry flag: the HP-41's flag 22 stays set after a program has stopped, so the "
                "next letter key cannot tell a new value from none");
    }
  if (!a->failed) tr.check_statistics();
  if (!a->failed) tr.take_source_labels();
  if (!a->failed) tr.give_destinations();
  if (!a->failed) tr.rewrite_missing_tests();
  bool exit_needed = !a->failed && tr.check_skips();
  if (!a->failed) tr.prologue(exit_needed);
  if (!a->failed) tr.body();
  // The END completes code that came through every pass, and pushing it can still set the failed
  // flag when the buffer is full.
  if (!a->failed) {
    static const uint8_t end[3] = {0xC0, 0x00, 0x0D};
    for (uint8_t b : end) hp41_assembly_push(a, b);
  }
  return true;
}
