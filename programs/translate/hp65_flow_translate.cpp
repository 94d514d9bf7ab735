// HP-65 programs for the HP-67 and HP-97. The HP-65's memory is circular,
// its tests skip two steps, a label key in a program calls the first such
// label from the top, its comparisons leave a value in R9 and DSZ counts in
// R8; this translation decodes the 100 steps, follows the program's flow
// and writes an HP-67/97 program that behaves alike with local labels,
// flag 0 and the I register.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "programs/translate/hp65_flow.h"
#include "programs/translate/keycode_translate.h"

using namespace hp65_flow;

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
  if (!choose_start_label(*f) || !rs_labels(*f) || !service_labels(*f) || !place_conditionals(*f) ||
      !skip_rejoins(*f) || !number_blocks(*f) || !refuse_unsupported(*f) || !number_prompt_labels(*f) ||
      !emit_program(*f))
    return false;
  if (f->failed || !write_listing(*f, listing, target)) return false;
  if (card_info)
    for (int p = 0; p < MEMORY; p++)
      card_info[p] =
          (uint8_t)((f->pos[p].reach ? (f->pos[p].live_after & LIVE_ALL) : 31) | (f->pos[p].number_prompt ? 0x80 : 0));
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
