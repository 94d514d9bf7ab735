// The test assembler: two passes (addresses, then words) over the statements.
#include "core/nut/testsupport/nut_asm.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/sim/sim.h"

namespace {

// The kind decides how pass 2 reads the operand and forms the word, and through statement_size how
// far pass 1 advances the address. A new kind that does not give one word needs a case in both
// places.
enum kind_t {
  K_FIXED,     // value = opcode
  K_FIELD,     // value = column; operand = field number
  K_ROW,       // value = column; operand = row
  K_PIL,       // operand n: row 8 + n of column 0
  K_ENBANK,    // operand 1..4
  K_ARITH,     // value = operation; operand = field name
  K_LDI,       // two words
  K_SHORT,     // value = condition bit (1 on carry)
  K_LONG,      // value = bit 1 jump, bit 0 on carry
  K_CON,       // operand = the word
  K_DOT_WORD,  // operand = the word
  K_DOT_ORG    // operand = the address
};

// The meaning of value depends on kind: a complete opcode for K_FIXED, a column for K_FIELD and
// K_ROW, an operation number for K_ARITH, flag bits for the jumps.
struct mnemonic_t {
  std::string name;
  kind_t kind;
  int value;
};

// The index is the operation number that nut_enc_arith puts into bits 5 to 9, so the order is part
// of the encoding: "a=a+1" stands at index 11 and is operation 11.
const char* const arith_names[32] = {
    "a=0",   "b=0",   "c=0",   "ab ex", "b=a",    "ac ex",  "c=b",    "bc ex", "a=c",   "a=a+b", "a=a+c",
    "a=a+1", "a=a-b", "a=a-1", "a=a-c", "c=c+c",  "c=a+c",  "c=c+1",  "c=a-c", "c=c-1", "c=-c",  "c=-c-1",
    "? b<>0", "? c#0", "? a<c", "? a<b", "? a#0", "? a#c", "a sr",  "b sr",  "c sr",  "a sl"};

// The index is the field number placed in bits 2 to 4 of an arithmetic word, so this order is
// fixed by the encoding too.
const char* const field_names[8] = {"p", "x", "wp", "w", "pq", "xs", "m", "s"};

// Statements that are complete words without an operand. Two spellings may share an opcode, as
// "romblk" and "disp blink" do with 0x030.
const struct {
  const char* name;
  int opcode;
} fixed_ops[] = {
    {"nop", 0x000},        {"wrrom", 0x040},      {"clr s", 0x3C4},      {"clr kb", 0x3C8},   {"? kb", 0x3CC},
    {"dec pt", 0x3D4},     {"inc pt", 0x3DC},     {"disp compensation", 0x3FC},
    {"g=c", 0x058},        {"c=g", 0x098},        {"c<>g", 0x0D8},       {"m=c", 0x158},      {"c=m", 0x198},
    {"c<>m", 0x1D8},       {"f=sb", 0x258},       {"sb=f", 0x298},       {"f<>sb", 0x2D8},    {"st=c", 0x358},
    {"c=st", 0x398},       {"c<>st", 0x3D8},      {"pop stk", 0x020},    {"powoff", 0x060},   {"sel p", 0x0A0},
    {"sel q", 0x0E0},      {"? p=q", 0x120},      {"lld", 0x160},        {"clr abc", 0x1A0},  {"goto c", 0x1E0},
    {"c=keys", 0x220},     {"set hex", 0x260},    {"set dec", 0x2A0},    {"disp off", 0x2E0}, {"disp toggle", 0x320},
    {"?c rtn", 0x360},     {"?nc rtn", 0x3A0},    {"rtn", 0x3E0},        {"romblk", 0x030},   {"disp blink", 0x030},
    {"n=c", 0x070},        {"c=n", 0x0B0},        {"c<>n", 0x0F0},       {"stk=c", 0x170},    {"c=stk", 0x1B0},
    {"wptog", 0x1F0},      {"goto keys", 0x230},  {"sel ram", 0x270},    {"clr regs", 0x2B0}, {"data=c", 0x2F0},
    {"cxisa", 0x330},      {"c=c|a", 0x370},      {"c=c&a", 0x3B0},      {"sel pfad", 0x3F0}, {"c=data", 0x038},
};

// Merges the fixed, operand-taking and arithmetic spellings into one list, with the directives
// among them, so that match needs a single search.
std::vector<mnemonic_t> build_mnemonics() {
  std::vector<mnemonic_t> m;
  for (const auto& f : fixed_ops) m.push_back({f.name, K_FIXED, f.opcode});
  m.push_back({"s=0", K_FIELD, 1});
  m.push_back({"s=1", K_FIELD, 2});
  m.push_back({"? s=1", K_FIELD, 3});
  m.push_back({"? pt=", K_FIELD, 5});
  m.push_back({"pt=", K_FIELD, 7});
  m.push_back({"? ext", K_FIELD, 11});
  m.push_back({"rcr", K_FIELD, 15});
  m.push_back({"lc", K_ROW, 4});
  m.push_back({"selpf", K_ROW, 9});
  m.push_back({"reg=c", K_ROW, 10});
  m.push_back({"c=reg", K_ROW, 14});
  m.push_back({"wr pil", K_PIL, 0});
  m.push_back({"enbank", K_ENBANK, 0});
  for (int op = 0; op < 32; op++) m.push_back({arith_names[op], K_ARITH, op});
  m.push_back({"ldi", K_LDI, 0});
  m.push_back({"?c goto", K_SHORT, 1});
  m.push_back({"?nc goto", K_SHORT, 0});
  m.push_back({"goto", K_SHORT, 0});
  m.push_back({"?c golong", K_LONG, 3});
  m.push_back({"?nc golong", K_LONG, 2});
  m.push_back({"golong", K_LONG, 2});
  m.push_back({"?c gosub", K_LONG, 1});
  m.push_back({"?nc gosub", K_LONG, 0});
  m.push_back({"gosub", K_LONG, 0});
  m.push_back({"con", K_CON, 0});
  m.push_back({".word", K_DOT_WORD, 0});
  m.push_back({".org", K_DOT_ORG, 0});
  // Longest names first, so that "goto c" wins over "goto".
  std::stable_sort(m.begin(), m.end(),
                   [](const mnemonic_t& a, const mnemonic_t& b) { return a.name.size() > b.name.size(); });
  return m;
}

// Built on the first call and kept until the program ends, so the mnemonic_t pointers held by
// statements stay valid.
const std::vector<mnemonic_t>& mnemonics() {
  static const std::vector<mnemonic_t> table = build_mnemonics();
  return table;
}

// Carriage returns count as blanks, so source with CR LF line ends assembles the same. Text of
// blanks alone gives an empty string.
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The whole string must be a number, so "12x" fails, as does a bare "$" or "0x". A leading zero
// does not mean octal: "010" is ten. A minus sign is accepted, which leaves range checks to the
// callers, and *value is untouched on failure.
bool parse_number(const std::string& s, long* value) {
  if (s.empty()) return false;
  const char* p = s.c_str();
  int base = 10;
  if (p[0] == '$') {
    base = 16;
    p++;
  } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  if (!*p) return false;
  char* end = nullptr;
  long v = strtol(p, &end, base);
  if (*end) return false;
  *value = v;
  return true;
}

// The mnemonic points into the shared table and is not owned. The line is kept for errors found
// after parsing.
struct statement_t {
  const mnemonic_t* mnemonic;
  std::string operand;
  int line;
};

// Must equal the number of words pass 2 stores for the statement; otherwise the labels behind it
// would point to wrong addresses.
int statement_size(const statement_t& st) {
  switch (st.mnemonic->kind) {
    case K_LDI:
    case K_LONG: return 2;
    case K_DOT_ORG: return 0;
    default: return 1;
  }
}

// Takes the first table entry whose name begins the text, and hands back the trimmed rest as
// operand.
bool match(const std::string& text, const mnemonic_t** found, std::string* operand) {
  for (const mnemonic_t& m : mnemonics()) {
    if (text.compare(0, m.name.size(), m.name) != 0) continue;
    // The name must end at a blank or at the end of the text, so "pt= 5" matches while "pt=5" does
    // not.
    if (text.size() > m.name.size() && text[m.name.size()] != ' ' && text[m.name.size()] != '\t') continue;
    *found = &m;
    *operand = trim(text.substr(m.name.size()));
    return true;
  }
  return false;
}

std::string fail_text(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

}  // namespace

// Operation in bits 5 to 9, field in bits 2 to 4, class 2 in the low bits. "a=a+1 w" is operation
// 11 and field 3: 0x160 | 0x00C | 2 = 0x16E.
uint16_t nut_enc_arith(int op, int field) { return (uint16_t)((op & 31) << 5 | (field & 7) << 2 | 2); }
// Row in bits 6 to 9, column in bits 2 to 5, class 0 in the low bits. "lc 3" is row 3, column 4:
// 0x0C0 | 0x010 = 0x0D0.
uint16_t nut_enc_special(int row, int column) { return (uint16_t)((row & 15) << 6 | (column & 15) << 2); }

// Searches the row table for the field number. Field 5 is found at row 2, so "pt= 5" becomes row
// 2, column 7, which is 0x09C. Numbers above 13 stand in no row and give -1.
int nut_row_of_field(int f) {
  static const int fields[16] = {3, 4, 5, 10, 8, 6, 11, -1, 2, 9, 7, 13, 1, 12, 0, -1};
  for (int row = 0; row < 16; row++)
    if (fields[row] == f) return row;
  return -1;
}

// The program is added to, not cleared, so labels it already holds can be used as operands. After
// a failure it may hold the labels and part of the words.
bool nut_assemble(const std::string& text, uint32_t origin, nut_program_t* program, std::string* error) {
  std::vector<statement_t> statements;
  std::vector<std::pair<std::string, size_t>> label_positions;  // label, statement index
  int line_no = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    start = nl == std::string::npos ? text.size() + 1 : nl + 1;
    line_no++;
    // The comment is cut off before the line is split, so a ';' inside a comment starts no
    // statement.
    size_t comment = line.find("//");
    if (comment != std::string::npos) line = line.substr(0, comment);
    size_t pos = 0;
    while (pos <= line.size()) {
      size_t semi = line.find(';', pos);
      std::string st = trim(line.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos));
      pos = semi == std::string::npos ? line.size() + 1 : semi + 1;
      // Takes off leading labels one by one, so several can name the same address. Each is stored
      // with the index of the next statement, because addresses are not known yet.
      while (!st.empty()) {
        size_t colon = st.find(':');
        // A colon behind the first space belongs to the statement, not to a label.
        if (colon == std::string::npos || st.find(' ') < colon) break;
        label_positions.push_back({st.substr(0, colon), statements.size()});
        st = trim(st.substr(colon + 1));
      }
      if (st.empty()) continue;
      statement_t s;
      if (!match(st, &s.mnemonic, &s.operand)) {
        *error = fail_text(line_no, "unknown statement \"" + st + "\"");
        return false;
      }
      s.line = line_no;
      statements.push_back(s);
    }
  }

  // Pass 1: addresses.
  std::vector<uint32_t> addresses(statements.size() + 1);
  uint32_t address = origin;
  for (size_t i = 0; i < statements.size(); i++) {
    // The operand has to be a number here, since labels get their addresses only when this pass is
    // over.
    if (statements[i].mnemonic->kind == K_DOT_ORG) {
      long v;
      if (!parse_number(statements[i].operand, &v) || v < 0 || v > 0xffff) {
        *error = fail_text(statements[i].line, "bad .org");
        return false;
      }
      address = (uint32_t)v;
    }
    // Stored after .org has taken effect, so a label directly before ".org 0x100" gets 0x100.
    addresses[i] = address;
    address += (uint32_t)statement_size(statements[i]);
  }
  addresses[statements.size()] = address;
  // A label defined twice keeps its last address.
  for (const auto& lp : label_positions) program->labels[lp.first] = addresses[lp.second];

  // Numbers are tried before labels, so a label spelled like a number, such as "10", cannot be
  // reached as an operand.
  auto value_of = [&](const statement_t& st, long* v) {
    if (parse_number(st.operand, v)) return true;
    auto it = program->labels.find(st.operand);
    if (it == program->labels.end()) return false;
    *v = (long)it->second;
    return true;
  };

  // Pass 2: words.
  for (size_t i = 0; i < statements.size(); i++) {
    const statement_t& st = statements[i];
    uint32_t at = addresses[i];
    long v = 0;
    // Arithmetic statements have an operand as well, but it is a field name and is looked up in
    // their own case.
    bool needs_operand = st.mnemonic->kind != K_FIXED && st.mnemonic->kind != K_ARITH;
    if (st.mnemonic->kind == K_FIXED && !st.operand.empty()) {
      *error = fail_text(st.line, "unexpected operand");
      return false;
    }
    if (needs_operand && !value_of(st, &v)) {
      *error = fail_text(st.line, "bad operand \"" + st.operand + "\"");
      return false;
    }
    int word = 0;
    // Cases that make one word leave it for the store below the switch; those that store two words
    // or none use continue to pass it by.
    switch (st.mnemonic->kind) {
      case K_FIXED: word = st.mnemonic->value; break;
      case K_FIELD: {
        int row = nut_row_of_field((int)v);
        if (row < 0) {
          *error = fail_text(st.line, "field number out of range");
          return false;
        }
        word = nut_enc_special(row, st.mnemonic->value);
        break;
      }
      // The operand is the row itself, without the field table that K_FIELD goes through.
      case K_ROW:
        if (v < 0 || v > 15) {
          *error = fail_text(st.line, "number out of range");
          return false;
        }
        word = nut_enc_special((int)v, st.mnemonic->value);
        break;
      case K_PIL:
        if (v < 0 || v > 7) {
          *error = fail_text(st.line, "register out of range");
          return false;
        }
        word = nut_enc_special(8 + (int)v, 0);
        break;
      case K_ENBANK: {
        // The opcodes do not rise with the bank number (bank 2 is 0x180, bank 3 is 0x140), hence a
        // table and not a shift.
        static const int enbank_ops[4] = {0x100, 0x180, 0x140, 0x1C0};
        if (v < 1 || v > 4) {
          *error = fail_text(st.line, "bank out of range");
          return false;
        }
        word = enbank_ops[v - 1];
        break;
      }
      case K_ARITH: {
        int field = -1;
        for (int f = 0; f < 8; f++)
          if (st.operand == field_names[f]) field = f;
        if (field < 0) {
          *error = fail_text(st.line, "bad field \"" + st.operand + "\"");
          return false;
        }
        word = nut_enc_arith(st.mnemonic->value, field);
        break;
      }
      case K_LDI:
        program->words[at] = 0x130;
        // Cut to the ten bits of a word, so 0x400 loads as 0.
        program->words[at + 1] = (uint16_t)(v & 0x3ff);
        continue;
      case K_SHORT: {
        // Counted from the address of the jump itself, so 0 jumps to the jump.
        long offset = v - (long)at;
        if (offset < -64 || offset > 63) {
          *error = fail_text(st.line, "short jump out of range");
          return false;
        }
        // The offset is kept as seven bits in two's complement. A "goto" three words back gives -3
        // & 0x7f = 125, and 125 << 3 | 3 = 0x3EB.
        word = (int)((offset & 0x7f) << 3 | st.mnemonic->value << 2 | 3);
        break;
      }
      case K_LONG:
        // The low address byte goes into the first word and the high byte into the second, whose
        // low bits choose jump or call and the carry condition. "gosub 0x0123" gives 0x08D and
        // 0x004; "golong" to the same place ends in 0x006.
        program->words[at] = (uint16_t)((v & 0xff) << 2 | 1);
        program->words[at + 1] = (uint16_t)(((v >> 8) & 0xff) << 2 | st.mnemonic->value);
        continue;
      case K_CON:
      case K_DOT_WORD: word = (int)(v & 0x3ff); break;
      case K_DOT_ORG: continue;
    }
    program->words[at] = (uint16_t)word;
  }
  return true;
}

// Writes in rising address order and stops at the first refused word; the words before it remain
// in the ROM.
bool nut_program_load(sim_t* sim, int bank, const nut_program_t& program) {
  for (const auto& [address, word] : program.words) {
    rom_word_t w = word;
    if (!sim->ops->write_rom(sim, (uint8_t)bank, address, &w)) return false;
  }
  return true;
}
