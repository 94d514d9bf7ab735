// The three roads of a key-code listing into HP-41 user code, the unique
// program name, and the check against the calculator's SIZE and free bytes.
#include "programs/translate/hp41_load_translated.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "programs/keycode/instruction_dictionary.h"
#include "programs/keycode/listing_text.h"
#include "programs/peripheral_services.h"

namespace {

// Turns a key-code listing into HP-41 program bytes and decides whether the calculator has room
// for them. hp41_load_translated sends an HP-67/97 listing to the card reader when one is plugged,
// and a failure there ends the load. Otherwise it tries the direct printing road first, and a
// length of 0 from that road leads on to the catalog road. The first two roads write behind 11
// bytes kept for the global label, while the catalog road assembles the label itself. The roads
// meet again at the SIZE and free-byte checks.
enum { GLOBAL_LABEL_BYTES = 11, CARD_READER_CODE = 4085 };

const char* const prx_note = "PRTX uses the installed HP-41 PRX function. Number entry may print differently.";

struct word_byte_t {
  const char* word;
  uint8_t byte;
};

// The one-byte words of the direct road.
const word_byte_t printing_words[] = {
    {"+", 0x40},       {"-", 0x41},      {"*", 0x42},      {"/", 0x43},      {"X<Y?", 0x44}, {"X>Y?", 0x45},
    {"X<=Y?", 0x46},   {"X!=0?", 0x63},  {"X>0?", 0x64},   {"X<0?", 0x66},   {"X=0?", 0x67}, {"X=Y?", 0x78},
    {"X!=Y?", 0x79},   {"X<=0?", 0x7B},  {"H.MS+", 0x49},  {"H.MS-", 0x4A},  {"%", 0x4C},    {"DELTA%", 0x4D},
    {"R<-P", 0x4E},    {"R->P", 0x4F},   {"LN", 0x50},     {"X^2", 0x51},    {"SQRT", 0x52}, {"Y^X", 0x53},
    {"CHS", 0x54},     {"E^X", 0x55},    {"LOG", 0x56},    {"10^X", 0x57},   {"SIN", 0x59},  {"COS", 0x5A},
    {"TAN", 0x5B},     {"SIN^-1", 0x5C}, {"COS^-1", 0x5D}, {"TAN^-1", 0x5E}, {"INV", 0x60},  {"ABS", 0x61},
    {"FACT", 0x62},    {"INT", 0x68},    {"FRAC", 0x69},   {"D->R", 0x6A},   {"D<-R", 0x6B}, {"H->H.MS", 0x6C},
    {"H<-H.MS", 0x6D}, {"RND", 0x6E},    {"X<>Y", 0x71},   {"PI", 0x72},     {"RUP", 0x74},  {"RDOWN", 0x75},
    {"LASTX", 0x76},   {"CLX", 0x77},    {"DEG", 0x80},    {"RAD", 0x81},    {"GRD", 0x82},  {"ENTER", 0x83},
    {"R/S", 0x84},     {"RTN", 0x85},    {"PSE", 0x89},
};
static_assert(sizeof printing_words / sizeof printing_words[0] == 57, "57 one-byte words");

// Examples of the kinds: RCL5 gives 25, STO+3 gives 92 03, GTO4 gives B5 00 and GSB7 gives E0 00
// 07.
struct prefix_bytes_t {
  const char* prefix;
  uint8_t first;
  int kind;  // 0: first+d; 1: first, d; 2: first+d, 00; 3: E0 00 d
};

// The order of the rows does not matter, because a match needs exactly one digit after the prefix.
// STO+5 cannot match STO, since a plus sign follows it.
const prefix_bytes_t printing_prefixes[] = {
    {"STO+", 0x92, 1}, {"STO-", 0x93, 1}, {"STO*", 0x94, 1}, {"STO/", 0x95, 1}, {"RCL", 0x20, 0}, {"STO", 0x30, 0},
    {"LBL", 0x01, 0},  {"GTO", 0xB1, 2},  {"GSB", 0xE0, 3},  {"FIX", 0x9C, 1},  {"SCI", 0x9D, 1}, {"ENG", 0x9E, 1},
};

bool prx_plugged(sim_t* sim) { return peripheral_services()->rom_xrom_matches(sim, 29, 20, "PRX"); }

// The growing output of the direct road with what must be checked after the last step. needed is a
// SIZE, so it is the highest register number plus one.
struct printing_t {
  const program_listing_t* l;
  uint8_t* code;
  size_t capacity, length = 0;
  int32_t needed = 0;
  bool labels[10] = {};
  int refers_step[10];
  // Writes nothing when the buffer is full. Callers chain pushes with &&, so the first refused
  // byte ends the instruction and the false result reaches ok.
  bool push(uint8_t b) {
    if (length >= capacity) return false;
    code[length++] = b;
    return true;
  }
};

const char* step_shown_text(const listing_step_t& s) { return s.text[0] ? s.text : s.codes[0]; }

}  // namespace

// Works in two passes: the first names the instructions and looks for PRTX, the second writes the
// bytes and notes labels and registers. The code gets its END here but no global label.
// registers_needed is written on success alone, and a refusal can leave part of the code in the
// buffer.
size_t hp41_translate_printing(const program_listing_t* listing, sim_t* sim, uint8_t* code, size_t capacity,
                               int32_t* registers_needed, listing_result_t* result) {
  if (!listing || !code || !result || !word_in_list("19c 95c 97", listing->model)) return 0;
  enum { MAX = LISTING_MAX_STEPS };
  // Static storage keeps this table off the stack, and each thread has its own copy. A new call on
  // the same thread overwrites it.
  static thread_local char words[MAX][INSTRUCTION_WORD_MAX];
  int counts[MAX], firsts[MAX], n = 0, first_prtx = -1;
  for (int s = 0; s < listing->step_count && n < MAX;) {
    int c = 1;
    bool named = listing_instruction_word(listing, s, nullptr, words[n], &c);
    // An unnamed step would leave its key codes in the word. The empty text makes the second pass
    // refuse it.
    if (!named) words[n][0] = 0;
    if (first_prtx < 0 && !strcmp(words[n], "PRTX")) first_prtx = s;
    // A count below 1 is raised to 1 here and in the advance below, so the loop moves on.
    counts[n] = c < 1 ? 1 : c;
    firsts[n++] = s;
    s += c < 1 ? 1 : c;
  }
  // Without PRTX the result stays untouched, so the caller can tell a road that does not apply
  // from one that failed.
  if (first_prtx < 0) return 0;
  if (!prx_plugged(sim)) {
    listing_result_set(result, 2,
                       "PRTX (step %d) needs PRX. Install an HP 82143A Printer, 82160A HP-IL Module with its printer "
                       "ROM, or 82242A Infrared Printer Module.",
                       first_prtx + 1);
    result->failing_step = first_prtx;
    return 0;
  }
  printing_t p{listing, code, capacity, 0, 0, {}, {}};
  for (int& r : p.refers_step) r = -1;
  bool previous_digit = false, previous_test = false, test_digit = false;
  auto refuse = [&](int i) {
    const listing_step_t& s = listing->steps[firsts[i]];
    listing_result_set(result, 2, "HP-41 printer translation cannot convert %s (step %d).", step_shown_text(s),
                       firsts[i] + 1);
    result->failing_step = firsts[i];
    return (size_t)0;
  };
  for (int i = 0; i < n; i++) {
    const char* w = words[i];
    const listing_step_t& s = listing->steps[firsts[i]];
    if (!w[0] || s.user || s.letter != listing->steps[0].letter) return refuse(i);
    bool digit = (w[0] >= '0' && w[0] <= '9' && !w[1]) || !strcmp(w, ".");
    // An HP-41 test skips one program line, and adjacent digits form one line there. In X=0? 1 2
    // the digit 1 is accepted and sets test_digit, then the 2 is refused because the skip would
    // take the whole number.
    if ((previous_test && counts[i] > 1) || (digit && test_digit)) {
      listing_result_set(result, 2, "HP-41 would skip more than one source step at step %d.", firsts[i] + 1);
      result->failing_step = firsts[i];
      return 0;
    }
    bool ok = true, is_test = strchr(w, '?') != nullptr;
    // A7 54 is XROM 29,20, the function prx_plugged asked for: 29 is 7 * 4 + 1, giving A0 + 7 and
    // 1 * 64 + 20 = 84 = 54 hex. Inside a number EEX and CHS are entry bytes 1B and 1C and keep
    // the number open. Outside a number CHS takes its table byte 54.
    if (!strcmp(w, "PRTX"))
      ok = p.push(0xA7) && p.push(0x54);
    else if (digit)
      ok = p.push(w[0] == '.' ? 0x1A : (uint8_t)(0x10 + w[0] - '0'));
    else if (previous_digit && !strcmp(w, "EEX"))
      ok = p.push(0x1B), digit = true;
    else if (previous_digit && !strcmp(w, "CHS"))
      ok = p.push(0x1C), digit = true;
    else {
      bool found = false;
      for (const word_byte_t& b : printing_words)
        if (!strcmp(w, b.word)) {
          ok = p.push(b.byte);
          found = true;
          break;
        }
      for (const prefix_bytes_t& pre : printing_prefixes) {
        if (found) break;
        size_t len = strlen(pre.prefix);
        // Operands such as letters, dotted registers or two digits do not match. The word is then
        // refused, and the loader goes on to the catalog road.
        if (strncmp(w, pre.prefix, len) || w[len] < '0' || w[len] > '9' || w[len + 1]) continue;
        int d = w[len] - '0';
        found = true;
        if (pre.kind == 0)
          ok = p.push((uint8_t)(pre.first + d));
        else if (pre.kind == 1)
          ok = p.push(pre.first) && p.push((uint8_t)d);
        else if (pre.kind == 2)
          ok = p.push((uint8_t)(pre.first + d)) && p.push(0);
        else
          ok = p.push(0xE0) && p.push(0) && p.push((uint8_t)d);
        if (!strcmp(pre.prefix, "LBL")) p.labels[d] = true;
        // Keeps the first step that refers to the label, for the message about a missing one.
        if ((!strcmp(pre.prefix, "GTO") || !strcmp(pre.prefix, "GSB")) && p.refers_step[d] < 0)
          p.refers_step[d] = firsts[i];
        // These first bytes are RCL, STO and the four storage arithmetic functions. RCL7 raises
        // needed to 8, while a digit after FIX or LBL does not count as a register.
        if (pre.first == 0x20 || pre.first == 0x30 || (pre.first >= 0x92 && pre.first <= 0x95))
          p.needed = p.needed > d + 1 ? p.needed : d + 1;
      }
      if (!found) return refuse(i);
    }
    if (!ok) {
      listing_result_set(result, 2, "The assembled program exceeds HP-41 program memory.");
      return 0;
    }
    // Must come before previous_test is overwritten, because it asks whether this digit stood
    // directly behind a test.
    test_digit = previous_test && digit;
    previous_test = is_test;
    previous_digit = digit;
  }
  // Labels may follow the branches that use them, so this check waits until the whole listing has
  // been read.
  for (int d = 0; d < 10; d++)
    if (p.refers_step[d] >= 0 && !p.labels[d]) {
      listing_result_set(result, 2, "Step %d refers to missing local label %d.", p.refers_step[d] + 1, d);
      result->failing_step = p.refers_step[d];
      return 0;
    }
  if (previous_test) {
    listing_result_set(result, 2, "A conditional at the last step would skip the HP-41 END.");
    return 0;
  }
  if (!p.push(0xC0) || !p.push(0) || !p.push(0x0D)) {
    listing_result_set(result, 2, "The assembled program exceeds HP-41 program memory.");
    return 0;
  }
  if (registers_needed) *registers_needed = p.needed;
  return p.length;
}

// Runs the assembly in a per-thread work area and copies the code out on success. The code starts
// with the label for name. notes, when given, must have room for HP41_ASSEMBLY_NOTES bytes.
size_t hp41_translate_catalog(const program_listing_t* listing, sim_t* sim, const char* name, hp41_translated_t* out,
                              int32_t* registers_needed, char* notes, listing_result_t* result) {
  if (!listing || !out || !result) return 0;
  static thread_local hp41_assembly_t a;
  a = hp41_assembly_t{};
  a.sim = sim;
  // A true return says just that translation started, so the failed flag is tested as well.
  if (!translate_listing_hp41(listing, name, &a) || a.failed) {
    listing_result_set(result, 2, "%s", a.message[0] ? a.message : "Could not open the source command catalog.");
    // The assembly counts steps from 1 and the result counts them from 0.
    if (a.failed && a.step > 0) result->failing_step = a.step - 1;
    return 0;
  }
  // Both buffers hold HP41_ASSEMBLY_BYTES and the assembly stops at that length, so the copy fits.
  memcpy(out->code, a.code, a.length);
  if (registers_needed) *registers_needed = a.registers_needed;
  if (notes) snprintf(notes, HP41_ASSEMBLY_NOTES, "%s", a.notes);
  return a.length;
}

// Clears out and result before any work. After a false return out may hold a partial translation
// and must not be loaded.
bool hp41_load_translated(const hp41_translate_target_t* target, const program_listing_t* listing, const char* digest,
                          hp41_translated_t* out, listing_result_t* result) {
  if (!target || !listing || !out || !result) return false;
  *out = hp41_translated_t{};
  listing_result_clear(result);
  result->status = 2;
  const hp41_calc_t* calc = target->calc;
  sim_t* sim = calc ? calc->sim : nullptr;
  size_t digits = digest ? strlen(digest) : 0;
  // The last four hex digits vary the unique name: a digest ending in 01a3 gives 419. A missing or
  // shorter digest gives 0.
  uint16_t seed = digits >= 4 ? (uint16_t)strtoul(digest + digits - 4, nullptr, 16) : 0;
  bool hp67_97 = model_is_hp67_or_97(listing->model);
  if (hp67_97 && target->card_reader) {
    card_image_t tracks[HP67_CARD_TRACKS_MAX] = {};
    int count = card_record_from_rom(calc, listing->model, listing, tracks, result);
    if (count <= 0) return false;
    const card_image_t* list[HP67_CARD_TRACKS_MAX] = {&tracks[0], &tracks[1]};
    char message[LISTING_RESULT_MESSAGE] = {0};
    // The translation starts behind the label space, and 11 + 4085 = 4096 uses the code array to
    // its end.
    card_translation_t t{out->code + GLOBAL_LABEL_BYTES, CARD_READER_CODE, 0, 0, message, sizeof message};
    if (!peripheral_services()->card_reader_translate(sim, list, count, &t)) {
      listing_result_set(result, 2, "%s", message);
      return false;
    }
    hp41_unique_program_name(calc, "CRD", seed, out->name);
    // A global label takes 4 bytes plus its name, so seven characters fill the 11 reserved bytes
    // and join the code without a gap.
    hp41_make_global_label(out->name, out->code);
    out->length = t.length + GLOBAL_LABEL_BYTES;
    // The card reader's code reaches R25, which holds I, so the SIZE must be 26.
    out->registers_needed = 26;
    out->card_reader = true;
    snprintf(out->notes, sizeof out->notes,
             "Translated by the 82104A from %d card track%s. A–E storage becomes R20–R24 and I becomes R25. For a "
             "letter-driven example, position with GTO \"%s\". USER mode gives A–E and shifted a–e. For repeated "
             "letter labels, use XEQ 10–14 for A–E and XEQ 15–19 for a–e with USER off. Some examples need a "
             "starting flag or display setting.%s%s",
             count, count > 1 ? "s" : "", out->name,
             t.flags & CARD_TRANSLATED_PRINTS
                 ? "\nPrinting uses the HP-41 printer. 7PRTX may reformat the last keyed number."
                 : "",
             t.flags & CARD_TRANSLATED_WRITES_DATA
                 ? "\nWDTA writes HP-41 data tracks. Record a blank track at each prompt."
                 : "");
  } else {
    int32_t needed = 0;
    size_t length = hp41_translate_printing(listing, sim, out->code + GLOBAL_LABEL_BYTES,
                                            sizeof out->code - GLOBAL_LABEL_BYTES, &needed, result);
    if (length) {
      hp41_unique_program_name(calc, "PRX", seed, out->name);
      hp41_make_global_label(out->name, out->code);
      out->length = length + GLOBAL_LABEL_BYTES;
      out->registers_needed = needed;
      out->printer = true;
      snprintf(out->notes, sizeof out->notes, "%s", prx_note);
    } else {
      // The name is chosen before the translation here, since the translator writes it into the
      // label and into jumps back to the top.
      hp41_unique_program_name(calc, "LIB", seed, out->name);
      // A separate result keeps the catalog's failure from replacing what the printing road
      // reported.
      listing_result_t catalog;
      listing_result_clear(&catalog);
      length = hp41_translate_catalog(listing, sim, out->name, out, &needed, out->notes, &catalog);
      if (!length) {
        // A message here can come only from the printing road. It is kept for the 19C and 95C,
        // while an HP-67/97 listing gets the catalog message with the card reader advice.
        bool keep = result->message[0] && !hp67_97;
        if (!keep) {
          char upper[32];
          model_word_upper(listing->model, upper);
          listing_result_set(result, 2, "%.125s %.54sUse the listing on an HP-%.25s or load HP-41 RAW code.",
                             catalog.message, hp67_97 ? "Install the 82104A Card Reader for this listing. " : "",
                             upper);
        }
        if (result->failing_step < 0) result->failing_step = catalog.failing_step;
        return false;
      }
      out->length = length;
      out->registers_needed = needed;
    }
  }
  // From here on the code is complete, and status 5 marks a calculator that cannot take it.
  result->status = 5;
  hp41_memory_info_t info;
  if (!hp41_memory_info(calc, 0, &info)) {
    listing_result_set(result, 5, "Could not read HP-41 program memory.");
    return false;
  }
  // With 26 registers needed and SIZE 020, the message names R25 and asks for SIZE 026.
  if (info.data_registers < out->registers_needed) {
    listing_result_set(result, 5,
                       "This listing uses data registers through R%02d. Set SIZE %03d or higher and try again. Current "
                       "SIZE is %03d.",
                       out->registers_needed - 1, out->registers_needed, info.data_registers);
    return false;
  }
  // The length includes the global label and the END.
  if ((uint64_t)info.free_bytes < out->length) {
    listing_result_set(result, 5,
                       "The translated program needs %u bytes and %d are free. Remove programs or reduce SIZE while "
                       "keeping at least %03d data registers.",
                       (unsigned)out->length, info.free_bytes, out->registers_needed);
    return false;
  }
  result->status = 0;
  return true;
}
