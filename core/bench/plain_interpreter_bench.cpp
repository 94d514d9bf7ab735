// A plain 1024-entry table-dispatched interpreter of 10-bit words, for
// comparison with the processor families' bursts: no predecoding beyond the
// table, no packing tricks, one handler per word through a function pointer,
// and registers of 14 decimal digits, one a byte, worked digit by digit over
// a field. Its small program mixes field arithmetic, exchanges, status
// tests, branches, calls and RAM, as the families' firmware mixes do. It is
// measured like them: bursts of 10000 words, "words" the total run, and
// scripts/host-instructions.sh counts the host instructions inside
// plain_run.
//
// Words (10 bits):
//   00 ooo fff rr   register operation o on field f with register pair r:
//                   add, subtract, exchange, copy, shift right, increment,
//                   test zero (carry when non-zero), load the digit 5
//   01 00 0 nnnn    set status bit n       01 01 0 nnnn   clear status bit n
//   01 10 0 nnnn    carry = status bit n   01 11 000000   return
//   01 11 01 nnnn   RAM n = C              01 11 10 nnnn  C = RAM n
//   01 11 11 xxxx   no operation
//   10 aaaaaaaa     call a                 11 aaaaaaaa    if no carry go to a
//   (every word clears the carry it does not set, as the families do)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int PLAIN_ROM_WORDS = 256;
constexpr int PLAIN_STACK = 4;
constexpr int PLAIN_DIGITS = 14;

typedef uint8_t plain_reg_t[PLAIN_DIGITS];  // digit 0 least significant

struct plain_cpu_t {
  plain_reg_t reg[4];  // a, b, c, d
  plain_reg_t ram[16];
  uint16_t status;
  uint8_t carry;
  uint8_t pc;
  uint8_t sp;
  uint8_t stack[PLAIN_STACK];
  uint16_t rom[PLAIN_ROM_WORDS];
};

using plain_handler_t = void (*)(plain_cpu_t& cpu, uint16_t word);

// Fields as digit ranges: p (digit 3), m, x, w, wp (digits 0-3), ms, xs, s.
constexpr uint8_t PLAIN_FIRST[8] = {3, 3, 0, 0, 0, 3, 2, 13}, PLAIN_LAST[8] = {3, 12, 2, 13, 3, 13, 2, 13};
// Register pairs (destination, source): a,b  a,c  b,c  c,d.
constexpr uint8_t PLAIN_DST[4] = {0, 0, 1, 2}, PLAIN_SRC[4] = {1, 2, 2, 3};

struct plain_operands_t {
  uint8_t* d;
  uint8_t* s;
  int first, last;
};

plain_operands_t operands(plain_cpu_t& cpu, uint16_t w) {
  int f = (w >> 2) & 7;
  return {cpu.reg[PLAIN_DST[w & 3]], cpu.reg[PLAIN_SRC[w & 3]], PLAIN_FIRST[f], PLAIN_LAST[f]};
}

// d = d + s + carry in, decimal, over the field; the carry out.
uint8_t add_digits(uint8_t* d, const uint8_t* s, int first, int last, unsigned carry) {
  for (int i = first; i <= last; i++) {
    unsigned sum = d[i] + (s ? s[i] : 0) + carry;
    carry = sum >= 10;
    d[i] = (uint8_t)(carry ? sum - 10 : sum);
  }
  return (uint8_t)carry;
}

void op_add(plain_cpu_t& cpu, uint16_t w) {
  plain_operands_t o = operands(cpu, w);
  cpu.carry = add_digits(o.d, o.s, o.first, o.last, 0);
}
void op_sub(plain_cpu_t& cpu, uint16_t w) {
  plain_operands_t o = operands(cpu, w);
  unsigned borrow = 0;
  for (int i = o.first; i <= o.last; i++) {
    int diff = (int)o.d[i] - (int)o.s[i] - (int)borrow;
    borrow = diff < 0;
    o.d[i] = (uint8_t)(borrow ? diff + 10 : diff);
  }
  cpu.carry = (uint8_t)borrow;
}
void op_exchange(plain_cpu_t& cpu, uint16_t w) {
  plain_operands_t o = operands(cpu, w);
  for (int i = o.first; i <= o.last; i++) {
    uint8_t t = o.d[i];
    o.d[i] = o.s[i];
    o.s[i] = t;
  }
  cpu.carry = 0;
}
void op_copy(plain_cpu_t& cpu, uint16_t w) {
  plain_operands_t o = operands(cpu, w);
  for (int i = o.first; i <= o.last; i++) o.d[i] = o.s[i];
  cpu.carry = 0;
}
void op_shift_right(plain_cpu_t& cpu, uint16_t w) {
  plain_operands_t o = operands(cpu, w);
  for (int i = o.first; i < o.last; i++) o.d[i] = o.d[i + 1];
  o.d[o.last] = 0;
  cpu.carry = 0;
}
void op_increment(plain_cpu_t& cpu, uint16_t w) {
  plain_operands_t o = operands(cpu, w);
  cpu.carry = add_digits(o.d, nullptr, o.first, o.last, 1);
}
void op_test_zero(plain_cpu_t& cpu, uint16_t w) {
  plain_operands_t o = operands(cpu, w);
  uint8_t any = 0;
  for (int i = o.first; i <= o.last; i++) any |= o.d[i];
  cpu.carry = any != 0;
}
void op_load_constant(plain_cpu_t& cpu, uint16_t w) {
  plain_operands_t o = operands(cpu, w);
  o.d[o.first] = 5;
  cpu.carry = 0;
}
void op_set_status(plain_cpu_t& cpu, uint16_t w) {
  cpu.status |= (uint16_t)(1u << (w & 15));
  cpu.carry = 0;
}
void op_clear_status(plain_cpu_t& cpu, uint16_t w) {
  cpu.status &= (uint16_t) ~(1u << (w & 15));
  cpu.carry = 0;
}
void op_test_status(plain_cpu_t& cpu, uint16_t w) { cpu.carry = (cpu.status >> (w & 15)) & 1; }
void op_return(plain_cpu_t& cpu, uint16_t) {
  cpu.sp = (uint8_t)((cpu.sp - 1) & (PLAIN_STACK - 1));
  cpu.pc = cpu.stack[cpu.sp];
  cpu.carry = 0;
}
void op_ram_write(plain_cpu_t& cpu, uint16_t w) {
  memcpy(cpu.ram[w & 15], cpu.reg[2], PLAIN_DIGITS);
  cpu.carry = 0;
}
void op_ram_read(plain_cpu_t& cpu, uint16_t w) {
  memcpy(cpu.reg[2], cpu.ram[w & 15], PLAIN_DIGITS);
  cpu.carry = 0;
}
void op_nop(plain_cpu_t& cpu, uint16_t) { cpu.carry = 0; }
void op_call(plain_cpu_t& cpu, uint16_t w) {
  cpu.stack[cpu.sp] = cpu.pc;
  cpu.sp = (uint8_t)((cpu.sp + 1) & (PLAIN_STACK - 1));
  cpu.pc = (uint8_t)w;
  cpu.carry = 0;
}
void op_branch(plain_cpu_t& cpu, uint16_t w) {
  if (!cpu.carry) cpu.pc = (uint8_t)w;
  cpu.carry = 0;
}

struct plain_table_t {
  plain_handler_t entry[1024];
  plain_table_t() {
    static constexpr plain_handler_t reg_ops[8] = {op_add,         op_sub,       op_exchange,  op_copy,
                                                    op_shift_right, op_increment, op_test_zero, op_load_constant};
    for (int w = 0; w < 1024; w++) {
      plain_handler_t h = op_nop;
      switch (w >> 8) {
        case 0: h = reg_ops[(w >> 5) & 7]; break;
        case 1:
          switch ((w >> 6) & 3) {
            case 0: h = op_set_status; break;
            case 1: h = op_clear_status; break;
            case 2: h = op_test_status; break;
            default: {
              int sub = (w >> 4) & 3;
              h = sub == 0 ? ((w & 15) == 0 ? op_return : op_nop) : sub == 1 ? op_ram_write : sub == 2 ? op_ram_read : op_nop;
            }
          }
          break;
        case 2: h = op_call; break;
        default: h = op_branch; break;
      }
      entry[w] = h;
    }
  }
};

const plain_table_t plain_table;

}  // namespace

// Runs n words; the function scripts/host-instructions.sh counts (outside
// the unnamed namespace so that callgrind's pattern "plain_run*" finds it).
[[gnu::noinline]] static void plain_run(plain_cpu_t& cpu, int64_t n) {
  const plain_handler_t* table = plain_table.entry;
  for (int64_t i = 0; i < n; i++) {
    uint16_t w = cpu.rom[cpu.pc];
    cpu.pc = (uint8_t)(cpu.pc + 1);
    table[w](cpu, w);
  }
}

namespace {

// Word builders for the program below.
enum { R_ADD, R_SUB, R_EXCH, R_COPY, R_SHR, R_INC, R_TEST, R_LOAD };
enum { F_P, F_M, F_X, F_W, F_WP, F_MS, F_XS, F_S };
enum { P_AB, P_AC, P_BC, P_CD };
uint16_t reg_op(int op, int field, int pair) { return (uint16_t)(op << 5 | field << 2 | pair); }
uint16_t set_status(int n) { return (uint16_t)(0x100 | n); }
uint16_t clear_status(int n) { return (uint16_t)(0x140 | n); }
uint16_t test_status(int n) { return (uint16_t)(0x180 | n); }
constexpr uint16_t RETURN = 0x1C0;
uint16_t ram_write(int n) { return (uint16_t)(0x1D0 | n); }
uint16_t ram_read(int n) { return (uint16_t)(0x1E0 | n); }
uint16_t call(int a) { return (uint16_t)(0x200 | a); }
uint16_t branch(int a) { return (uint16_t)(0x300 | a); }

// A main loop at 0 and a subroutine at 0x80: about 40 words a pass, with
// taken and untaken branches, calls, status bits and RAM.
void plain_program(plain_cpu_t& cpu) {
  std::vector<uint16_t> main = {
      reg_op(R_LOAD, F_M, P_AB),  reg_op(R_LOAD, F_X, P_BC),  reg_op(R_ADD, F_W, P_AB),
      reg_op(R_ADD, F_M, P_AC),   reg_op(R_SUB, F_X, P_BC),   reg_op(R_EXCH, F_WP, P_CD),
      set_status(3),              test_status(3),             branch(0x40),  // carry set: falls through
      reg_op(R_COPY, F_MS, P_AB), call(0x80),                 reg_op(R_INC, F_P, P_CD),
      reg_op(R_SHR, F_M, P_BC),   ram_write(5),               clear_status(3),
      test_status(3),             branch(0x14),               // taken, over the no-operations
  };
  main.resize(0x14, 0x1F0);
  std::vector<uint16_t> tail = {
      ram_read(5),  reg_op(R_TEST, F_XS, P_AB), reg_op(R_ADD, F_S, P_CD), reg_op(R_EXCH, F_M, P_AC),
      call(0x80),   reg_op(R_SUB, F_W, P_CD),   reg_op(R_TEST, F_W, P_CD), branch(0x00),
      branch(0x00),
  };
  std::vector<uint16_t> sub = {
      reg_op(R_ADD, F_WP, P_BC), reg_op(R_EXCH, F_X, P_AB), set_status(7), ram_write(2),
      reg_op(R_INC, F_X, P_AB),  ram_read(2),               RETURN,
  };
  for (int i = 0; i < PLAIN_ROM_WORDS; i++) cpu.rom[i] = 0x1F0;
  for (size_t i = 0; i < main.size(); i++) cpu.rom[i] = main[i];
  for (size_t i = 0; i < tail.size(); i++) cpu.rom[0x14 + i] = tail[i];
  for (size_t i = 0; i < sub.size(); i++) cpu.rom[0x80 + i] = sub[i];
  cpu.rom[0x40] = branch(0x00);
}

void BM_PlainInterpreter(benchmark::State& state) {
  plain_cpu_t cpu{};
  plain_program(cpu);
  const int burst = 10000;
  int64_t words = 0;
  for (auto _ : state) {
    plain_run(cpu, burst);
    words += burst;
    benchmark::DoNotOptimize(cpu.reg[0]);
  }
  state.SetItemsProcessed(words);
  state.counters["words"] = (double)words;
}
BENCHMARK(BM_PlainInterpreter);

}  // namespace
