// Translation between key-code models: name each source instruction, write
// the target's entry for its word, renumber branches by step number, with
// the HP-55's tests and the HP-25 to HP-34C label rewrite.
#include "programs/translate/keycode_translate.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "programs/keycode/instruction_dictionary.h"
#include "programs/keycode/keycode_desc.h"
#include "programs/keycode/keycode_step.h"
#include "programs/keycode/listing_text.h"
#include "programs/keycode/step_text.h"
#include "programs/translate/hp41_translate.h"

namespace {

// One unit of output: a source instruction, or a test fused with the branch behind it. The naming
// pass fills the entries, the position pass sets position and test_steps, and the writing pass
// emits label, prefix, test part and entry in that order.
struct source_t {
  const instruction_entry_t* entry;  // the target's entry, none when missing
  const instruction_entry_t* test;   // the target's entry of an HP-55 test part
  int prefix;                        // HP-55 prefix step 31 or 32 to insert, 0 none
  int label;                         // HP-34C label to insert in front, -1 none
  bool is_test;
  int first, count;  // source steps (0-based first)
  int target;        // source step number, -1 none
  int position;      // new first step number
  int test_steps;    // target steps of the inserted label, prefix and test part
  char word[INSTRUCTION_WORD_MAX];
};

// Working storage for one translation. new_position has two spare places because it is indexed
// from 1 and the second half of an HP-55 pair is entered at first + 2.
struct work_t {
  source_t ins[LISTING_MAX_STEPS];
  int count;
  int new_position[LISTING_MAX_STEPS + 2];  // by 1-based source step, 0 for none
  program_listing_t out;
};

// A branch by step number is spelled with '@' in fourth place and a number behind it, as in
// "GTO@12"; "GTO@" alone does not count.
bool is_branch_word(const char* w) { return strlen(w) > 4 && w[3] == '@'; }

// "GTO@12" gives 12. Other words give -1, which keeps them out of the renumbering.
int branch_number(const char* w) { return is_branch_word(w) ? atoi(w + 4) : -1; }

// The text of a source step as the model's tables give it, else its key codes.
void missing_text(const program_listing_t* l, const source_t& s, char* out, size_t size) {
  const listing_step_t& step = l->steps[s.first];
  keycode_step_t k{};
  k.code_count = step.code_count;
  for (int i = 0; i < step.code_count && i < KEYCODE_STEP_CODES; i++)
    snprintf(k.codes[i], sizeof k.codes[i], "%s", step.codes[i]);
  k.user = step.user;
  char text[KEYCODE_TEXT_MAX];
  if (listing_step_text(l->model, &k, text, sizeof text)) {
    // Cut at 71 characters, which fits the caller's 80-byte buffer with its final zero.
    snprintf(out, size, "%.71s", text);
    return;
  }
  size_t n = 0;
  out[0] = 0;
  for (int i = 0; i < step.code_count && n < 72; i++)
    n += (size_t)snprintf(out + n, size - n, "%s%s", i ? " " : "", step.codes[i]);
}

// Appends a copy of a dictionary step, numbered by its new place and carrying the source step's
// line, so that messages and listings still point to the source text.
bool write_step(program_listing_t* out, const listing_step_t& step, const listing_step_t& source, bool hp95c_target,
                bool hp95c_source) {
  if (out->step_count >= LISTING_MAX_STEPS) return false;
  listing_step_t s = step;
  s.line = source.line;
  s.number = out->step_count + 1;
  s.text[0] = 0;
  // Only an HP-95C step has a letter: an HP-95C source passes its own on, any other source gets
  // 'A', and for other targets the field is cleared.
  s.letter = hp95c_target ? (hp95c_source ? source.letter : 'A') : 0;
  out->steps[out->step_count++] = s;
  return true;
}

}  // namespace

void translation_note_missing(listing_result_t* result, const char* text, int step) {
  if (!result) return;
  static const char* const head = "Target calculator does not provide ";
  char piece[160];
  // A message that does not begin with the head text counts as no list yet and is replaced by a
  // new one.
  bool first = result->failing_step < 0 || strncmp(result->message, head, strlen(head)) != 0;
  snprintf(piece, sizeof piece, "%s%s (step %d)", first ? "" : "; ", text ? text : "", step);
  if (first) {
    result->status = 2;
    result->failing_step = step - 1;
    snprintf(result->message, sizeof result->message, "%s", head);
  }
  size_t used = strlen(result->message);
  // A piece is appended whole or not at all, so a full message ends after a complete "text (step
  // n)".
  if (used + strlen(piece) < sizeof result->message) memcpy(result->message + used, piece, strlen(piece) + 1);
}

bool translate_listing_to(program_listing_t* listing, const char* target, listing_result_t* result) {
  return translate_listing(listing, target, result, nullptr, 0);
}

// Works in passes: name the instructions and find their target entries, attach HP-34C labels,
// compute new positions, then write. Positions must be complete before writing, because a branch
// may lead forward to a step not yet written.
bool translate_listing(program_listing_t* listing, const char* target, listing_result_t* result, uint8_t* card_info,
                       uint32_t card_flags) {
  if (!listing || !target || !result) return false;
  listing_result_clear(result);
  result->status = 2;
  const char* source = listing->model;
  if (model_dictionary_capacity(source) == 0 || model_dictionary_capacity(target) == 0) {
    listing_result_set(result, 2,
                       "Keystroke conversion is unavailable for this calculator pair. Switch to the calculator named "
                       "in the listing to load it.");
    return false;
  }
  // This pair leaves before any dictionary is built here; the flow translation receives the card
  // arguments, which the rest of this function does not use.
  if (model_is_hp65(source) && model_is_hp67_or_97(target))
    return hp65_flow_translate(listing, target, result, card_info, card_flags);
  std::unique_ptr<work_t> w(new (std::nothrow) work_t{});
  instruction_dictionary_ptr to = model_dictionary_build(target);
  // An HP-65 source alone needs its own dictionary for naming. For other sources from stays null,
  // and listing_instruction_word does not read it.
  instruction_dictionary_ptr from = model_is_hp65(source) ? model_dictionary_build(source) : nullptr;
  if (!w || !to || (model_is_hp65(source) && !from)) {
    listing_result_set(result, 2, "Out of memory translating the listing.");
    return false;
  }
  int capacity = model_is_hp65(target) ? 100 : keycode_capacity(target);
  // A capacity that is unknown or larger than the listing array falls back to the array size, so
  // the later check against it also protects the array.
  if (capacity <= 0 || capacity > LISTING_MAX_STEPS) capacity = LISTING_MAX_STEPS;
  bool hp55_source = model_is_hp55(source), hp55_target = model_is_hp55(target);
  bool to_34c = word_in_list("25 25c", source) && strcmp(target, "34c") == 0;
  int source_capacity = keycode_capacity(source);
  // By 1-based source step: -1 means no label asked for, 0 to 9 the label given, -2 that all ten
  // were used up.
  int labels_used = 0, label_of_step[LISTING_MAX_STEPS + 2];
  for (int& l : label_of_step) l = -1;
  bool rewrote = false;
  const int n = listing->step_count;

  // Naming and lookup.
  for (int s = 0; s < n && w->count < LISTING_MAX_STEPS;) {
    source_t& in = w->ins[w->count];
    in = source_t{};
    in.first = s;
    in.target = -1;
    in.label = -1;
    // The result is not tested: an unnamed step leaves its key codes in the word, and the
    // dictionary lookup below decides.
    listing_instruction_word(listing, s, from.get(), in.word, &in.count);
    // At least one step is consumed, so the loop advances.
    if (in.count < 1) in.count = 1;
    // An HP-55 test and its branch are one merged command of two steps. The text is split at " GTO
    // ": the front part becomes the test entry, the rest the branch word that is renumbered later.
    // If either part has no word or the test no entry, the merged word stays as it was.
    if (hp55_source && in.count == 2) {
      char text[96];
      int c = 0;
      if (hp55_step_word(&listing->steps[s], n - s, &c, text, sizeof text) && c == 2) {
        char* gto = strstr(text, " GTO ");
        char test[INSTRUCTION_WORD_MAX], branch[INSTRUCTION_WORD_MAX];
        if (gto) {
          *gto = 0;
          const instruction_entry_t* t =
              step_catalog_word("55", &listing->steps[s], text, test) ? dictionary_find(to.get(), test) : nullptr;
          if (t && step_catalog_word("55", &listing->steps[s + 1], gto + 1, branch)) {
            in.test = t;
            snprintf(in.word, sizeof in.word, "%s", branch);
          }
        }
      }
    }
    // For a branch by step number this shows whether the target has such a branch; the writing
    // pass looks it up again with the new number.
    in.entry = dictionary_find_branch(to.get(), in.word);
    in.is_test = strchr(in.word, '?') != nullptr;
    in.target = branch_number(in.word);
    // The reverse case: a test without an HP-55 entry of its own is fused with the GTO behind it.
    // With X<=Y? followed by GTO@7, prefix becomes 31, target 7 and count 2, so the loop passes
    // over the GTO. X=Y? gets prefix 32.
    if (hp55_target && !in.entry && (!strcmp(in.word, "X<=Y?") || !strcmp(in.word, "X=Y?")) && s + in.count < n) {
      char next[INSTRUCTION_WORD_MAX];
      int c = 0;
      listing_instruction_word(listing, s + in.count, from.get(), next, &c);
      const instruction_entry_t* gto = !strncmp(next, "GTO@", 4) ? dictionary_find_branch(to.get(), next) : nullptr;
      if (gto) {
        in.prefix = !strcmp(in.word, "X<=Y?") ? 31 : 32;
        in.entry = gto;
        in.count += c;
        in.target = branch_number(next);
        in.is_test = false;
        snprintf(in.word, sizeof in.word, "%s", next);
      }
    }
    if (to_34c && in.target >= 0 && !in.entry && in.target <= source_capacity) {
      rewrote = true;
      // Destinations inside the listing get a label; step 0 and steps behind the last one become
      // RTN.
      if (in.target >= 1 && in.target <= n) {
        int& label = label_of_step[in.target];
        // The first branch to a step takes the next free label and later branches to that step
        // share it. The eleventh destination gets -2 and fails below.
        if (label < 0) label = labels_used < 10 ? labels_used++ : -2;
        char lbl[16], gto[16];
        snprintf(lbl, sizeof lbl, "LBL%d", label);
        snprintf(gto, sizeof gto, "GTO%d", label);
        in.entry = label >= 0 && dictionary_find(to.get(), lbl) ? dictionary_find(to.get(), gto) : nullptr;
        if (!in.entry) {
          listing_result_set(result, 2, "No free HP-34C label for destination %d (step %d).", in.target, s + 1);
          result->failing_step = s;
          return false;
        }
      } else {
        in.entry = dictionary_find(to.get(), "RTN");
      }
      in.target = -1;  // rewritten branches keep their label
    }
    // A missing instruction is noted and the loop goes on, so one message can list several of
    // them.
    if (!in.entry) {
      char text[80];
      missing_text(listing, in, text, sizeof text);
      translation_note_missing(result, text, s + 1);
    }
    s += in.count;
    w->count++;
  }
  if (result->message[0]) return false;

  // HP-34C labels in front of their destinations.
  if (rewrote) {
    for (int i = 0; i < w->count; i++) {
      int label = label_of_step[w->ins[i].first + 1];
      if (label < 0) continue;
      // A false test skips one instruction. With a label inserted there, the label would be
      // skipped and the destination itself would run.
      if (i > 0 && w->ins[i - 1].is_test) {
        listing_result_set(result, 2,
                           "Branch destination %d follows a conditional skip. Inserting an HP-34C label there would "
                           "change the skipped instruction.",
                           w->ins[i].first + 1);
        result->failing_step = w->ins[i].first;
        return false;
      }
      w->ins[i].label = label;
    }
  }

  // New positions.
  int steps = 0;
  // Each instruction starts behind the steps of all earlier ones. Source steps inside a merged
  // command keep new_position 0, which marks them as no valid destination.
  for (int i = 0; i < w->count; i++) {
    source_t& in = w->ins[i];
    in.test_steps = (in.label >= 0 ? 1 : 0) + (in.prefix ? 1 : 0) + (in.test ? in.test->step_count : 0);
    in.position = steps + 1;
    w->new_position[in.first + 1] = steps + 1;
    // The branch half of a split HP-55 pair can be a destination itself. If the pair starts at new
    // step 5 with a one-step test, its second source step maps to 6.
    if (in.test && in.count > 1) w->new_position[in.first + 2] = steps + 1 + in.test_steps;
    steps += in.test_steps + (in.entry ? in.entry->step_count : 0);
  }
  const instruction_entry_t* rtn = rewrote ? dictionary_find(to.get(), "RTN") : nullptr;
  // After a closing test two returns are needed: the test may skip the first and must still find
  // the second.
  int final_returns = rewrote ? (w->count && w->ins[w->count - 1].is_test ? 2 : 1) : 0;
  if (rewrote && !rtn) {
    translation_note_missing(result, "RTN", n);
    return false;
  }
  if (rtn) steps += final_returns * rtn->step_count;
  // Checked before writing, so the steps counted here fit into the output array.
  if (steps > capacity) {
    listing_result_set(result, 2, "The translated listing needs %d steps. The target holds %d.", steps, capacity);
    return false;
  }

  // Writing.
  program_listing_t& out = w->out;
  // The copy takes over the listing's other fields; model and step count are then set anew. Until
  // the end all writing goes to this copy.
  out = *listing;
  snprintf(out.model, sizeof out.model, "%s", target);
  out.step_count = 0;
  bool hp95c_target = model_is_hp95c(target), hp95c_source = model_is_hp95c(source);
  for (int i = 0; i < w->count && !result->message[0]; i++) {
    source_t& in = w->ins[i];
    const listing_step_t& src = listing->steps[in.first];
    const instruction_entry_t* entry = in.entry;
    // The number is mapped from source to new steps. Step 0 stays 0, and a destination behind the
    // listing keeps its distance from the end: with 10 steps grown to 14, a branch to 12 becomes
    // 16.
    if (in.target >= 0) {
      int target_step = in.target;
      if (in.target > n)
        target_step = in.target + (steps - n);
      else if (in.target >= 1) {
        target_step = w->new_position[in.target];
        if (!target_step) {
          listing_result_set(result, 2, "Branch at step %d targets step %d inside a merged command.", in.first + 1,
                             in.target);
          result->failing_step = in.first;
          break;
        }
      }
      char word[16];
      // Keeps the first four characters and replaces the number: "GTO@7" with new step 9 gives
      // "GTO@9".
      snprintf(word, sizeof word, "%.4s%d", in.word, target_step);
      entry = dictionary_find(to.get(), word);
      if (!entry) {
        char text[32];
        snprintf(text, sizeof text, "%.3s to step %d", in.word, target_step);
        translation_note_missing(result, text, in.first + 1);
        break;
      }
    }
    // The order label, prefix, test part, entry must match the sum in test_steps, or the computed
    // branch positions would be wrong.
    if (in.label >= 0) {
      char lbl[16];
      snprintf(lbl, sizeof lbl, "LBL%d", in.label);
      write_step(&out, dictionary_find(to.get(), lbl)->steps[0], src, hp95c_target, hp95c_source);
    }
    if (in.prefix) {
      char code[4];
      snprintf(code, sizeof code, "%d", in.prefix);
      write_step(&out, step_from_keycode(code), src, hp95c_target, hp95c_source);
    }
    if (in.test)
      for (int k = 0; k < in.test->step_count; k++)
        write_step(&out, in.test->steps[k], src, hp95c_target, hp95c_source);
    // The branch part of a split HP-55 pair takes its line and letter from the second source step.
    const listing_step_t& second = in.test && in.count > 1 ? listing->steps[in.first + 1] : src;
    for (int k = 0; k < entry->step_count; k++) write_step(&out, entry->steps[k], second, hp95c_target, hp95c_source);
  }
  if (result->message[0]) return false;
  for (int r = 0; r < final_returns; r++)
    for (int k = 0; k < rtn->step_count; k++)
      write_step(&out, rtn->steps[k], listing->steps[n - 1], hp95c_target, hp95c_source);
  *listing = out;
  // The listing was replaced just above, after the last check that can fail, so the error returns
  // in this function leave it as it was.
  result->status = 0;
  result->failing_step = -1;
  result->added_labels = rewrote;
  return true;
}
