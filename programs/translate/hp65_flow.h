// The state of the translation of an HP-65 program for the HP-67 and
// HP-97: one record per memory position, the flow analysis, the labels and
// the HP-67 words written, and the stages that fill it.
#pragma once
#include <cstdint>
#include <cstring>

#include "programs/keycode/instruction_dictionary.h"
#include "programs/keycode/listing_result.h"
#include "programs/keycode/listing_text.h"

namespace hp65_flow {

enum { MEMORY = 100, TARGET_STEPS = 224, CONTEXTS = MEMORY + 1, KEYBOARD = MEMORY };

// Stack bits of the liveness analysis.
enum : uint8_t { LIVE_X = 1, LIVE_Y = 2, LIVE_Z = 4, LIVE_T = 8, LIVE_LASTX = 16, LIVE_ALL = 31 };
// Angle modes.
enum : uint8_t { ANGLE_DEGREES = 1, ANGLE_RADIANS = 2 };

struct position_t {
  const instruction_entry_t* entry;  // the instruction that starts here, none inside one
  int length;
  bool main_pass;
  int target;     // branch target position, -1 none
  int skip;       // skip destination, -1 none
  uint8_t reach;  // 1 keyboard, 2 called
  uint8_t angle;
  uint8_t live_after;
  bool r9_read_after;    // an R9 reader is reached after it (X tests)
  char label;            // the label naming this position, 0 none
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
  int number_prompt;     // an R/S after numeric entry: 1 restores Y and Z, 2 also T
  bool clx_before;       // CLX written in front: a digit after the test replaces X
  bool clx_after_jumps;  // a CLX after the test's jumps (its destination's block has one too)
  bool number_block;     // entered by its label in a block of its own: it continues a number
  bool block_clx;
  int block_end;           // the position after the number
  bool inline_after_goto;  // a skip-decoded step inside a GTO, written right after it
  int reenter_end;         // a skip-decoded digit: the end of the main-pass number it runs into, 0 none
  bool reentered;          // a main-pass number that a skip-decoded digit runs into
  char rejoin;             // the label of the main-pass position a skip-decoded one goes on to
  bool gsb_called_only;    // a nested GSB reached only in called context becomes GTO
  char gsb_label;          // a GSB that goes to a label of its own
  int octal;               // 1 octal to decimal, 2 decimal to octal
  bool leave_out;          // a clear-flag word whose flag nothing tests
  bool rtn_as_rs;
  bool rtn_called_test;        // RTN followed by code, reached from both contexts: F2?, RTN, R/S
  bool sf2_before, cf2_after;  // a keyboard call whose subroutine has such an exit
  char tail_label;             // a call reached from both contexts: F2?, GTO t, the call, GTO r, LBL t, SF2, GTO x
  int continuation;  // a keyboard RTN after an R/S start or a missing GTO's return: where R/S goes on, -1 none
  bool dsz_helper;   // DSZ through the DSZ subroutine
  bool reset_i;      // I set to 8 after it (entry point or CLREG)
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
  int r8_mode = 0;             // 0 no DSZ, 1 R8 moved to I, 2 I set to 8, 3 the DSZ subroutine
  char dsz_labels[3] = {};     // the DSZ subroutine's entry and its two inner labels
  char octal_entry[3] = {};    // [1] octal to decimal, [2] decimal to octal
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

struct successor_t {
  int p, ctx;
};

inline bool is_digit_word(const char* w) { return w[0] >= '0' && w[0] <= '9' && !w[1]; }
inline bool is_numeric_word(const char* w) { return is_digit_word(w) || !strcmp(w, ".") || !strcmp(w, "EEX"); }
inline bool is_skip_word(const char* w) { return strstr(w, ":SKIP2") != nullptr; }
inline bool is_x_test(const char* w) { return w[0] == 'X' && is_skip_word(w); }
inline bool is_label_word(const char* w) { return !strncmp(w, "LBL", 3) && strlen(w) == 4; }
inline bool is_goto_word(const char* w) { return !strncmp(w, "GTO", 3) && strlen(w) == 4; }
inline bool is_gsb_word(const char* w) { return !strncmp(w, "GSB", 3) && strlen(w) == 4; }
inline int letter_index(char c) { return c >= 'A' && c <= 'E' ? c - 'A' : -1; }
// The allocator's bit of a digit label that the program defines itself.
inline uint32_t digit_label_bit(char d) { return 1u << (5 + (d - '0')); }

// Stages, in the order the translation runs them; a false result has set
// the failure in the result record.
bool decode(flow_t& f);
bool prepare(flow_t& f);
bool analyse(flow_t& f);
void liveness(flow_t& f);
void finish_words(flow_t& f);
bool number_prompts(flow_t& f);
bool tail_calls(flow_t& f);
bool rs_continuations(flow_t& f);
void call_flags(flow_t& f);
bool choose_start_label(flow_t& f);
bool rs_labels(flow_t& f);
bool service_labels(flow_t& f);
bool place_conditionals(flow_t& f);
bool skip_rejoins(flow_t& f);
bool number_blocks(flow_t& f);
bool refuse_unsupported(flow_t& f);
bool number_prompt_labels(flow_t& f);
bool emit_program(flow_t& f);
bool write_listing(flow_t& f, program_listing_t* listing, const char* target);

// Shared between the stages.
int find_label(const flow_t& f, char x, int from);
int successors(const flow_t& f, int p, int ctx, successor_t out[2], bool* wraps, bool* undefined_call);
bool is_missing_letter_call(const flow_t& f, int p);
char label_of(const flow_t& f, int at);
void target_word(const flow_t& f, const char* w, char out[INSTRUCTION_WORD_MAX]);

}  // namespace hp65_flow
