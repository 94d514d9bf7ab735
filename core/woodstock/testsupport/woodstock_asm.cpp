/*
 * Turns instruction text into ten-bit words by looking each line up in tables of mnemonics. The
 * assembler reads the source once, keeping a current bank and address, noting labels and emitting
 * words. A branch to a label is emitted with an empty target and queued, then filled in after the
 * last line, so labels may be used before they are defined. The single-line encoder shares the
 * same helpers but has no labels, so its branch targets must be numbers.
 */
#include "core/woodstock/testsupport/woodstock_asm.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// Type 10: op in bits 9..5, field in bits 4..2.
const char* const arith_ops[32] = {
    "0 -> a[]",         "0 -> b[]",         "a exchange b[]",   "a -> b[]",         "a exchange c[]",
    "c -> a[]",         "b -> c[]",         "b exchange c[]",   "0 -> c[]",         "a + b -> a[]",
    "a + c -> a[]",     "c + c -> c[]",     "a + c -> c[]",     "a + 1 -> a[]",     "shift left a[]",
    "c + 1 -> c[]",     "a - b -> a[]",     "a - c -> c[]",     "a - 1 -> a[]",     "c - 1 -> c[]",
    "0 - c -> c[]",     "0 - c - 1 -> c[]", "if b[] = 0",       "if c[] = 0",       "if a >= c[]",
    "if a >= b[]",      "if a[] # 0",       "if c[] # 0",       "a - c -> a[]",     "shift right a[]",
    "shift right b[]",  "shift right c[]"};
// The position of a name is its field code, so the order must not change.
const char* const field_names[8] = {"p", "wp", "xs", "x", "s", "m", "w", "ms"};

// The text has to equal the whole cleaned line, down to the single spaces.
struct fixed_t {
  const char* text;
  int word;
};

// Words without an operand.
const fixed_t fixed_words[] = {
    {"nop", 00000},
    {"clear regs", 00010}, {"clear status", 00110}, {"display toggle", 00210}, {"display off", 00310},
    {"m1 exchange c", 00410}, {"m1 -> c", 00510}, {"m2 exchange c", 00610}, {"m2 -> c", 00710},
    {"stack -> a", 01010}, {"down rotate", 01110}, {"y -> a", 01210}, {"c -> stack", 01310},
    {"decimal", 01410}, {"f -> a[x]", 01610}, {"f exchange a[x]", 01710},
    {"keys -> rom address", 00020}, {"keys -> a", 00120}, {"a -> rom address", 00220}, {"reset twf", 00320},
    {"binary", 00420}, {"rotate left a", 00520}, {"p - 1 -> p", 00620}, {"p + 1 -> p", 00720},
    {"return", 01020}, {"pick print home?", 01120}, {"pick print cr?", 01220}, {"pick key?", 01320},
    {"pick print 0", 01420}, {"pick print 1", 01520}, {"pick print 2", 01620}, {"pick print 3", 01720},
    {"bank toggle", 01060}, {"c -> data address", 01160}, {"clear data registers", 01260},
    {"c -> data", 01360}, {"rom checksum", 01460}, {"pick print 6", 01660}, {"hi i'm woodstock", 01760},
    {"data -> c", 00070},
    {"bank 2 on", 01510}, {"bank 2 off", 01560}, {"bank 3 on", 00200}, {"bank 3 off", 00600},
};

// Words nn..: the low six bits given, n in bits 9..6. A value table maps the
// written number to n (first match).
const uint8_t p_test_values[16] = {4, 8, 12, 2, 9, 1, 6, 3, 1, 13, 5, 0, 11, 10, 7, 4};
// The position is n and the content is the number written in the source: "p <- 2" finds 2 at
// position 5 and gives 0574. 14 stands at both ends, and the search settles on position 0.
const uint8_t p_set_values[16] = {14, 4, 7, 8, 11, 2, 10, 12, 1, 3, 13, 6, 0, 9, 5, 14};

// Without a value table the written number is n itself, and it must lie between min and 15.
struct operand_form_t {
  const char* format;  // sscanf format with one %i
  int low;             // bits 5..0 of the word
  const uint8_t* values;
  int min;             // smallest n
};

// "register -> c" starts at 1 because n = 0 would give 070, the word of "data -> c".
const operand_form_t operand_forms[] = {
    {"1 -> s %i", 004, nullptr, 0},          {"0 -> s %i", 014, nullptr, 0},
    {"if s %i = 1", 024, nullptr, 0},        {"if 0 = s %i", 034, nullptr, 0},
    {"load constant %i", 030, nullptr, 0},   {"select rom %i", 040, nullptr, 0},
    {"if p = %i", 044, p_test_values, 0},    {"if p # %i", 054, p_test_values, 0},
    {"c -> register %i", 050, nullptr, 0},   {"register -> c %i", 070, nullptr, 1},
    {"delayed rom %i", 064, nullptr, 0},     {"p <- %i", 074, p_set_values, 0},
};

// Copy without surrounding white space and without a comment.
std::string clean(const char* begin, const char* end) {
  // The search is bounded by end because the text usually runs on into later lines, whose comments
  // must not cut this one short.
  const char* semi = (const char*)memchr(begin, ';', (size_t)(end - begin));
  if (semi) end = semi;
  while (begin < end && isspace((unsigned char)*begin)) begin++;
  while (end > begin && isspace((unsigned char)end[-1])) end--;
  return std::string(begin, end);
}

// Base 0 accepts decimal, octal and hex, so "010" is 8. Text left over after the number is
// refused, and so is an empty string, which strtol would otherwise let through as 0. Ranges are
// left to the caller.
bool parse_number(const std::string& s, long* value) {
  if (s.empty()) return false;
  char* end;
  *value = strtol(s.c_str(), &end, 0);
  return *end == 0;
}

// "fmt %i" against the whole line.
bool scan_operand(const std::string& line, const char* format, int* value) {
  // %n records how far the match got without adding to sscanf's count. It stays -1 when text after
  // the number differs, as in "if s 3 = 2", and falls short of the line length when something
  // trails, as in "p <- 2x".
  std::string f = std::string(format) + "%n";
  int consumed = -1;
  if (sscanf(line.c_str(), f.c_str(), value, &consumed) != 1) return false;
  return consumed == (int)line.size();
}

// "select rom @NN (...)" and "delayed rom @NN", as the disassembler writes
// them: the ROM number in octal.
int encode_rom_select(const std::string& line) {
  // A closing remark in parentheses is cut off before the number is read. "select rom @12 (...)"
  // leaves octal 12, which is 10, and gives 01240.
  static const struct {
    const char* prefix;
    int low;
  } forms[] = {{"select rom @", 040}, {"delayed rom @", 064}};
  for (const auto& f : forms) {
    size_t n = strlen(f.prefix);
    if (line.compare(0, n, f.prefix) != 0) continue;
    std::string rest = line.substr(n);
    size_t paren = rest.find(" (");
    if (paren != std::string::npos && rest.back() == ')') rest.resize(paren);
    char* end;
    long v = strtol(rest.c_str(), &end, 8);
    if (rest.empty() || *end || v < 0 || v > 15) return -1;
    return (int)(v << 6) | f.low;
  }
  return -1;
}

int encode_plain(const std::string& line) {
  // No other form uses "@", so a line with one is either a ROM selection or an error.
  if (line.find('@') != std::string::npos) return encode_rom_select(line);
  // The fixed words go first because "f -> a[x]" and "f exchange a[x]" have brackets too and would
  // be refused by the field lookup below.
  for (const fixed_t& f : fixed_words)
    if (line == f.text) return f.word;
  // The field is lifted out and the empty brackets stay, to match the table. "a + c -> c[w]"
  // becomes "a + c -> c[]", op 12, with field w, code 6, which gives 0632. A bracketed line that
  // fits no entry ends here with -1.
  size_t open = line.find('['), close = line.find(']');
  if (open != std::string::npos && close != std::string::npos && close > open) {
    std::string field = line.substr(open + 1, close - open - 1);
    std::string key = line.substr(0, open + 1) + line.substr(close);
    for (int op = 0; op < 32; op++) {
      if (key != arith_ops[op]) continue;
      for (int f = 0; f < 8; f++)
        if (field == field_names[f]) return (op << 5) | (f << 2) | 2;
    }
    return -1;
  }
  int v;
  if (scan_operand(line, "crc sf %i", &v) || scan_operand(line, "crc fs?c %i", &v)) {
    bool test = line.find("fs?c") != std::string::npos;
    if (v < 0 || v > 11) return -1;
    // The flag's low three bits and the test bit make up n, and flags 8 to 11 move to a second
    // group with low bits 060. "crc fs?c 9" has n = 3 and gives 0360. Setting flag 0 is refused,
    // since its word would be 0, the same as nop.
    int n = 2 * (v & 7) + (test ? 1 : 0);
    if (v < 8 && n == 0) return -1;
    return (n << 6) | (v < 8 ? 0 : 060);
  }
  // The first form whose text fits decides the result; a number outside its range gives -1 without
  // trying the rest.
  for (const operand_form_t& form : operand_forms) {
    if (!scan_operand(line, form.format, &v)) continue;
    int n = -1;
    if (form.values) {
      for (int i = 0; i < 16 && n < 0; i++)
        if (form.values[i] == v) n = i;
    } else if (v >= form.min && v <= 15) {
      n = v;
    }
    return n < 0 ? -1 : (n << 6) | form.low;
  }
  return -1;
}

// Holds an index, not a pointer, because the word vector may move its contents as it grows. The
// line number lets an undefined label be reported where it was used.
struct pending_t {
  size_t index;  // into the program's words
  std::string label;
  int kind;      // 0: eight-bit jump, 1: ten-bit target word
  int line;
};

// Branch forms: the target text, or false.
bool branch_form(const std::string& line, int* low, int* kind, std::string* target) {
  // The low bits tell a jump (3) from a subroutine call (1). A "then go to" word is all target, so
  // it has none.
  static const struct {
    const char* prefix;
    int low, kind;
  } forms[] = {{"if n/c go to ", 3, 0}, {"go to ", 3, 0}, {"jsb ", 1, 0}, {"then go to ", 0, 1}};
  for (const auto& f : forms) {
    size_t n = strlen(f.prefix);
    if (line.compare(0, n, f.prefix) == 0) {
      *low = f.low;
      *kind = f.kind;
      *target = clean(line.c_str() + n, line.c_str() + line.size());
      return !target->empty();
    }
  }
  return false;
}

// Higher target bits are dropped without a message. Target 01234 stays whole in a ten-bit word,
// while a "go to" keeps its low eight bits, 0234, and becomes 01163.
int place(int kind, int low, long target) { return kind == 1 ? (int)(target & 01777) : (int)(((target & 0xFF) << 2) | low); }

}  // namespace

int woodstock_encode(const char* text) {
  std::string line = clean(text, text + strlen(text));
  int low, kind;
  std::string target;
  if (branch_form(line, &low, &kind, &target)) {
    long value;
    return parse_number(target, &value) ? place(kind, low, value) : -1;
  }
  return encode_plain(line);
}

bool woodstock_assemble(const char* source, woodstock_program_t* out) {
  out->words.clear();
  out->error.clear();
  std::map<std::string, int> labels;
  std::vector<pending_t> pending;
  int address = 0, bank = 0, line_no = 0;
  // Reads line_no when called, so the message names the line being worked on. Clearing the words
  // keeps a failed assembly from leaving half a program behind.
  auto fail = [&](const std::string& message) {
    out->error = "line " + std::to_string(line_no) + ": " + message;
    out->words.clear();
    return false;
  };
  for (const char* p = source; *p;) {
    const char* eol = strchr(p, '\n');
    if (!eol) eol = p + strlen(p);
    line_no++;
    std::string line = clean(p, eol);
    // Steps over the newline, or stays on the terminating null when the last line has none, which
    // ends the loop.
    p = *eol ? eol + 1 : eol;
    size_t colon = line.find(':');
    // A line starting with "if " is not searched for a label, but a label may stand before a test,
    // as in "wait: if s 3 = 1".
    if (colon != std::string::npos && line.compare(0, 3, "if ") != 0) {
      std::string name = clean(line.c_str(), line.c_str() + colon);
      if (name.empty() || name.find(' ') != std::string::npos) return fail("bad label");
      if (labels.count(name)) return fail("duplicate label " + name);
      // A label takes the address reached so far, so an ".org" on a later line does not move it.
      // The bank sits above the twelve address bits and is masked off when a branch is filled in.
      labels[name] = (bank << 12) | address;
      line = clean(line.c_str() + colon + 1, line.c_str() + line.size());
    }
    if (line.empty()) continue;
    long value;
    if (line.compare(0, 5, ".org ") == 0 || line.compare(0, 6, ".bank ") == 0 || line.compare(0, 6, ".word ") == 0) {
      std::string arg = clean(line.c_str() + line.find(' '), line.c_str() + line.size());
      if (!parse_number(arg, &value)) return fail("bad number " + arg);
      // The letter after the dot is enough to tell the three directives apart. ".org" and ".bank"
      // emit nothing, and neither resets the other.
      if (line[1] == 'o') {
        if (value < 0 || value > 07777) return fail("address out of range");
        address = (int)value;
      } else if (line[1] == 'b') {
        if (value < 0 || value > 3) return fail("bank out of range");
        bank = (int)value;
      } else {
        if (value < 0 || value > 01777) return fail("word out of range");
        out->words.push_back({bank, address, (uint16_t)value});
        // After 07777 the address wraps to 0 in the same bank.
        address = (address + 1) & 07777;
      }
      continue;
    }
    int low, kind;
    std::string target;
    int word;
    if (branch_form(line, &low, &kind, &target)) {
      if (parse_number(target, &value)) {
        word = place(kind, low, value);
      } else {
        // The index is taken before the word is pushed, so it is the position this branch is about
        // to get. Until then the word carries just its low bits, which the last pass reads back.
        pending.push_back({out->words.size(), target, kind, line_no});
        word = low;
      }
    } else {
      word = encode_plain(line);
      if (word < 0) return fail("unknown instruction '" + line + "'");
    }
    out->words.push_back({bank, address, (uint16_t)word});
    address = (address + 1) & 07777;
  }
  for (const pending_t& pend : pending) {
    auto it = labels.find(pend.label);
    if (it == labels.end()) {
      // Back to the line of the branch, since by now line_no is that of the last line.
      line_no = pend.line;
      return fail("undefined label " + pend.label);
    }
    woodstock_rom_word_t& w = out->words[pend.index];
    // The two low bits kept from the first pass still tell a jump from a call; for a ten-bit
    // target they are ignored.
    w.word = (uint16_t)place(pend.kind, w.word & 3, it->second & 07777);
  }
  return true;
}
