// Assembling HP-41 instructions of the key-code translation into bytes, and
// the catalog words' HP-41 instructions.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "programs/peripheral_services.h"
#include "programs/translate/hp41_translate.h"

namespace {

// The one-byte functions 0x40 to 0x8F in code order.
const char* const one_byte_functions[] = {
    "+",       "-",     "*",     "/",    "X<Y?", "X>Y?", "X<=Y?",  "SIGMA+", "SIGMA-", "HMS+", "HMS-", "MOD",
    "%",       "%CH",   "P-R",   "R-P",  "LN",   "X^2",  "SQRT",   "Y^X",    "CHS",    "E^X",  "LOG",  "10^X",
    "E^X-1",   "SIN",   "COS",   "TAN",  "ASIN", "ACOS", "ATAN",   "DEC",    "1/X",    "ABS",  "FACT", "X#0?",
    "X>0?",    "LN1+X", "X<0?",  "X=0?", "INT",  "FRC",  "D-R",    "R-D",    "HMS",    "HR",   "RND",  "OCT",
    "CLSIGMA", "X<>Y",  "PI",    "CLST", "R^",   "RDN",  "LASTX",  "CLX",    "X=Y?",   "X#Y?", "SIGN", "X<=0?",
    "MEAN",    "SDEV",  "AVIEW", "CLD",  "DEG",  "RAD",  "GRAD",   "ENTER^", "STOP",   "RTN",  "BEEP", "CLA",
    "ASHF",    "PSE",   "CLRG",  "AOFF", "AON",  "OFF",  "PROMPT", "ADV",
};
// The byte of a function is its index plus 0x40: CHS at index 20 gives 0x54. The assertion catches
// a wrong count but not two names swapped, which would assemble to each other's bytes.
static_assert(sizeof one_byte_functions / sizeof one_byte_functions[0] == 0x50, "0x40 to 0x8F");

struct word_map_t {
  const char* word;
  const char* hp41;
};

// Catalog words whose HP-41 instruction is named differently.
const word_map_t renamed[] = {
    {"X!=Y?", "X#Y?"},   {"X!=0?", "X#0?"}, {"H.MS+", "HMS+"},  {"H.MS-", "HMS-"},  {"DELTA%", "%CH"},
    {"R->P", "R-P"},     {"R<-P", "P-R"},   {"SIN^-1", "ASIN"}, {"COS^-1", "ACOS"}, {"TAN^-1", "ATAN"},
    {"D->R", "D-R"},     {"D<-R", "R-D"},   {"H->H.MS", "HMS"}, {"H<-H.MS", "HR"},  {"GRD", "GRAD"},
    {"ENTER", "ENTER^"}, {"R/S", "STOP"},   {"CLREG", "CLRG"},  {"CL.R", "CLRG"},   {"CLSTK", "CLST"},
    {"RDOWN", "RDN"},    {"INV", "1/X"},    {"RUP", "R^"},      {"PRTX", "PRX"},    {"STDDEV", "SDEV"},
    {"NOP", ""},         {"FRAC", "FRC"},
};

// Words spelled alike on both sides are still listed, so that a word found in no table is refused
// instead of being passed on unchecked.
const char* const same_words[] = {
    "+",    "-",     "*",      "/",      "X<Y?",    "X>Y?", "X<=Y?", "X=Y?",  "X<0?", "X>0?",
    "X=0?", "X<=0?", "SIGMA+", "SIGMA-", "%",       "LN",   "X^2",   "SQRT",  "Y^X",  "CHS",
    "E^X",  "LOG",   "10^X",   "SIN",    "COS",     "TAN",  "ABS",   "FACT",  "INT",  "RND",
    "DEG",  "RAD",   "RTN",    "PSE",    "CLSIGMA", "X<>Y", "PI",    "LASTX", "CLX",  "MEAN",
};

struct prefix_map_t {
  const char* source;
  const char* hp41;
};

const prefix_map_t prefixes[] = {
    {"RCL", "RCL"},  {"STO", "STO"}, {"STO+", "ST+"}, {"STO-", "ST-"}, {"STO*", "ST*"},
    {"STO/", "ST/"}, {"FIX", "FIX"}, {"SCI", "SCI"},  {"ENG", "ENG"},  {"SF", "SF"},
    {"CF", "CF"},    {"F?", "FS?"},  {"LBL", "LBL"},  {"GTO", "GTO"},  {"GSB", "XEQ"},
};

struct prefix_byte_t {
  const char* name;
  uint8_t byte;
};

const prefix_byte_t register_prefixes[] = {
    {"RCL", 0x90}, {"STO", 0x91},  {"ST+", 0x92}, {"ST-", 0x93}, {"ST*", 0x94},
    {"ST/", 0x95}, {"FIX", 0x9C},  {"SCI", 0x9D}, {"ENG", 0x9E}, {"SF", 0xA8},
    {"CF", 0xA9},  {"FS?C", 0xAA}, {"FS?", 0xAC}, {"LBL", 0xCF},  // labels 15 and above (a dotted label .d is 2d)
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Holds a count, not a register number: using R05 needs 6 registers. It only grows, so the order
// of the instructions does not matter.
void need_registers(hp41_assembly_t* a, int32_t n) {
  if (a->registers_needed < n) a->registers_needed = n;
}

bool prx_plugged(sim_t* sim) { return peripheral_services()->rom_xrom_matches(sim, 29, 20, "PRX"); }

void fail_here(hp41_assembly_t* a, int line, const char* word, const char* reason) {
  hp41_fail(a, word, a->step, line, reason);
}

// "LBL \"NAME\"" or "GTO \"NAME\"": the name between the quotes; false without one.
bool quoted_name(const char* text, const char** name, size_t* length) {
  const char* open = strchr(text, '"');
  if (!open) return false;
  const char* close = strchr(open + 1, '"');
  if (!close) return false;
  *name = open + 1;
  *length = (size_t)(close - open - 1);
  return true;
}

// Stops at the first byte that does not fit, since that push marks the assembly as failed.
void push_all(hp41_assembly_t* a, const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n && !a->failed; i++) hp41_assembly_push(a, bytes[i]);
}

// Digits are separate program bytes, so two numbers in a row would run together as one. A null
// byte parts them: 12 then 3 becomes 11 12 00 13 in hex.
void emit_number(hp41_assembly_t* a, const char* text) {
  if (a->number_open) hp41_assembly_push(a, 0x00);
  for (const char* p = text; *p && !a->failed; p++) {
    // Whatever is not a digit, a point or E becomes the sign byte 0x1C, in the mantissa or the
    // exponent: -1.5E3 gives 1C 11 1A 15 1B 13.
    uint8_t b = is_digit(*p) ? (uint8_t)(0x10 + (*p - '0')) : *p == '.' ? 0x1A : *p == 'E' ? 0x1B : 0x1C;
    hp41_assembly_push(a, b);
  }
  a->number_open = true;
}

bool emit_one_byte(hp41_assembly_t* a, const char* text) {
  static const char* const statistics[] = {"SIGMA+", "SIGMA-", "CLSIGMA", "MEAN", "SDEV"};
  for (int i = 0; i < 0x50; i++) {
    if (strcmp(text, one_byte_functions[i]) != 0) continue;
    hp41_assembly_push(a, (uint8_t)(0x40 + i));
    for (const char* s : statistics)
      if (strcmp(text, s) == 0) {
        // The statistics block takes six registers, R11 to R16, so 17 registers counted from R00
        // must exist.
        need_registers(a, 17);
        hp41_note(a->notes, "Use the default HP-41 statistics block beginning at R11.");
      }
    return true;
  }
  // LBL, RCL and STO with a register 00 to 15 in one byte.
  int n = -1;
  char prefix[4] = {0};
  if (sscanf(text, "%3s %d", prefix, &n) != 2 || n < 0) return false;
  // Only the form with exactly two digits is taken. For a text under four characters the unsigned
  // subtraction wraps to a huge value, which fails the test for 2 before text[4] is read.
  size_t digits = strlen(text) - 4;
  if (digits != 2 || !is_digit(text[4]) || !is_digit(text[5])) return false;
  // Label 14 gives 0x0F, the last short label. Label 15 falls through and gets the two-byte form
  // CF 0F from emit_prefixed.
  if (strcmp(prefix, "LBL") == 0 && n <= 14) {
    hp41_assembly_push(a, (uint8_t)(0x01 + n));
    return true;
  }
  bool rcl = strcmp(prefix, "RCL") == 0, sto = strcmp(prefix, "STO") == 0;
  if ((rcl || sto) && n <= 15) {
    hp41_assembly_push(a, (uint8_t)((rcl ? 0x20 : 0x30) + n));
    need_registers(a, n + 1);
    return true;
  }
  return false;
}

bool emit_prefixed(hp41_assembly_t* a, const char* text) {
  // The operand is what follows the last blank: digits only and at most three of them, which keeps
  // atoi in range. Above 127 it is refused, because the operand byte has only seven bits for the
  // number.
  const char* blank = strrchr(text, ' ');
  if (!blank || !blank[1] || strspn(blank + 1, "0123456789") != strlen(blank + 1) || strlen(blank + 1) > 3)
    return false;
  int n = atoi(blank + 1);
  if (n > 127) return false;
  size_t plen = (size_t)(blank - text);
  auto is = [&](const char* p) { return strlen(p) == plen && strncmp(text, p, plen) == 0; };
  for (const prefix_byte_t& p : register_prefixes) {
    if (!is(p.name)) continue;
    uint8_t bytes[2] = {p.byte, (uint8_t)n};
    push_all(a, bytes, 2);
    // The bytes up to 0x95 are the register operations RCL to ST/. For the display, flag and label
    // entries the operand is no register, so nothing is reserved.
    if (p.byte <= 0x95) need_registers(a, n + 1);
    return true;
  }
  if (is("XEQ")) {
    // The zero byte leaves the jump distance uncompiled; the calculator searches for the label the
    // first time it runs the instruction.
    uint8_t bytes[3] = {0xE0, 0x00, (uint8_t)n};
    push_all(a, bytes, 3);
    return true;
  }
  if (is("GTO")) {
    // B1 to BF are the short GTO of labels 00 to 14; beyond 14 that byte
    // would open a label or an END, so the long GTO serves.
    if (n <= 14) {
      uint8_t bytes[2] = {(uint8_t)(0xB1 + n), 0x00};
      push_all(a, bytes, 2);
    } else {
      uint8_t bytes[3] = {0xD0, 0x00, (uint8_t)n};
      push_all(a, bytes, 3);
    }
    return true;
  }
  return false;
}

}  // namespace

// Returns the new length, so 0 means the byte was not stored. A full buffer fails the whole
// assembly.
size_t hp41_assembly_push(hp41_assembly_t* a, uint8_t byte) {
  if (!a) return 0;
  if (a->length >= HP41_ASSEMBLY_BYTES) {
    hp41_fail(a, "program length", 0, 0, "The assembled program exceeds HP-41 program memory");
    return 0;
  }
  a->code[a->length++] = byte;
  return a->length;
}

// The first failure wins: later calls return at once, so the message keeps naming the original
// cause.
void hp41_fail(hp41_assembly_t* a, const char* word, int step, int line, const char* reason) {
  if (!a || a->failed) return;
  a->failed = true;
  a->step = step;
  snprintf(a->message, sizeof a->message, "Step %d (line %d), %s. %s.", step, line, word ? word : "", reason);
}

// A text already contained in the notes is not added again, so an instruction used many times
// gives one note. The buffer must hold HP41_ASSEMBLY_NOTES bytes and be zero-terminated; a note
// that does not fit is cut.
void hp41_note(char* notes, const char* text) {
  if (!notes || !text || !*text || strstr(notes, text)) return;
  size_t used = strlen(notes);
  snprintf(notes + used, HP41_ASSEMBLY_NOTES - used, "%s%s", used ? "\n" : "", text);
}

// Hands out the lowest free label and marks it as taken in the caller's array; -1 means that none
// is left.
int local_label_alloc(bool taken[HP41_LOCAL_LABELS]) {
  for (int i = 0; i < HP41_LOCAL_LABELS; i++)
    if (!taken[i]) {
      taken[i] = true;
      return i;
    }
  return -1;
}

void hp41_emit(hp41_assembly_t* a, const char* instruction, int line, const char* word) {
  if (!a || a->failed || !instruction) return;
  const char* w = word ? word : instruction;
  // Numbers are known by the word "number", not by their text, and must branch off before
  // number_open is cleared below.
  if (strcmp(word ? word : "", "number") == 0) {
    emit_number(a, instruction);
    return;
  }
  // An empty instruction, such as NOP maps to, adds no byte and leaves number_open set, so numbers
  // on both sides of it are still parted.
  if (!*instruction) return;
  bool was_number = a->number_open;
  a->number_open = false;
  if (strcmp(instruction, "PRX") == 0) {
    if (!prx_plugged(a->sim)) {
      fail_here(a, line, w, "Install a printer module providing PRX (82143A, 82160A with printer ROM, or 82242A)");
      return;
    }
    // This is XROM 29,20, the function prx_plugged looks for: 0xA0 + 29 / 4 is A7, and (29 % 4) *
    // 64 + 20 is 84, or 54 in hex.
    uint8_t bytes[2] = {0xA7, 0x54};
    push_all(a, bytes, 2);
    hp41_note(a->notes, "PRTX uses the installed HP-41 PRX function. Number entry may print differently.");
    return;
  }
  const char* name = nullptr;
  size_t n = 0;
  if (quoted_name(instruction, &name, &n)) {
    if (n > 14) n = 14;
    if (strncmp(instruction, "LBL", 3) == 0) {
      // The text length of a global label counts one extra byte, the key assignment, zero here for
      // none. LBL "TEST" starts C0 00 F5 00, while GTO "TEST" starts 1D F4. With names cut to 14
      // characters the count stays within the low four bits.
      uint8_t head[4] = {0xC0, 0x00, (uint8_t)(0xF0 + n + 1), 0x00};
      push_all(a, head, 4);
    } else {
      uint8_t head[2] = {0x1D, (uint8_t)(0xF0 + n)};
      push_all(a, head, 2);
    }
    push_all(a, (const uint8_t*)name, n);
    return;
  }
  // The one-byte forms are tried first because they are shorter: RCL 05 becomes 25, and RCL 16
  // becomes 90 10.
  if (emit_one_byte(a, instruction) || emit_prefixed(a, instruction)) return;
  a->number_open = was_number;
  fail_here(a, line, w, "The mapped HP-41 instruction could not be assembled");
}

bool hp41_instruction_for_word(const char* word, char out[32]) {
  if (!word || !out) return false;
  out[0] = 0;
  for (const char* s : same_words)
    if (strcmp(word, s) == 0) return snprintf(out, 32, "%s", s) >= 0;
  // The test is >= 0, not > 0, because NOP maps to an empty text, for which snprintf returns 0 and
  // which still counts as a translation.
  for (const word_map_t& m : renamed)
    if (strcmp(word, m.word) == 0) return snprintf(out, 32, "%s", m.hp41) >= 0;
  size_t len = strlen(word);
  // Letters A to E become labels 10 to 14 and registers 30 to 34: GTOC gives GTO 12 and STOC gives
  // STO 32.
  if (len == 4 && word[3] >= 'A' && word[3] <= 'E') {
    static const char* const letters[][2] = {
        {"LBL", "LBL 1%d"}, {"GTO", "GTO 1%d"}, {"GSB", "XEQ 1%d"}, {"STO", "STO 3%d"}, {"RCL", "RCL 3%d"}};
    for (const auto& l : letters)
      if (strncmp(word, l[0], 3) == 0) return snprintf(out, 32, l[1], word[3] - 'A') > 0;
  }
  for (const prefix_map_t& p : prefixes) {
    size_t plen = strlen(p.source);
    // A prefix match alone does not decide. STO+5 also matches STO, but the rest, +5, is neither a
    // digit nor a dotted digit, so the search goes on to STO+ and gives ST+ 05.
    if (strncmp(word, p.source, plen) != 0) continue;
    const char* rest = word + plen;
    bool display = strcmp(p.source, "FIX") == 0 || strcmp(p.source, "SCI") == 0 || strcmp(p.source, "ENG") == 0;
    if (is_digit(rest[0]) && !rest[1]) {
      // Display formats keep one digit, as in FIX 4. The others get a leading zero, which
      // emit_one_byte needs to choose the short form: RCL5 gives RCL 05.
      if (display) return snprintf(out, 32, "%s %c", p.hp41, rest[0]) > 0;
      return snprintf(out, 32, "%s 0%c", p.hp41, rest[0]) > 0;
    }
    if (rest[0] == '.' && is_digit(rest[1]) && !rest[2]) return snprintf(out, 32, "%s 2%c", p.hp41, rest[1]) > 0;
  }
  if (len == 3 && word[0] == 'F' && is_digit(word[1]) && word[2] == '?') {
    if (word[1] == '2') return snprintf(out, 32, "FS?C 02") > 0;
    return snprintf(out, 32, "FS? 0%c", word[1]) > 0;
  }
  if (len == 4 && strncmp(word, "DSP", 3) == 0 && is_digit(word[3])) return snprintf(out, 32, "FIX %c", word[3]) > 0;
  return false;
}
