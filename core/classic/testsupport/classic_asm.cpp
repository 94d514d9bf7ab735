/*
 * Turns instruction text into ten-bit words with addresses and writes them to a simulator's ROM.
 * The assembler goes through the source once, collecting words, labels and jumps whose target is a
 * name, and fills those targets in after the last line, so a label may be used before it is
 * defined. An instruction is tried as a jump first, then against the fixed words, the arithmetic
 * names with their field, and the forms with a number. Loading is a separate step that writes the
 * collected words one by one, so it should follow only a successful assembly.
 */
#include "core/classic/testsupport/classic_asm.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

#include "core/sim/processor_ops.h"
#include "core/sim/sim.h"
#include "core/testsupport/asm_text.h"

namespace {

// The index in this table is the operation number in the word, so the order must not change. Names
// are compared character by character, spaces included, after the field in brackets has been taken
// out.
const char* const arith_names[32] = {
    "if b = 0",       "0 -> b",          "if a >= c",      "if c >= 1",     "b -> c",         "0 - c -> c",
    "0 -> c",         "0 - c - 1 -> c",  "shift left a",   "a -> b",        "a - c -> c",     "c - 1 -> c",
    "c -> a",         "if c = 0",        "a + c -> c",     "c + 1 -> c",    "if a >= b",      "b exchange c",
    "shift right c",  "if a >= 1",       "shift right b",  "c + c -> c",    "shift right a",  "0 -> a",
    "a - b -> a",     "a exchange b",    "a - c -> a",     "a - 1 -> a",    "a + b -> a",     "a exchange c",
    "a + c -> a",     "a + 1 -> a",
};

// The index is the field number that goes into bits 2 to 4 of the word.
const char* const field_names[8] = {"p", "m", "x", "w", "wp", "ms", "xs", "s"};

struct fixed_t {
  const char* text;
  int word;
};

// Octal words of the type-00 instructions without an operand.
const fixed_t fixed_words[] = {
    {"nop", 00000},
    {"rom address -> buffer", 01000},
    {"p - 1 -> p", 00034},
    {"p + 1 -> p", 00074},
    {"clear status", 00064},
    {"return", 00060},
    {"keys -> rom address", 00320},
    {"display toggle", 00050},
    {"display off", 01050},
    {"c exchange m", 00250},
    {"m -> c", 01250},
    {"c -> stack", 00450},
    {"stack -> a", 00650},
    {"down rotate", 01450},
    {"clear registers", 01650},
    {"c -> data address", 01160},
    {"c -> data", 01360},
    {"data -> c", 01350},
    {"buffer -> rom address", 00100},
    {"end -> a", 00170},
    {"memory insert", 00200},
    {"mark and search", 00400},
    {"memory delete", 00600},
    {"search for label", 01200},
    {"pointer advance", 01400},
    {"memory initialize", 01600},
};

// An instruction with one number between a prefix and a suffix. encode is called only with numbers
// from 0 to max, so the functions below need no masks.
struct operand_t {
  const char* prefix;
  const char* suffix;
  int max;
  int (*encode)(int n);
};

// The number takes bits 6 to 9 and the low six bits name the operation: "1 -> s5" is 5 * 64 + 4,
// or 0504.
int enc_set_s(int n) { return (n << 6) | 004; }
int enc_clr_s(int n) { return (n << 6) | 044; }
int enc_test_s(int n) { return (n << 6) | 024; }
int enc_set_p(int n) { return (n << 6) | 014; }
int enc_test_p(int n) { return (n << 6) | 054; }
int enc_load_constant(int n) { return (n << 6) | 030; }
// A ROM number needs only bits 7 to 9; bit 6 is 0 here and 1 for the delayed form. "select rom 2"
// gives 0420 and "delayed rom 3" gives 0764.
int enc_select_rom(int m) { return (2 * m << 6) | 020; }
int enc_delayed_rom(int m) { return ((2 * m + 1) << 6) | 064; }
int enc_delayed_group(int g) { return g ? 01264 : 01064; }
int enc_set_flag(int n) { return (n << 7) | 040; }
int enc_test_clear_flag(int n) { return (n << 7) | 0140; }

// The entry with the empty prefix matches on its suffix alone, so what is left must be a number.
// "p - 1 -> p" has the same ending but is found earlier among the fixed words.
const operand_t operand_words[] = {
    {"1 -> s", "", 15, enc_set_s},
    {"0 -> s", "", 15, enc_clr_s},
    {"if s", " = 0", 15, enc_test_s},
    {"", " -> p", 15, enc_set_p},
    {"if p # ", "", 15, enc_test_p},
    {"load constant ", "", 9, enc_load_constant},
    {"select rom ", "", 7, enc_select_rom},
    {"delayed rom ", "", 7, enc_delayed_rom},
    {"delayed group ", "", 1, enc_delayed_group},
    {"1 -> f ", "", 7, enc_set_flag},
    {"fs?c ", "", 7, enc_test_clear_flag},
};

std::string trim(const std::string& s) { return asm_trim(s); }
bool parse_number(const std::string& s, long* value) { return asm_parse_number(s, value); }

bool starts_with(const std::string& s, const char* prefix) { return s.compare(0, strlen(prefix), prefix) == 0; }

// Instruction without a jump target; -1 when unknown.
int encode_plain(const std::string& text) {
  for (const fixed_t& f : fixed_words)
    if (text == f.text) return f.word;
  // The field sits in brackets after the register it applies to, also in
  // the tests: "a + c -> c[w]", "if b[w] = 0", "if a >= c[w]".
  size_t open = text.find('[');
  if (open != std::string::npos) {
    size_t close = text.find(']', open);
    if (close != std::string::npos) {
      // "if b[w] = 0" becomes "if b = 0" with field "w".
      std::string joined = text.substr(0, open) + text.substr(close + 1);
      std::string field = text.substr(open + 1, close - open - 1);
      for (int i = 0; i < 32; i++) {
        if (joined != arith_names[i]) continue;
        // For "a + c -> c[w]", operation 14 and field 3 give 448 + 12 + 2, or 0716. An unknown
        // field name matches nothing here and the search goes on.
        for (int f = 0; f < 8; f++)
          if (field == field_names[f]) return (i << 5) | (f << 2) | 2;
      }
    }
  }
  for (const operand_t& o : operand_words) {
    size_t pl = strlen(o.prefix), sl = strlen(o.suffix);
    // At least one character must be left for the number. This also keeps the subtraction in the
    // suffix check from going below zero.
    if (text.size() <= pl + sl || !starts_with(text, o.prefix)) continue;
    if (text.compare(text.size() - sl, sl, o.suffix) != 0) continue;
    long n;
    // A number out of range counts as no match, so "load constant 12" is reported as an unknown
    // instruction.
    if (!parse_number(text.substr(pl, text.size() - pl - sl), &n) || n < 0 || n > o.max) continue;
    return o.encode((int)n);
  }
  return -1;
}

// type goes into the two lowest bits of the word, below the eight-bit target.
struct jump_t {
  const char* prefix;
  int type;
};

const jump_t jumps[] = {{"if no carry go to ", 3}, {"go to ", 3}, {"jsb ", 1}};

}  // namespace

// Returns false at the first bad line, with its number in out->error; out->words then still holds
// the words collected up to there.
bool classic_assemble(const char* source, classic_program_t* out) {
  out->words.clear();
  out->error.clear();
  // Keeps the index into the word list and not the address, because .org can put words at
  // addresses in any order.
  struct pending_t {
    size_t index;
    std::string label;
    int line;
  };
  std::map<std::string, int> labels;
  std::vector<pending_t> pending;
  int address = 0, line_no = 0;
  const char* p = source;
  auto fail = [out](int line, const std::string& what) {
    out->error = "line " + std::to_string(line) + ": " + what;
    return false;
  };
  while (*p) {
    const char* nl = strchr(p, '\n');
    std::string line = nl ? std::string(p, nl) : std::string(p);
    // The last line may lack a newline; p then moves to the terminating zero and the loop ends.
    p = nl ? nl + 1 : p + line.size();
    line_no++;
    size_t hash = line.find(';');
    if (hash != std::string::npos) line.resize(hash);
    line = trim(line);
    size_t colon = line.find(':');
    // A colon ends a label only if no space comes before it; a line without spaces passes too,
    // because npos is greater than any position.
    if (colon != std::string::npos && colon > 0 && line.find(' ') > colon) {
      labels[line.substr(0, colon)] = address;
      line = trim(line.substr(colon + 1));
    }
    // A label alone on its line thus names the address of the next word.
    if (line.empty()) continue;
    long value;
    if (starts_with(line, ".org ")) {
      if (!parse_number(trim(line.substr(5)), &value) || value < 0 || value > 07777) return fail(line_no, "bad .org");
      address = (int)value;
      continue;
    }
    if (starts_with(line, ".word ")) {
      if (!parse_number(trim(line.substr(6)), &value) || value < 0 || value > 01777) return fail(line_no, "bad .word");
      out->words.push_back({address, (uint16_t)value});
      // Addresses have twelve bits, so the word after 07777 goes to 0.
      address = (address + 1) & 07777;
      continue;
    }
    int word = -1;
    for (const jump_t& j : jumps) {
      if (!starts_with(line, j.prefix)) continue;
      std::string target = trim(line.substr(strlen(j.prefix)));
      if (!parse_number(target, &value)) {
        // The index is that of the word pushed further down for this same line. Its target stays 0
        // until the labels are known.
        pending.push_back({out->words.size(), target, line_no});
        value = 0;
      }
      if (value < 0 || value > 255) return fail(line_no, "jump target out of range");
      // "jsb 0123" gives 83 * 4 + 1 = 333, or 0515.
      word = (int)(value << 2) | j.type;
      break;
    }
    if (word < 0) word = encode_plain(line);
    if (word < 0) return fail(line_no, "unknown instruction '" + line + "'");
    out->words.push_back({address, (uint16_t)word});
    address = (address + 1) & 07777;
  }
  for (const pending_t& u : pending) {
    auto it = labels.find(u.label);
    if (it == labels.end()) return fail(u.line, "unknown label '" + u.label + "'");
    // Only the address within a ROM fits, so a label at 01523 gives 0123, and the program must
    // select the ROM itself. The OR works because the target bits were left at 0.
    out->words[u.index].word = (uint16_t)(out->words[u.index].word | ((it->second & 0xFF) << 2));
  }
  return true;
}

bool classic_load_program(sim_t* sim, const classic_program_t& program) {
  for (const classic_rom_word_t& w : program.words) {
    rom_word_t word = w.word;
    // Stops at the first word the simulator refuses; those before it stay written.
    if (!sim->ops->write_rom(sim, 0, (uint32_t)w.address, &word)) return false;
  }
  return true;
}
