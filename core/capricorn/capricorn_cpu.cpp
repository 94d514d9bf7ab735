// The Capricorn instruction executor: table-dispatched on the opcode byte,
// working on the CPU fields of the HP-75 machine record.
//
// Three rules of the executor:
// - The program counter: operand bytes advance PC as they are fetched, and
//   one final advance follows every instruction that does not set PC itself
//   (jumps, JSB, RTN and the interrupt entry set it). A load into R4-R5 is an
//   ordinary register write and is followed by that advance, so LDM R4,=L
//   continues at L+1.
// - ARP R* and DRP R* take the pointer from R0 when they execute.
// - Flags an instruction does not state (OVF of the right shifts, CY and OVF
//   of the decimal shifts and of NCB/NCM) keep their values.
//
// Every register index is a six-bit pointer plus at most 7 (`len_dr`), so it
// stays inside the 72-byte register file.
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "core/capricorn/hp75_machine.h"
#include "core/sim/processor_ops.h"
#include "core/sim/sim.h"

namespace {

enum exec_t : int { X_NEXT = 0, X_PC_SET = 1, X_UNDEF = 2, X_NOP1 = 3 };

typedef int (*op_fn)(hp75_machine_t* m, uint8_t op);

inline uint8_t fetch(hp75_machine_t* m, uint16_t address) {
  return m->fetch_banks[address >> 13][address & (HP75_BANK_SIZE - 1)];
}

// The operand byte after the one PC points at; PC moves onto it.
inline uint8_t next_byte(hp75_machine_t* m) {
  uint16_t pc = (uint16_t)(hp75_pc(m) + 1);
  hp75_set_pc(m, pc);
  return fetch(m, pc);
}

// The n operand bytes after the one PC points at; PC moves onto the last.
inline void next_bytes(hp75_machine_t* m, uint8_t* dst, int n) {
  uint16_t pc = hp75_pc(m);
  for (int i = 0; i < n; i++) {
    pc = (uint16_t)(pc + 1);
    dst[i] = fetch(m, pc);
  }
  hp75_set_pc(m, pc);
}

inline uint16_t next_word(hp75_machine_t* m) {
  uint8_t b[2];
  next_bytes(m, b, 2);
  return (uint16_t)(b[0] | b[1] << 8);
}

inline int dr(const hp75_machine_t* m) { return m->drp & 63; }
inline int ar(const hp75_machine_t* m) { return m->arp & 63; }
inline int len(const hp75_machine_t* m) { return (int)(m->len_dr & 7); }
// Bytes of an operation: odd opcodes are the multi-byte forms.
inline int count_of(const hp75_machine_t* m, uint8_t op) { return (op & 1) ? len(m) + 1 : 1; }
inline bool decimal(const hp75_machine_t* m) { return m->flags & CAP_DCM; }

inline uint16_t pair(const hp75_machine_t* m, int reg) { return (uint16_t)(m->r[reg] | m->r[reg + 1] << 8); }
inline void set_pair(hp75_machine_t* m, int reg, uint16_t v) {
  m->r[reg] = (uint8_t)v;
  m->r[reg + 1] = (uint8_t)(v >> 8);
}

uint16_t read_word(hp75_machine_t* m, uint16_t address) {
  uint8_t b[2] = {0, 0};
  hp75_read(m, address, b, 2);
  return (uint16_t)(b[0] | b[1] << 8);
}

void write_bytes(hp75_machine_t* m, uint16_t address, const uint8_t* bytes, int n) {
  int code = hp75_write(m, address, bytes, n);
  if (code) m->sleep_request = (uint8_t)code;
}

void push_word(hp75_machine_t* m, uint16_t value) {
  uint16_t sp = hp75_sp(m);
  uint8_t b[2] = {(uint8_t)value, (uint8_t)(value >> 8)};
  write_bytes(m, sp, b, 2);
  set_pair(m, 6, (uint16_t)(sp + 2));
}

// An operand of up to 8 bytes as one number, least significant byte first.
// Every operand starts in the register file below R100 (72 bytes with the
// spill bytes) or in an 8-byte buffer, so 8 bytes are always there to read.
static_assert(std::endian::native == std::endian::little);
static_assert(HP75_REGFILE >= 64 + 8);
inline uint64_t load8(const uint8_t* v) {
  uint64_t w;
  memcpy(&w, v, 8);
  return w;
}
inline uint64_t bytes_mask(int n) { return n >= 8 ? ~0ull : (1ull << (8 * n)) - 1; }
// Writes the low n bytes of w at v, keeping the bytes after them.
inline void store_low(uint8_t* v, uint64_t w, int n) {
  uint64_t mask = bytes_mask(n);
  uint64_t merged = (load8(v) & ~mask) | (w & mask);
  memcpy(v, &merged, 8);
}

// LSB, RDZ, Z, LDZ and MSB of a result of n bytes held in w.
inline uint8_t flags_of(uint64_t w, int n) {
  uint8_t lo = (uint8_t)w, hi = (uint8_t)(w >> (8 * (n - 1))), f = 0;
  if (lo & 1) f |= CAP_LSB;
  if (!(lo & 15)) f |= CAP_RDZ;
  if (w == 0) f |= CAP_Z;
  if (hi < 16) f |= CAP_LDZ;
  if (hi & 0x80) f |= CAP_MSB;
  return f;
}

// The same for a result of n bytes at v, least significant first.
inline uint8_t result_flags(const uint8_t* v, int n) { return flags_of(load8(v) & bytes_mask(n), n); }

// Result flags with CY and OVF cleared (loads, stores, logic, tests).
void set_logic_flags(hp75_machine_t* m, const uint8_t* v, int n) {
  m->flags = (uint8_t)((m->flags & CAP_DCM) | result_flags(v, n));
}

// Result flags with CY and OVF kept (shifts, NCB/NCM).
void set_result_keep(hp75_machine_t* m, const uint8_t* v, int n) {
  m->flags = (uint8_t)((m->flags & (CAP_DCM | CAP_CY | CAP_OVF)) | result_flags(v, n));
}

uint8_t bcd_add(uint8_t a, uint8_t b, int* carry) {
  int al = a & 15, ah = a >> 4;
  if (al > 9) al -= 8;
  if (ah >= 10) ah -= 8;
  int lo = al + (b & 15) + *carry, c1 = 0;
  if (lo >= 10) {
    lo -= 10;
    c1 = 1;
  }
  int hi = ah + (b >> 4) + c1;
  *carry = 0;
  if (hi > 9) {
    hi -= 10;
    *carry = 1;
  }
  return (uint8_t)((hi & 15) << 4 | (lo & 15));
}

uint8_t bcd_sub(uint8_t a, uint8_t b, int* borrow) {
  int lo = (a & 15) - (b & 15) - *borrow;
  if (lo < 0) lo -= 6;
  int total = lo + ((a & 0xF0) - (b & 0xF0));
  *borrow = 0;
  if (total < 0) {
    total -= 0x60;
    *borrow = 1;
  }
  return (uint8_t)total;
}

enum arith_t { ARITH_ADD, ARITH_SUB, ARITH_CMP };

// out = a + b or a - b over n bytes (out may be a or b; none for compare),
// with CY, OVF and the result flags.
template <arith_t kind>
void arith(hp75_machine_t* m, const uint8_t* a, const uint8_t* b, uint8_t* out, int n) {
  if (!decimal(m)) {
    uint64_t mask = bytes_mask(n);
    uint64_t x = load8(a) & mask, y = load8(b) & mask, r;
    bool carry;
    if (kind == ARITH_ADD) {
      r = x + y;
      carry = n >= 8 ? r < x : ((r >> (8 * n)) & 1) != 0;
      r &= mask;
    } else {
      r = (x - y) & mask;
      carry = x >= y;  // no borrow
    }
    int top = 8 * (n - 1);
    uint8_t ha = (uint8_t)(x >> top), hb = (uint8_t)(y >> top), hr = (uint8_t)(r >> top);
    uint8_t f = (uint8_t)((m->flags & CAP_DCM) | flags_of(r, n));
    if (carry) f |= CAP_CY;
    uint8_t overflow = kind == ARITH_ADD ? (ha ^ hr) & (hb ^ hr) : (ha ^ hb) & (ha ^ hr);
    if (overflow & 0x80) f |= CAP_OVF;
    m->flags = f;
    if (out) store_low(out, r, n);
    return;
  }
  uint8_t res[8] = {};
  int c = 0;
  for (int i = 0; i < n; i++) res[i] = kind == ARITH_ADD ? bcd_add(a[i], b[i], &c) : bcd_sub(a[i], b[i], &c);
  uint8_t f = (uint8_t)((m->flags & CAP_DCM) | result_flags(res, n));
  if (kind == ARITH_ADD ? c : !c) f |= CAP_CY;
  m->flags = f;
  if (out) memcpy(out, res, (size_t)n);
}

// --- pointers ---

int op_arp(hp75_machine_t* m, uint8_t op) {
  m->arp = (uint8_t)((op == 001 ? m->r[0] : op) & 63);
  return X_NEXT;
}

int op_drp(hp75_machine_t* m, uint8_t op) {
  m->drp = (uint8_t)((op == 0101 ? m->r[0] : op) & 63);
  m->len_dr = capricorn_len_for(m->drp);
  return X_NEXT;
}

// --- shifts (200-207) ---

int op_shift(hp75_machine_t* m, uint8_t op) {
  bool dec = decimal(m);
  if (op & 4) {  // LL, LR: CY (and E in decimal mode) start clear
    m->flags &= (uint8_t)~CAP_CY;
    if (dec) m->e = 0;
  }
  int d = dr(m);
  if (!(op & 2)) {  // left, from DR upward
    int n = count_of(m, op);
    uint8_t* v = &m->r[d];
    if (dec) {
      uint8_t e = m->e & 15;
      for (int i = 0; i < n; i++) {
        uint8_t ne = v[i] >> 4;
        v[i] = (uint8_t)(v[i] << 4 | e);
        e = ne;
      }
      m->e = e;
      set_result_keep(m, v, n);
      return X_NEXT;
    }
    uint8_t top = v[n - 1] & 0x80;
    int c = (m->flags & CAP_CY) ? 1 : 0;
    for (int i = 0; i < n; i++) {
      int nc = v[i] >> 7;
      v[i] = (uint8_t)(v[i] << 1 | c);
      c = nc;
    }
    set_result_keep(m, v, n);
    m->flags &= (uint8_t)~(CAP_CY | CAP_OVF);
    if (c) m->flags |= CAP_CY;
    if ((v[n - 1] & 0x80) != top) m->flags |= CAP_OVF;
    return X_NEXT;
  }
  // right: DR is the most significant byte, down to the start of its group
  int start = d;
  if (op & 1) start = d >= 32 ? d - (d & 7) : d - (d & 1);
  uint8_t* v = &m->r[start];
  int n = d - start + 1;
  if (dec) {
    uint8_t e = m->e & 15;
    for (int i = n - 1; i >= 0; i--) {
      uint8_t ne = v[i] & 15;
      v[i] = (uint8_t)(e << 4 | v[i] >> 4);
      e = ne;
    }
    m->e = e;
    set_result_keep(m, v, n);
    return X_NEXT;
  }
  int c = (m->flags & CAP_CY) ? 1 : 0;
  for (int i = n - 1; i >= 0; i--) {
    int nc = v[i] & 1;
    v[i] = (uint8_t)(v[i] >> 1 | c << 7);
    c = nc;
  }
  set_result_keep(m, v, n);
  m->flags &= (uint8_t)~CAP_CY;
  if (c) m->flags |= CAP_CY;
  return X_NEXT;
}

// --- one-operand arithmetic (210-223) ---

int op_unary(hp75_machine_t* m, uint8_t op) {
  static const uint8_t one[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  static const uint8_t zero[8] = {};
  int n = count_of(m, op);
  uint8_t* v = &m->r[dr(m)];
  switch (op & ~1) {
    case 0210: arith<ARITH_ADD>(m, v, one, v, n); break;   // ICB, ICM
    case 0212: arith<ARITH_SUB>(m, v, one, v, n); break;   // DCB, DCM
    case 0214: arith<ARITH_SUB>(m, zero, v, v, n); break;  // TCB, TCM
    case 0216:                                             // NCB, NCM
      for (int i = 0; i < n; i++) v[i] = decimal(m) ? (uint8_t)(0x99 - v[i]) : (uint8_t)~v[i];
      set_result_keep(m, v, n);
      break;
    case 0220: set_logic_flags(m, v, n); break;  // TSB, TSM
    case 0222:                                   // CLB, CLM
      memset(v, 0, (size_t)n);
      set_logic_flags(m, v, n);
      break;
  }
  return X_NEXT;
}

// OR and XOR with AR (224-227).
int op_or_xor(hp75_machine_t* m, uint8_t op) {
  int n = count_of(m, op);
  uint8_t* v = &m->r[dr(m)];
  const uint8_t* w = &m->r[ar(m)];
  for (int i = 0; i < n; i++) v[i] = (op & 2) ? (uint8_t)(v[i] ^ w[i]) : (uint8_t)(v[i] | w[i]);
  set_logic_flags(m, v, n);
  return X_NEXT;
}

// --- 230-237 ---

int op_misc(hp75_machine_t* m, uint8_t op) {
  switch (op) {
    case 0230: m->flags &= (uint8_t)~CAP_DCM; return X_NEXT;
    case 0231: m->flags |= CAP_DCM; return X_NEXT;
    case 0232: {  // SAD
      uint8_t f = m->flags;
      uint8_t ovf = (f & CAP_OVF) ? 0x80 : 0;
      uint8_t b[3] = {(uint8_t)((m->arp & 63) | ovf | ((f & CAP_CY) ? 0x40 : 0)),
                      (uint8_t)((m->drp & 63) | ovf | ((f & CAP_DCM) ? 0x40 : 0)), (uint8_t)((f & 0xC7) ^ 0x46)};
      uint16_t sp = hp75_sp(m);
      write_bytes(m, sp, b, 3);
      set_pair(m, 6, (uint16_t)(sp + 3));
      return X_NEXT;
    }
    case 0233: m->e = (uint8_t)((m->e - 1) & 15); return X_NEXT;
    case 0234: m->e = (uint8_t)((m->e + 1) & 15); return X_NEXT;
    case 0235: m->e = 0; return X_NEXT;
    case 0236: {  // RTN
      uint16_t sp = (uint16_t)(hp75_sp(m) - 2);
      set_pair(m, 6, sp);
      hp75_set_pc(m, read_word(m, sp));
      return X_PC_SET;
    }
    default: {  // PAD
      uint16_t sp = (uint16_t)(hp75_sp(m) - 3);
      set_pair(m, 6, sp);
      uint8_t b[3] = {0, 0, 0};
      hp75_read(m, sp, b, 3);
      m->arp = b[0] & 63;
      m->drp = b[1] & 63;
      uint8_t f = (uint8_t)(b[2] ^ 0x46);
      if ((b[0] | b[1]) & 0x80) f |= CAP_OVF;
      if (b[0] & 0x40) f |= CAP_CY;
      if (b[1] & 0x40) f |= CAP_DCM;
      m->flags = f;
      m->len_dr = capricorn_len_for(m->drp);
      return X_NEXT;
    }
  }
}

// --- loads and stores (240-277) ---

int op_load_store(hp75_machine_t* m, uint8_t op) {
  int mode = (op >> 2) & 7;
  if (mode == 2 && (op & 2)) return X_UNDEF;  // 252, 253
  int n = count_of(m, op);
  int d = dr(m), a = ar(m);
  bool store = op & 2;
  uint8_t* v = &m->r[d];
  if (mode == 0) {  // register to register
    if (store)
      memmove(&m->r[a], v, (size_t)n);
    else
      memmove(v, &m->r[a], (size_t)n);
    set_logic_flags(m, v, n);
    return X_NEXT;
  }
  if (mode == 2) {  // literal data, fetched whole before DR (maybe PC) changes
    uint8_t literal[8];
    next_bytes(m, literal, n);
    memcpy(v, literal, (size_t)n);
    set_logic_flags(m, v, n);
    return X_NEXT;
  }
  uint16_t address = 0;
  switch (mode) {
    case 1: address = pair(m, a); break;
    case 3: address = read_word(m, pair(m, a)); break;
    case 4: address = next_word(m); break;
    case 5:
      address = (uint16_t)(next_word(m) + pair(m, a));
      set_pair(m, 2, address);
      break;
    case 6: address = read_word(m, next_word(m)); break;
    default: {
      uint16_t ix = (uint16_t)(next_word(m) + pair(m, a));
      set_pair(m, 2, ix);
      address = read_word(m, ix);
      break;
    }
  }
  if (store)
    write_bytes(m, address, v, n);
  else
    hp75_read(m, address, v, n);
  set_logic_flags(m, v, n);
  return X_NEXT;
}

// --- compare, add, subtract, AND (300-337) and the calls and no-ops ---

int op_jsb(hp75_machine_t* m, uint8_t op) {
  uint16_t target = next_word(m);
  if (op == 0306) target = (uint16_t)(target + pair(m, ar(m)));
  push_word(m, (uint16_t)(hp75_pc(m) + 1));
  hp75_set_pc(m, target);
  return X_PC_SET;
}

int op_alu(hp75_machine_t* m, uint8_t op) {
  int kind = op & 7;
  int n = kind == 7 ? len(m) + 1 : count_of(m, op);
  int mode = (op >> 3) & 3;
  uint8_t src[8] = {};
  const uint8_t* b = src;
  switch (mode) {
    case 0: b = &m->r[ar(m)]; break;
    case 1: next_bytes(m, src, n); break;
    case 2: hp75_read(m, next_word(m), src, n); break;
    default: hp75_read(m, pair(m, ar(m)), src, n); break;
  }
  uint8_t* v = &m->r[dr(m)];
  switch (kind) {
    case 0:
    case 1: arith<ARITH_CMP>(m, v, b, nullptr, n); break;
    case 2:
    case 3: arith<ARITH_ADD>(m, v, b, v, n); break;
    case 4:
    case 5: arith<ARITH_SUB>(m, v, b, v, n); break;
    default:
      for (int i = 0; i < n; i++) v[i] &= b[i];
      set_logic_flags(m, v, n);
      break;
  }
  return X_NEXT;
}

int op_nop3(hp75_machine_t* m, uint8_t) {
  next_word(m);
  return X_NEXT;
}

int op_nop1(hp75_machine_t*, uint8_t) { return X_NOP1; }

// --- pops and pushes (340-357) ---

int op_stack(hp75_machine_t* m, uint8_t op) {
  int n = count_of(m, op);
  bool minus = op & 2, push = op & 4, indirect = op >= 0350;
  int a = ar(m);
  uint16_t step = (uint16_t)(indirect ? 2 : n);
  uint16_t p = pair(m, a);
  if (minus) {
    p = (uint16_t)(p - step);
    set_pair(m, a, p);
  }
  uint16_t address = indirect ? read_word(m, p) : p;
  uint8_t* v = &m->r[dr(m)];
  if (push)
    write_bytes(m, address, v, n);
  else
    hp75_read(m, address, v, n);
  if (!minus) set_pair(m, a, (uint16_t)(p + step));
  set_logic_flags(m, v, n);
  return X_NEXT;
}

// --- jumps (360-377) ---

bool condition(const hp75_machine_t* m, int c) {
  uint8_t f = m->flags;
  bool neg = ((f & CAP_MSB) != 0) != ((f & CAP_OVF) != 0);
  switch (c) {
    case 0: return true;
    case 1: return !(f & CAP_OVF);
    case 2: return f & CAP_LSB;
    case 3: return !(f & CAP_LSB);
    case 4: return neg;
    case 5: return !neg;
    case 6: return !(f & CAP_Z);
    case 7: return f & CAP_Z;
    case 8: return (m->e & 15) != 0;
    case 9: return (m->e & 15) == 0;
    case 10: return !(f & CAP_CY);
    case 11: return f & CAP_CY;
    case 12: return f & CAP_LDZ;
    case 13: return !(f & CAP_LDZ);
    case 14: return f & CAP_RDZ;
    default: return !(f & CAP_RDZ);
  }
}

int op_jump(hp75_machine_t* m, uint8_t op) {
  int8_t offset = (int8_t)next_byte(m);
  uint16_t following = (uint16_t)(hp75_pc(m) + 1);
  hp75_set_pc(m, condition(m, op & 15) ? (uint16_t)(following + offset) : following);
  return X_PC_SET;
}

constexpr op_fn handler_of(int op) {
  if (op < 0100) return op_arp;
  if (op < 0200) return op_drp;
  if (op < 0210) return op_shift;
  if (op < 0224) return op_unary;
  if (op < 0230) return op_or_xor;
  if (op < 0240) return op_misc;
  if (op < 0300) return op_load_store;
  if (op < 0340) {
    if (op == 0306 || op == 0316) return op_jsb;
    if (op == 0326) return op_nop3;
    if (op == 0336) return op_nop1;
    return op_alu;
  }
  if (op < 0360) return op_stack;
  return op_jump;
}

constexpr std::array<op_fn, 256> make_table() {
  std::array<op_fn, 256> t{};
  for (int op = 0; op < 256; op++) t[(size_t)op] = handler_of(op);
  return t;
}

constexpr std::array<op_fn, 256> op_table = make_table();

}  // namespace

namespace {

// False when pc is marked; otherwise the machine's stretch (stop_lo,
// stop_span, stop_end) holds pc: looked up within its 256-byte block, or
// swapped with the one before it, so that a call into another block and the
// return look up only once.
[[gnu::noinline]] bool enter_stretch(hp75_machine_t* m, const uint8_t* stop_map, uint16_t pc) {
  if ((stop_map[pc >> 3] >> (pc & 7)) & 1) return false;
  if ((uint32_t)(pc - m->stop_lo_before) < m->stop_span_before) {
    std::swap(m->stop_lo, m->stop_lo_before);
    std::swap(m->stop_span, m->stop_span_before);
  } else {
    uint32_t from = pc & ~0xFFu, to = from + 0x100;
    stop_map_bounds(stop_map, pc, &from, &to);
    m->stop_lo_before = m->stop_lo;
    m->stop_span_before = m->stop_span;
    m->stop_lo = from;
    m->stop_span = to - from;
  }
  m->stop_end = (uint16_t)(m->stop_lo + m->stop_span);
  return true;
}

// The same at PC: the caller need not keep PC for it.
[[gnu::noinline]] bool enter_stretch_at_pc(hp75_machine_t* m, const uint8_t* stop_map) {
  return enter_stretch(m, stop_map, hp75_pc(m));
}

inline bool outside_stretch(const hp75_machine_t* m, uint16_t pc) {
  return (uint32_t)(pc - m->stop_lo) >= m->stop_span;
}

// Up to n instructions (the count run is in *ran); with MARKED, none at an
// address marked in the stop map. The stretch holds PC before every
// instruction: a prefix (one byte) can only reach its end; after any other
// instruction PC may be anywhere (a jump, a write into R4-R5). With TRACED,
// each instruction counts its slot-4 call into the simulator's cycle count
// and then calls the trace hook (while one is set), as the call would.
template <bool MARKED, bool TRACED>
inline int execute_run(hp75_machine_t* m, int n, const uint8_t* stop_map, sim_t* sim, int* ran) {
  int left = n;
  int code = CAP_CONTINUE;
  if (MARKED && n > 0 && outside_stretch(m, hp75_pc(m)) && !enter_stretch(m, stop_map, hp75_pc(m))) {
    *ran = 0;
    return code;
  }
  while (left > 0) {
    if (TRACED) {
      sim->cycle_count++;
      if (sim->trace_hook) sim->trace_hook(sim, sim->trace_hook_data);
    }
    uint16_t pc = hp75_pc(m);
    uint8_t op = fetch(m, pc);
    m->inst_pc = pc;
    m->sleep_request = 0;
    m->instructions++;
    left--;
    if (op < 0200) {  // ARP and DRP, the prefixes of most instructions: they never stop
      if (op < 0100)
        op_arp(m, op);
      else
        op_drp(m, op);
      pc = (uint16_t)(pc + 1);
      hp75_set_pc(m, pc);
      if (m->hpil_in_flight) break;
      if (MARKED && pc == m->stop_end && !enter_stretch(m, stop_map, pc)) [[unlikely]]
        break;
      continue;
    }
    int x = op_table[op](m, op);
    if (x == X_NEXT) [[likely]] {
      hp75_set_pc(m, (uint16_t)(hp75_pc(m) + 1));
    } else if (x == X_UNDEF) {
      hp75_set_pc(m, m->inst_pc);
      code = CAP_UNDEFINED;
      break;
    } else if (x == X_NOP1) {
      code = CAP_NOP1;
      break;
    }
    if (m->sleep_request) {
      code = m->sleep_request;
      break;
    }
    if (m->hpil_in_flight) break;
    if (MARKED && outside_stretch(m, hp75_pc(m)) && !enter_stretch_at_pc(m, stop_map)) [[unlikely]]
      break;
  }
  *ran = n - left;
  return code;
}

}  // namespace

namespace {

// The stretches kept from the last marked run hold for this map only.
void keep_stretches_for(hp75_machine_t* m, const uint8_t* stop_map, uint32_t map_version) {
  if (m->stop_map_seen == stop_map && m->stop_map_version == map_version) return;
  m->stop_map_seen = stop_map;
  m->stop_map_version = map_version;
  m->stop_lo = m->stop_lo_before = 1;
  m->stop_span = m->stop_span_before = 0;
  m->stop_end = 1;
}

}  // namespace

int capricorn_execute(hp75_machine_t* m, int n) {
  int ran;
  return execute_run<false, false>(m, n, nullptr, nullptr, &ran);
}

int capricorn_execute_marked(hp75_machine_t* m, int n, const uint8_t* stop_map, uint32_t map_version, int* ran) {
  if (!stop_map) return execute_run<false, false>(m, n, nullptr, nullptr, ran);
  keep_stretches_for(m, stop_map, map_version);
  return execute_run<true, false>(m, n, stop_map, nullptr, ran);
}

int capricorn_execute_traced(hp75_machine_t* m, sim_t* sim, int n, const uint8_t* stop_map, uint32_t map_version,
                             int* ran) {
  if (!stop_map) return execute_run<false, true>(m, n, nullptr, sim, ran);
  keep_stretches_for(m, stop_map, map_version);
  return execute_run<true, true>(m, n, stop_map, sim, ran);
}

void capricorn_interrupt(hp75_machine_t* m, uint16_t vector) {
  push_word(m, hp75_pc(m));
  hp75_set_pc(m, read_word(m, vector));
}

void capricorn_cpu_reset(hp75_machine_t* m) {
  memset(m->r, 0, sizeof m->r);
  m->arp = m->drp = m->e = 0;
  m->flags = 0;
  m->len_dr = 1;
  m->rom_slot = 0;
  hp75_io(m, 0x82) = 0;
  m->interrupts = 0;
  hp75_set_pc(m, read_word(m, 0));
}
