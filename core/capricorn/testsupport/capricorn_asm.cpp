/*
 * Turns assembler text into a map from address to byte in two passes over the same source. The
 * first pass records label addresses and lets unknown labels stand as 0; the second emits the
 * final bytes with the labels known. Each pass cuts lines into statements and hands them to one
 * encoder, which writes through a shared program counter. A statement must therefore take the same
 * number of bytes in both passes, or the recorded labels would no longer match. The first error
 * stops the work, and its text gets the line number in front.
 */
#include "core/capricorn/testsupport/capricorn_asm.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

// State shared by the helpers during one assembly; program belongs to the caller, and error is set
// by whichever helper gives up.
struct asm_state_t {
  capricorn_program_t* program;
  uint32_t pc;
  bool final_pass;
  std::string error;
};

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  // Text made only of blanks has no first character to keep, so it gives an empty string before b
  // is used.
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::string upper(std::string s) {
  for (char& c : s) c = (char)toupper((unsigned char)c);
  return s;
}

std::vector<std::string> split_operands(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      out.push_back(trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  // Empty text gives no operands at all, but a trailing comma counts: "R40," gives "R40" and an
  // empty second operand.
  if (!trim(cur).empty() || !out.empty()) out.push_back(trim(cur));
  return out;
}

// The H suffix is tested before a leading digit because 10H also starts with a digit: 10H gives
// 16, and 10 gives 10.
bool number(asm_state_t* st, const std::string& text, int64_t* value) {
  std::string t = upper(trim(text));
  if (t.empty()) return false;
  char* end = nullptr;
  if (t.size() > 2 && t[0] == '0' && t[1] == 'X') {
    *value = strtoll(t.c_str() + 2, &end, 16);
  } else if (t.back() == 'H') {
    t.pop_back();
    *value = strtoll(t.c_str(), &end, 16);
  } else if (isdigit((unsigned char)t[0]) || t[0] == '-') {
    *value = strtoll(t.c_str(), &end, 10);
  } else {
    // Labels are looked up as written, so their case matters, while numbers, mnemonics and
    // registers are compared in upper case.
    auto it = st->program->labels.find(trim(text));
    if (it != st->program->labels.end()) {
      *value = it->second;
      return true;
    }
    // A forward reference is not known yet in the first pass. Any value will do there, since those
    // bytes are thrown away.
    if (!st->final_pass) {
      *value = 0;
      return true;
    }
    st->error = "unknown label " + trim(text);
    return false;
  }
  // The whole text must have been consumed, so trailing characters such as those in "12Z" make it
  // fail.
  return end && *end == 0;
}

// "R40" (octal) or "R*" (1).
bool reg(const std::string& text, int* r) {
  std::string t = upper(trim(text));
  if (t == "R*") {
    *r = 1;
    return true;
  }
  if (t.size() < 2 || t[0] != 'R') return false;
  char* end = nullptr;
  // Base 8 makes R40 register 32 and R77 register 63, the highest accepted; R8 fails because 8 is
  // not an octal digit.
  long v = strtol(t.c_str() + 1, &end, 8);
  if (!end || *end || v < 0 || v > 63) return false;
  *r = (int)v;
  return true;
}

// The address wraps at 64 KB while pc itself does not, and a second byte at the same address
// replaces the first.
void emit(asm_state_t* st, int byte) { st->program->bytes[st->pc++ & 0xFFFF] = (uint8_t)byte; }

void emit_word(asm_state_t* st, int64_t w) {
  emit(st, (int)(w & 0xFF));
  emit(st, (int)((w >> 8) & 0xFF));
}

// An M form runs from DR to the end of its group: eight registers from 32 up, pairs below. R40
// (32) spans 8, R45 (37) spans 3, R12 (10) spans 2 and R13 spans 1.
int span_of(int dr, bool multi) {
  if (!multi) return 1;
  return (dr >= 32 ? 7 - (dr & 7) : 1 - (dr & 1)) + 1;
}

bool literal_bytes(asm_state_t* st, const std::vector<std::string>& ops, size_t from, int span) {
  std::vector<int64_t> values;
  for (size_t i = from; i < ops.size(); i++) {
    int64_t v;
    if (!number(st, ops[i], &v)) return false;
    values.push_back(v);
  }
  // A single value fills the span low byte first: =1 for R40 emits 01 and seven 00 bytes. Several
  // values give one byte each and must match the span exactly.
  if (values.size() == 1) {
    for (int i = 0; i < span; i++) emit(st, (int)((values[0] >> (8 * i)) & 0xFF));
    return true;
  }
  if ((int)values.size() != span) {
    st->error = "literal needs " + std::to_string(span) + " bytes";
    return false;
  }
  for (int64_t v : values) emit(st, (int)(v & 0xFF));
  return true;
}

struct mnemonic_t {
  const char* name;
  int opcode;
};

const mnemonic_t implied[] = {{"BIN", 0230}, {"BCD", 0231}, {"SAD", 0232}, {"DCE", 0233}, {"ICE", 0234},
                              {"CLE", 0235}, {"RTN", 0236}, {"PAD", 0237}, {"NOP3", 0326}, {"NOP1", 0336}};
// The position is the low part of the opcode: JZR at index 7 becomes 0367, so the order must not
// change.
const char* const jumps[16] = {"JMP", "JNO", "JOD", "JEV", "JNG", "JPS", "JNZ", "JZR",
                               "JEN", "JEZ", "JNC", "JCY", "JLZ", "JLN", "JRZ", "JRN"};
// Each entry stands for two opcodes from 0200, B form first: ICM at index 4 is 0200 + 8 + 1 =
// 0211. The last two entries also take an AR.
const char* const unary[12] = {"EL", "ER", "LL", "LR", "IC", "DC", "TC", "NC", "TS", "CL", "OR", "XR"};

// Encodes one statement with any label already removed. Directives and mnemonics without a DR
// operand are tried first; everything after them must start with a register.
bool statement(asm_state_t* st, const std::string& line) {
  std::string s = trim(line);
  if (s.empty()) return true;
  size_t space = s.find_first_of(" \t");
  std::string op = upper(s.substr(0, space));
  std::string rest = space == std::string::npos ? "" : trim(s.substr(space));
  std::vector<std::string> ops = split_operands(rest);
  int64_t v;
  if (op == ".ORG") {
    if (!number(st, rest, &v)) return false;
    st->pc = (uint32_t)v;
    return true;
  }
  if (op == ".BYTE" || op == ".WORD") {
    for (const std::string& o : ops) {
      if (!number(st, o, &v)) return false;
      if (op == ".BYTE")
        emit(st, (int)v);
      else
        emit_word(st, v);
    }
    return true;
  }
  for (const mnemonic_t& m : implied)
    if (op == m.name) {
      emit(st, m.opcode);
      if (m.opcode == 0326) emit_word(st, 0);
      return true;
    }
  for (int i = 0; i < 16; i++)
    if (op == jumps[i]) {
      if (!number(st, rest, &v)) return false;
      // The offset counts from the byte after the two-byte jump, so a jump to itself is -2,
      // emitted as FE.
      int64_t offset = v - (int64_t)(st->pc + 2);
      // Forward labels are still 0 in the first pass and could look out of range, so only the
      // final pass checks.
      if (st->final_pass && (offset < -128 || offset > 127)) {
        st->error = "jump out of range";
        return false;
      }
      emit(st, 0360 + i);
      emit(st, (int)(offset & 0xFF));
      return true;
    }
  int r = 0;
  if ((op == "ARP" || op == "DRP") && reg(rest, &r)) {
    emit(st, (op == "ARP" ? 0 : 0100) + r);
    return true;
  }
  if (op == "GTO") {
    if (!number(st, rest, &v)) return false;
    // The same bytes as a multi-byte literal load into R4: 0104 is DRP R4 and 0251 is the LDM
    // literal opcode used further down.
    emit(st, 0104);
    emit(st, 0251);
    emit_word(st, v - 1);
    return true;
  }
  if (op == "JSB") {
    if (ops.size() == 1 && !ops[0].empty() && ops[0][0] == '=') {
      if (!number(st, ops[0].substr(1), &v)) return false;
      emit(st, 0316);
      emit_word(st, v);
      return true;
    }
    // X12 is rewritten as R12 so that the register parser can read it; the AR byte then comes
    // before the opcode.
    if (ops.size() == 2 && upper(ops[0])[0] == 'X' && reg("R" + ops[0].substr(1), &r) && number(st, ops[1], &v)) {
      emit(st, r);
      emit(st, 0306);
      emit_word(st, v);
      return true;
    }
    st->error = "bad JSB";
    return false;
  }
  if (ops.empty() || !reg(ops[0], &r)) {
    st->error = "unknown statement: " + s;
    return false;
  }
  int dr = r;
  // one-operand and the OR / XOR group (200-227)
  if (op.size() == 3 && (op[2] == 'B' || op[2] == 'M')) {
    for (int i = 0; i < 12; i++)
      if (op.substr(0, 2) == unary[i]) {
        // ORB R20,R30 gives 50 (DRP 16), 18 (ARP 24) and 0200 + 20 = 0224. Mnemonics such as LDB
        // match no entry and fall through.
        int code = 0200 + 2 * i + (op[2] == 'M');
        emit(st, 0100 + dr);
        if (i >= 10) {
          int a;
          if (ops.size() != 2 || !reg(ops[1], &a)) {
            st->error = "needs AR";
            return false;
          }
          emit(st, a);
        }
        emit(st, code);
        return true;
      }
  }
  if (ops.size() < 2) {
    st->error = "missing operand: " + s;
    return false;
  }
  // The rest of the mnemonics are read by position: two letters of stem, B or M, then an optional
  // D or I, as in LD-M-D.
  std::string stem = op.substr(0, 2);
  bool multi = op.size() >= 3 && op[2] == 'M';
  char letter = op.size() >= 4 ? op[3] : 0;
  const std::string& second = ops[1];
  int a = -1;
  emit(st, 0100 + dr);
  // AN has no single-byte opcode here, so its literal takes the full span whatever the third
  // letter is.
  int span = span_of(dr, multi || stem == "AN");
  if (stem == "PO" || stem == "PU") {
    if (second.size() < 2 || (second[0] != '+' && second[0] != '-') || !reg(second.substr(1), &a)) {
      st->error = "bad stack operand";
      return false;
    }
    emit(st, a);
    // POMD R40,+R6 is 0340 + 1 = 0341; PUBI R20,-R12 is 0350 + 4 + 2 = 0356.
    emit(st, (letter == 'I' ? 0350 : 0340) + (stem == "PU" ? 4 : 0) + (second[0] == '-' ? 2 : 0) + multi);
    return true;
  }
  int base;  // register form opcode
  bool load_store = stem == "LD" || stem == "ST";
  if (load_store) {
    base = 0240 + (stem == "ST" ? 2 : 0) + multi;
  } else {
    // The index of a stem is its opcode offset, with B and M side by side: ADM is 0300 + 2 + 1 =
    // 0303. The loop looks at even entries only, so AN at 7 is handled after it.
    static const char* const alu[8] = {"CM", "CM", "AD", "AD", "SB", "SB", "", "AN"};
    base = -1;
    for (int i = 0; i < 8; i += 2)
      if (stem == alu[i]) base = 0300 + i + multi;
    if (stem == "AN") base = 0307;
    if (base < 0) {
      st->error = "unknown mnemonic " + op;
      return false;
    }
  }
  bool literal = !second.empty() && second[0] == '=';
  bool indexed = !second.empty() && toupper((unsigned char)second[0]) == 'X' && ops.size() == 3;
  if (!literal && !indexed) {
    if (!reg(second, &a)) {
      st->error = "bad AR";
      return false;
    }
    emit(st, a);
    int code = base;
    // LDMD R40,R12 is 0241 + 04 = 0245, while ADMD R40,R12 is 0303 + 030 = 0333.
    if (load_store) code += letter == 'D' ? 04 : letter == 'I' ? 014 : 0;
    else if (letter == 'D') code += 030;
    emit(st, code);
    return true;
  }
  if (indexed) {
    if (!load_store || !reg("R" + second.substr(1), &a) || !number(st, ops[2], &v)) {
      st->error = "bad indexed operand";
      return false;
    }
    emit(st, a);
    // LDMD R40,X12,ADDR is 0241 + 024 = 0265, followed by the address low byte first.
    emit(st, base + (letter == 'I' ? 034 : 024));
    emit_word(st, v);
    return true;
  }
  std::vector<std::string> lits = ops;
  // Only the first literal carries the '=', so removing it here leaves a plain list of values from
  // index 1 on.
  lits[1] = second.substr(1);
  if (letter == 'D' || letter == 'I') {  // literal address
    if (!number(st, lits[1], &v)) return false;
    if (load_store)
      emit(st, base + (letter == 'I' ? 030 : 020));
    else
      emit(st, base + 020);
    emit_word(st, v);
    return true;
  }
  emit(st, load_store ? 0250 + multi : base + 010);
  return literal_bytes(st, lits, 1, span);
}

bool pass(asm_state_t* st, const std::string& text, uint32_t origin) {
  st->pc = origin;
  std::istringstream in(text);
  std::string raw;
  int number_of_line = 0;
  while (std::getline(in, raw)) {
    number_of_line++;
    size_t comment = raw.find("//");
    if (comment != std::string::npos) raw = raw.substr(0, comment);
    std::stringstream parts(raw);
    std::string part;
    while (std::getline(parts, part, ';')) {
      std::string s = trim(part);
      size_t colon = s.find(':');
      // A colon ends a label only when no blank, comma or '=' comes before it. For a bare "loop:"
      // the search finds none and returns npos, which is greater than any position.
      if (colon != std::string::npos && s.find_first_of(" \t,=") > colon) {
        std::string label = trim(s.substr(0, colon));
        // Labels are fixed in the first pass, before the rest of the statement moves pc.
        if (!st->final_pass) st->program->labels[label] = st->pc;
        s = s.substr(colon + 1);
      }
      if (!statement(st, s)) {
        st->error = "line " + std::to_string(number_of_line) + ": " + st->error;
        return false;
      }
    }
  }
  return true;
}

}  // namespace

bool capricorn_assemble(const std::string& text, uint32_t origin, capricorn_program_t* program, std::string* error) {
  asm_state_t st{program, origin, false, ""};
  program->bytes.clear();
  program->labels.clear();
  bool ok = pass(&st, text, origin);
  if (ok) {
    // Bytes from the first pass may hold placeholder zeros, so they go; the labels must stay for
    // the second pass.
    program->bytes.clear();
    st.final_pass = true;
    ok = pass(&st, text, origin);
  }
  if (!ok && error) *error = st.error;
  return ok;
}
