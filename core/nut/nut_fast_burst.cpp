// The fast Nut burst: words fetched from the window of the page that runs
// and dispatched once each by their kind (nut_op_kind_t), with A, B, C, M
// and N packed one digit per nibble in locals, the status bits in one word
// and the pointers, carries and program counter in locals, exactly as the
// burst through the step code runs them. Words it does not run itself go to
// their operation with the state written back around the call; a step that
// is not a plain word (a pause, a tone to expire, a ROM fetch's operand,
// peripheral words, the word at a call to a 0 word) goes through the burst
// through the step code, one step at a time.
#include <cstring>

#include "core/bit_bytes.h"
#include "core/chips/chip.h"
#include "core/digit_packed.h"
#include "core/nut/coconut_lcd.h"
#include "core/nut/nut_burst_window.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/nut_ops.h"
#include "core/nut/phineas_clock.h"
#include "core/sim/sim.h"

namespace {

// A field's mask with what its additions and subtractions take of it: the
// unit of its lowest digit, a 6 in each of its digits and the bit above
// each of its digits (the carry or borrow out of that digit).
struct field_t {
  digit_word_t mask, unit, six, tens;
};
constexpr field_t field_of(digit_word_t m) {
  return field_t{m, m & (~m + 1), m & (DIGIT_WORD_ONES * 6), (m & DIGIT_WORD_ONES) << 4};
}

// The fields by field code (bits 4..2 of a class-2 word) and the selected
// pointer; code 4 (p..q) has its own table by p and q.
struct field_rows_t {
  field_t f[8][16];
};
constexpr field_rows_t field_rows_table() {
  constexpr digit_field_masks_t masks = digit_field_masks(
      {{DIGIT_FIELD_P, DIGIT_FIELD_P}, {0, 2}, {0, DIGIT_FIELD_P}, {0, 13}, {0, 0}, {2, 2}, {3, 12}, {13, 13}});
  field_rows_t t{};
  for (int fc = 0; fc < 8; fc++)
    for (int pt = 0; pt < 16; pt++) t.f[fc][pt] = field_of(masks.m[fc][pt]);
  return t;
}
constexpr field_rows_t field_rows = field_rows_table();

struct pq_fields_t {
  field_t f[16][16];
};
constexpr pq_fields_t pq_fields_table() {
  pq_fields_t t{};
  for (int p = 0; p < NUT_WSIZE; p++)
    for (int q = 0; q < NUT_WSIZE; q++) t.f[p][q] = field_of(digit_word_field(p, q < p ? NUT_WSIZE - 1 : q));
  return t;
}
constexpr pq_fields_t pq_fields = pq_fields_table();

// The registers of a burst that live in locals, in memory around a call.
struct nut_regs_t {
  digit_word_t a, b, c, m, n;
  uint32_t s;
  unsigned p, q, carry, prev_carry;
};

// A register's 14 digit bytes packed; false when a byte is above 15 (the
// packed form cannot hold it).
inline bool pack_checked(const uint8_t* reg, digit_word_t* v) {
  uint64_t lo, hi = 0;
  memcpy(&lo, reg, 8);
  memcpy(&hi, reg + 8, NUT_WSIZE - 8);
  if ((lo | hi) & 0xF0F0F0F0F0F0F0F0ull) return false;
  *v = digit_word_pack(reg);
  return true;
}

// False when the state holds what the locals cannot: a digit above 15, a
// status bit other than 0 or 1, a pointer past the register, a carry
// other than 0 or 1.
bool regs_load(nut_regs_t* r, const nut_cpu_t* cpu) {
  if (!pack_checked(cpu->a, &r->a) || !pack_checked(cpu->b, &r->b) || !pack_checked(cpu->c, &r->c) ||
      !pack_checked(cpu->m, &r->m) || !pack_checked(cpu->n, &r->n))
    return false;
  uint64_t lo, hi = 0;
  memcpy(&lo, cpu->s, 8);
  memcpy(&hi, cpu->s + 8, NUT_WSIZE - 8);
  if ((lo | hi) & 0xFEFEFEFEFEFEFEFEull) return false;
  r->s = bytes_to_bits(lo) | bytes_to_bits(hi) << 8;
  if (cpu->p >= NUT_WSIZE || cpu->q >= NUT_WSIZE || cpu->carry > 1 || cpu->prev_carry > 1) return false;
  r->p = cpu->p;
  r->q = cpu->q;
  r->carry = cpu->carry;
  r->prev_carry = cpu->prev_carry;
  return true;
}

// The registers written back; those still as `loaded` took from the
// processor (which nothing else writes meanwhile) are left as they are.
void regs_store(const nut_regs_t* r, const nut_regs_t* loaded, nut_cpu_t* cpu) {
  if (r->a != loaded->a) digit_word_unpack(cpu->a, r->a);
  if (r->b != loaded->b) digit_word_unpack(cpu->b, r->b);
  if (r->c != loaded->c) digit_word_unpack(cpu->c, r->c);
  if (r->m != loaded->m) digit_word_unpack(cpu->m, r->m);
  if (r->n != loaded->n) digit_word_unpack(cpu->n, r->n);
  if (r->s != loaded->s) {
    const uint64_t lo = bit_bytes.of[r->s & 0xFF], hi = bit_bytes.of[(r->s >> 8) & 0x3F];
    memcpy(cpu->s, &lo, 8);
    memcpy(cpu->s + 8, &hi, NUT_WSIZE - 8);
  }
  cpu->p = (uint8_t)r->p;
  cpu->q = (uint8_t)r->q;
  cpu->carry = (uint8_t)r->carry;
  cpu->prev_carry = (uint8_t)r->prev_carry;
}

// A digit above 9 in x's field, where decimal arithmetic follows the Nut's
// own digit rules.
[[gnu::always_inline]] inline bool above_nine(digit_word_t x, const field_t& f) {
  return (((x + f.six) ^ x ^ f.six) & f.tens) != 0;
}

// dst's field = x + y + k (x and y already masked); k takes the carry out.
// False, with nothing changed, when decimal and an operand digit is above 9.
[[gnu::always_inline]] inline bool add(digit_word_t& dst, digit_word_t x, digit_word_t y, const field_t& f,
                                       unsigned& k, bool dec) {
  const digit_word_t above = f.mask + f.unit;
  if (!dec) {
    const digit_word_t sum = x + y + (k ? f.unit : 0);
    k = (sum & above) != 0;
    dst = (dst & ~f.mask) | (sum & f.mask);
    return true;
  }
  if (above_nine(x, f) || above_nine(y, f)) return false;
  const digit_word_t t1 = x + f.six;
  const digit_word_t t2 = t1 + y + (k ? f.unit : 0);
  // A digit that did not carry gives its 6 back.
  const digit_word_t kept = ~(t2 ^ t1 ^ y) & f.tens;
  k = (t2 & above) != 0;
  dst = (dst & ~f.mask) | ((t2 - ((kept >> 2) | (kept >> 3))) & f.mask);
  return true;
}

// dst's field = x - y - k (x and y already masked); k takes the borrow out.
[[gnu::always_inline]] inline bool sub(digit_word_t& dst, digit_word_t x, digit_word_t y, const field_t& f,
                                       unsigned& k, bool dec) {
  if (dec && (above_nine(x, f) || above_nine(y, f))) return false;
  const digit_word_t d = x - y - (k ? f.unit : 0);
  k = ((x ^ y ^ d) & (f.mask + f.unit)) != 0;
  if (dec) {
    // A digit that borrowed holds its digit + 16: it gives 6 back.
    const digit_word_t lent = (x ^ y ^ d) & f.tens;
    dst = (dst & ~f.mask) | ((d - ((lent >> 2) | (lent >> 3))) & f.mask);
  } else {
    dst = (dst & ~f.mask) | (d & f.mask);
  }
  return true;
}

// Class-2 operation Op on the field f; false when the word needs its
// operation (a decimal operand digit above 9, where the Nut's own digit
// rules apply). The carry out goes into bit 0 of cy.
template <unsigned Op>
[[gnu::always_inline]] inline bool run_arith(digit_word_t& a, digit_word_t& b, digit_word_t& c, unsigned& cy,
                                             const field_t& f, bool dec) {
  const digit_word_t m = f.mask;
  unsigned k = 0;
  bool ok = true;
  digit_word_t none = 0;
  switch (Op) {
    case 0: a &= ~m; break;                                        // a=0
    case 1: b &= ~m; break;                                        // b=0
    case 2: c &= ~m; break;                                        // c=0
    case 3: digit_word_exchange(&a, &b, m); break;                 // ab ex
    case 4: b = digit_word_copy(b, a, m); break;                   // b=a
    case 5: digit_word_exchange(&a, &c, m); break;                 // ac ex
    case 6: c = digit_word_copy(c, b, m); break;                   // c=b
    case 7: digit_word_exchange(&b, &c, m); break;                 // bc ex
    case 8: a = digit_word_copy(a, c, m); break;                   // a=c
    case 9: ok = add(a, a & m, b & m, f, k, dec); break;           // a=a+b
    case 10: ok = add(a, a & m, c & m, f, k, dec); break;          // a=a+c
    case 11: k = 1; ok = add(a, a & m, 0, f, k, dec); break;       // a=a+1
    case 12: ok = sub(a, a & m, b & m, f, k, dec); break;          // a=a-b
    case 13: k = 1; ok = sub(a, a & m, 0, f, k, dec); break;       // a=a-1
    case 14: ok = sub(a, a & m, c & m, f, k, dec); break;          // a=a-c
    case 15: ok = add(c, c & m, c & m, f, k, dec); break;          // c=c+c
    case 16: ok = add(c, a & m, c & m, f, k, dec); break;          // c=a+c
    case 17: k = 1; ok = add(c, c & m, 0, f, k, dec); break;       // c=c+1
    case 18: ok = sub(c, a & m, c & m, f, k, dec); break;          // c=a-c
    case 19: k = 1; ok = sub(c, c & m, 0, f, k, dec); break;       // c=c-1
    case 20: ok = sub(c, 0, c & m, f, k, dec); break;              // c=-c
    case 21: k = 1; ok = sub(c, 0, c & m, f, k, dec); break;       // c=-c-1
    case 22: k = (b & m) != 0; break;                              // ? b<>0
    case 23: k = (c & m) != 0; break;                              // ? c<>0
    case 24: ok = sub(none, a & m, c & m, f, k, dec); break;       // ? a<c
    case 25: ok = sub(none, a & m, b & m, f, k, dec); break;       // ? a<b
    case 26: k = (a & m) != 0; break;                              // ? a<>0
    case 27: k = ((a ^ c) & m) != 0; break;                        // ? a<>c
    case 28: a = digit_word_shift_right(a, m); break;              // a sr
    case 29: b = digit_word_shift_right(b, m); break;              // b sr
    case 30: c = digit_word_shift_right(c, m); break;              // c sr
    default: a = digit_word_shift_left(a, m); break;               // a sl
  }
  if (ok) cy |= k;
  return ok;
}

inline digit_word_t digit_mask(unsigned i) { return (digit_word_t)15 << (4 * i); }

// The taken second word of a long jump or call, with pc past it: the target
// (a call pushes pc first). False when a call reaches a 0 word, whose return
// then comes at once through the step code.
inline bool long_transfer(nut_cpu_t* cpu, int word, uint16_t pc, uint16_t* target) {
  *target = (uint16_t)(((word >> 2) & 0xff) << 8 | ((cpu->first_word >> 2) & 0xff));
  if (word & 2) return true;
  nut_stack_push(cpu, pc);
  if (nut_fetch(cpu, *target) != 0) return true;
  cpu->xq_nop_return = 1;
  return false;
}

// The next step's kind for the fast burst: a plain word, the second word of
// a long transfer, a load-immediate operand, or a step for the step code.
inline uint8_t fast_mode(const nut_cpu_t* cpu) {
  const uint8_t mode = nut_burst_mode(cpu);
  return mode == NUT_INST_NORMAL || mode == NUT_INST_LONG_SECOND || mode == NUT_INST_LDI ? mode
                                                                                          : (uint8_t)NUT_BURST_SLOW;
}

// What the burst leaves to the step code: a keyboard debounce on a Nut
// other than the HP-41 counts every step.
inline bool needs_step_code(const nut_cpu_t* cpu) { return !cpu->is_hp41 && cpu->kb_state == NUT_KB_DEBOUNCE; }

// Every word ends with its own copy of the dispatch; GCC would otherwise
// merge them into one shared jump, a jump more per word.
#if defined(__clang__)
#define NUT_OWN_DISPATCH
#else
#define NUT_OWN_DISPATCH [[gnu::optimize("no-crossjumping")]]
#endif

// Coconut: the Coconut LCD is the only chip that takes step events (its
// countdown kept here), else none does. Clock: a clock counts the steps.
template <bool Coconut, bool Clock>
NUT_OWN_DISPATCH int64_t fast_burst(sim_t* sim, nut_cpu_t* cpu, int64_t n, const uint8_t* stop_map, chip_t* lcd) {
  // The registers as the locals hold them around calls, and as they were
  // last taken from the processor.
  nut_regs_t r, loaded;
  if (!regs_load(&r, cpu)) return -1;
  loaded = r;
  coconut_lcd_t* const lcd_state = Coconut ? (coconut_lcd_t*)lcd->data : nullptr;
  int32_t* const lcd_count = Coconut ? &lcd_state->count : nullptr;
  // The LCD's peripheral address, where its character writes go straight to it.
  const unsigned lcd_pf =
      Coconut && coconut_lcd_at(cpu, lcd_state->pf_addr) ? (unsigned)lcd_state->pf_addr : (unsigned)NUT_PF_MAX;
  phineas_t* const clock = Clock ? cpu->counting_clock : nullptr;
  const uint64_t cycle0 = sim->cycle_count;
  digit_word_t a = r.a, b = r.b, c = r.c;
  uint32_t s = r.s;
  unsigned p = r.p, q = r.q;
  // The carry of the word in bit 0, the previous word's in bit 1.
  unsigned cy = r.prev_carry << 1 | r.carry;
  uint16_t pc = cpu->pc, ia = cpu->inst_addr;
  // Decimal mode and the selected pointer, kept beside the processor's.
  bool dec = cpu->decimal != 0, qs = cpu->q_sel != 0;
  // The field of each field code at the pointers as they stand.
  const field_t* fld[8];
  for (int fc = 0; fc < 8; fc++) fld[fc] = &field_rows.f[fc][0];
  nut_window_t w{0, 0, nullptr};
  nut_stop_pages_t stops;
  // The steps are counted in stretches: `run` steps of a stretch are left,
  // after which `end_left` steps of the burst remain and the LCD's countdown
  // stands at `count_end`. A stretch ends where the burst does or where the
  // LCD's refresh is due (at a step that finds its countdown at 0), so that
  // one test per word serves both. `run` counts from the word at `wsync`: the
  // words run one after the other since then are taken off it only where
  // it is read (NUT_SYNC).
  int64_t run = 0, end_left = 0, count_end = 0;
  uint8_t mode = fast_mode(cpu);
  int word = 0;
  uint16_t off = 0;
  // The word that runs, in the window; the word from which `run` counts;
  // and where the words that follow it in the window stop (the window's end
  // or the stretch's, whichever comes first), so that a word after the one
  // before needs one test. While words follow one another, the program
  // counter and the word's address are not kept: NUT_HERE finds them.
  const rom_word_t* wp = nullptr;
  const rom_word_t* wsync = nullptr;
  const rom_word_t* lim = nullptr;

  static const void* const kinds[] = {
      &&k0,  &&k1,  &&k2,  &&k3,  &&k4,  &&k5,  &&k6,  &&k7,  &&k8,  &&k9,  &&k10, &&k11, &&k12, &&k13, &&k14,
      &&k15, &&k16, &&k17, &&k18, &&k19, &&k20, &&k21, &&k22, &&k23, &&k24, &&k25, &&k26, &&k27, &&k28, &&k29,
      &&k30, &&k31, &&short_jump, &&long_first, &&nop, &&clear_s, &&set_s, &&test_s, &&load_constant,
      &&test_pointer, &&set_pointer, &&dec_pointer, &&inc_pointer, &&select_p, &&select_q, &&p_eq_q, &&m_eq_c,
      &&c_eq_m, &&c_ex_m, &&n_eq_c, &&c_eq_n, &&c_ex_n, &&clear_abc, &&c_or_a, &&c_and_a, &&set_hex, &&set_dec,
      &&return_, &&return_carry, &&return_no_carry, &&load_immediate, &&select_ram, &&reg_write, &&reg_read,
      &&registers, &&handler};
  static_assert(sizeof kinds / sizeof kinds[0] == NUT_KIND_COUNT, "one entry per kind");
  // The kind's label of every opcode, made again when the kinds change.
  struct labels_t {
    uint32_t generation = 0;
    const void* at[NUT_OPCODES];
  };
  static thread_local labels_t labels;
  if (labels.generation != cpu->op_kind_generation) {
    for (int op = 0; op < NUT_OPCODES; op++) labels.at[op] = kinds[cpu->op_kind[op]];
    labels.generation = cpu->op_kind_generation;
  }
  const void* const* const label = labels.at;

// The steps still to run.
#define NUT_LEFT (end_left + run)
// A stretch from the steps still to run and the LCD's countdown.
#define NUT_STRETCH(steps, countdown)                                   \
  do {                                                                  \
    const int64_t l_ = (steps), c_ = Coconut ? (int64_t)(countdown) : l_; \
    run = c_ < 0 ? 0 : l_ < c_ ? l_ : c_;                               \
    end_left = l_ - run;                                                \
    count_end = c_ - run;                                               \
  } while (0)
#define NUT_SELECTED (qs ? q : p)
// The words run one after the other taken off the stretch.
#define NUT_SYNC                    \
  run -= (int64_t)(wp - wsync);     \
  wsync = wp
// The program counter and the address of the word that runs, from its place.
#define NUT_HERE pc = ia = (uint16_t)(w.lo + (uint16_t)(wp - w.at))
// The word at window offset o runs next: the stretch counts from it.
#define NUT_TAKE(o)                                                     \
  wp = wsync = w.at + (o);                                              \
  lim = w.at + ((int64_t)(o) + 1 + run < (int64_t)w.len ? (int64_t)(o) + 1 + run : (int64_t)w.len)
// The fields that depend on the pointers, found again when they change.
#define NUT_FIELDS                           \
  fld[0] = &field_rows.f[0][NUT_SELECTED];   \
  fld[2] = &field_rows.f[2][NUT_SELECTED];   \
  fld[4] = &pq_fields.f[p][q]
// The state the step code and the operations see, written back; its cycle
// count leaves out done_less steps (the one whose operation runs).
#define NUT_STORE_LESS(done_less)       \
  r.a = a;                              \
  r.b = b;                              \
  r.c = c;                              \
  r.s = s;                              \
  r.p = p;                              \
  r.q = q;                              \
  r.carry = cy & 1;                     \
  r.prev_carry = (cy >> 1) & 1;         \
  regs_store(&r, &loaded, cpu);         \
  loaded = r;                           \
  cpu->pc = pc;                         \
  cpu->inst_addr = ia;                  \
  sim->cycle_count = cycle0 + (uint64_t)(n - NUT_LEFT - done_less); \
  if (Coconut) *lcd_count = (int32_t)(count_end + run)
// The state taken again after the step code or an operation ran; the rest
// of the burst goes to the step code when the locals cannot hold it.
#define NUT_RELOAD                              \
  if (!regs_load(&r, cpu)) goto to_step_code;   \
  loaded = r;                                   \
  a = r.a;                                      \
  b = r.b;                                      \
  c = r.c;                                      \
  s = r.s;                                      \
  p = r.p;                                      \
  q = r.q;                                      \
  cy = r.prev_carry << 1 | r.carry;             \
  pc = cpu->pc;                                 \
  ia = cpu->inst_addr;                          \
  dec = cpu->decimal != 0;                      \
  qs = cpu->q_sel != 0;                         \
  NUT_FIELDS;                                   \
  NUT_STRETCH(NUT_LEFT, Coconut ? *lcd_count : 0)
#define NUT_STORE NUT_STORE_LESS(0)
// The LCD's refresh at the step about to run, whose countdown is at 0; the
// new countdown starts after the step (a stretch of at least that step).
#define NUT_REFRESH                                                                \
  do {                                                                             \
    *lcd_count = (int32_t)count_end;                                               \
    sim->cycle_count = cycle0 + (uint64_t)(n - end_left);                          \
    coconut_lcd_refresh(sim, lcd);                                                 \
    NUT_STRETCH(end_left, *lcd_count < 0 ? 1 : (int64_t)*lcd_count + 1);           \
  } while (0)
// The word's operation, with the state written back (the step not counted
// as run yet, with a clear carry) and taken again.
#define NUT_CALL_OP                    \
  NUT_SYNC;                            \
  cy &= 2;                             \
  NUT_STORE_LESS(1);                   \
  cpu->pc = (uint16_t)(pc + 1);        \
  cpu->op_table[word](sim, cpu, word); \
  NUT_RELOAD
// The next step, at pc: a plain word of the window goes straight to its kind.
#define NUT_NEXT                                                                  \
  NUT_SYNC;                                                                       \
  if (run == 0) [[unlikely]] goto due;                                            \
  off = (uint16_t)(pc - w.lo);                                                    \
  if (off >= w.len) [[unlikely]] goto step;                                       \
  run--;                                                                          \
  if (Clock) phineas_count_step(clock);                                           \
  cy = (cy << 1) & 2;                                                             \
  NUT_TAKE(off);                                                                  \
  word = *wp;                                                                     \
  goto* label[word]
// On to the word after this one.
#define NUT_ON                                 \
  wp++;                                        \
  if (wp == lim) [[unlikely]] goto edge;       \
  if (Clock) phineas_count_step(clock);        \
  cy = (cy << 1) & 2;                          \
  word = *wp;                                  \
  goto* label[word]
#define NUT_ARITH(op)                                                                               \
  k##op : {                                                                                         \
    const field_t& f = *fld[((unsigned)word >> 2) & 7];                                             \
    if (!run_arith<op>(a, b, c, cy, f, dec)) [[unlikely]] goto registers;                           \
    NUT_ON;                                                                                        \
  }

  NUT_FIELDS;
  NUT_STRETCH(n, Coconut ? *lcd_count : 0);
  goto step;
  // clang-format off
  NUT_ARITH(0) NUT_ARITH(1) NUT_ARITH(2) NUT_ARITH(3) NUT_ARITH(4) NUT_ARITH(5) NUT_ARITH(6) NUT_ARITH(7)
  NUT_ARITH(8) NUT_ARITH(9) NUT_ARITH(10) NUT_ARITH(11) NUT_ARITH(12) NUT_ARITH(13) NUT_ARITH(14) NUT_ARITH(15)
  NUT_ARITH(16) NUT_ARITH(17) NUT_ARITH(18) NUT_ARITH(19) NUT_ARITH(20) NUT_ARITH(21) NUT_ARITH(22) NUT_ARITH(23)
  NUT_ARITH(24) NUT_ARITH(25) NUT_ARITH(26) NUT_ARITH(27) NUT_ARITH(28) NUT_ARITH(29) NUT_ARITH(30) NUT_ARITH(31)
  // clang-format on
short_jump : {
  // Not taken, on to the next word; taken, to a word of the window straight
  // from this one's place.
  if (((unsigned)word >> 2 & 1) != (cy >> 1)) {
    NUT_ON;
  }
  const int to = (int)(wp - w.at) + nut_short_offset(word);
  NUT_SYNC;
  if (run != 0 && (unsigned)to < w.len) [[likely]] {
    run--;
    if (Clock) phineas_count_step(clock);
    cy = (cy << 1) & 2;
    NUT_TAKE(to);
    word = *wp;
    goto* label[word];
  }
  NUT_HERE;
  pc = (uint16_t)(pc + nut_short_offset(word));
  NUT_NEXT;
}
long_first:
  cpu->first_word = (uint16_t)word;
  if (wp + 1 != lim) [[likely]] {
    // The second word follows in the window and the stretch: run here, with
    // the carry the first word found.
    wp++;
    if (Clock) phineas_count_step(clock);
    cy &= 2;
    word = *wp;
    if ((unsigned)(word & 1) != (cy >> 1)) {
      NUT_ON;
    }
    NUT_HERE;
    uint16_t target;
    const bool plain = long_transfer(cpu, word, (uint16_t)(pc + 1), &target);
    pc = target;
    if (!plain) [[unlikely]] {
      mode = NUT_BURST_SLOW;
      NUT_SYNC;
      goto step;
    }
    NUT_NEXT;
  }
  NUT_HERE;
  NUT_SYNC;
  cpu->inst_state = NUT_INST_LONG_SECOND;
  cy |= cy >> 1;
  pc = (uint16_t)(pc + 1);
  mode = NUT_INST_LONG_SECOND;
  goto step;
nop:
  NUT_ON;
clear_s:
  s &= ~(1u << nut_row_field[word >> 6]);
  NUT_ON;
set_s:
  s |= 1u << nut_row_field[word >> 6];
  NUT_ON;
test_s:
  cy |= (s >> nut_row_field[word >> 6]) & 1;
  NUT_ON;
load_constant : {
  const unsigned pt = NUT_SELECTED;
  c = (c & ~digit_mask(pt)) | ((digit_word_t)(word >> 6) << (4 * pt));
  const unsigned down = pt == 0 ? NUT_WSIZE - 1 : pt - 1;
  if (qs)
    q = down;
  else
    p = down;
  NUT_FIELDS;
  NUT_ON;
}
test_pointer:
  cy |= NUT_SELECTED == (unsigned)nut_row_field[word >> 6];
  NUT_ON;
set_pointer:
  if (qs)
    q = (unsigned)nut_row_field[word >> 6];
  else
    p = (unsigned)nut_row_field[word >> 6];
  NUT_FIELDS;
  NUT_ON;
dec_pointer:
  if (qs)
    q = q == 0 ? NUT_WSIZE - 1 : q - 1;
  else
    p = p == 0 ? NUT_WSIZE - 1 : p - 1;
  NUT_FIELDS;
  NUT_ON;
inc_pointer:
  if (qs)
    q = q == NUT_WSIZE - 1 ? 0 : q + 1;
  else
    p = p == NUT_WSIZE - 1 ? 0 : p + 1;
  NUT_FIELDS;
  NUT_ON;
select_p:
  cpu->q_sel = 0;
  qs = false;
  NUT_FIELDS;
  NUT_ON;
select_q:
  cpu->q_sel = 1;
  qs = true;
  NUT_FIELDS;
  NUT_ON;
p_eq_q:
  cy |= p == q;
  NUT_ON;
m_eq_c:
  r.m = c;
  NUT_ON;
c_eq_m:
  c = r.m;
  NUT_ON;
c_ex_m:
  digit_word_exchange(&c, &r.m, DIGIT_WORD_ALL);
  NUT_ON;
n_eq_c:
  r.n = c;
  NUT_ON;
c_eq_n:
  c = r.n;
  NUT_ON;
c_ex_n:
  digit_word_exchange(&c, &r.n, DIGIT_WORD_ALL);
  NUT_ON;
clear_abc:
  a = b = c = 0;
  NUT_ON;
c_or_a:
  c |= a;
  NUT_ON;
c_and_a:
  c &= a;
  NUT_ON;
set_hex:
  cpu->decimal = 0;
  dec = false;
  NUT_ON;
set_dec:
  cpu->decimal = 1;
  dec = true;
  NUT_ON;
return_:
  NUT_HERE;
  pc = nut_stack_pop(cpu);
  NUT_NEXT;
return_carry:
  NUT_HERE;
  pc = (cy & 2) ? nut_stack_pop(cpu) : (uint16_t)(pc + 1);
  NUT_NEXT;
return_no_carry:
  NUT_HERE;
  pc = (cy & 2) ? (uint16_t)(pc + 1) : nut_stack_pop(cpu);
  NUT_NEXT;
load_immediate:
  if (wp + 1 != lim) [[likely]] {
    // The operand follows in the window and the stretch.
    wp++;
    if (Clock) phineas_count_step(clock);
    cy = (cy << 1) & 2;
    c = (c & ~(digit_word_t)0xFFF) | (digit_word_t)(*wp & 0x3FF);
    NUT_ON;
  }
  NUT_HERE;
  NUT_SYNC;
  cpu->inst_state = NUT_INST_LDI;
  pc = (uint16_t)(pc + 1);
  mode = NUT_INST_LDI;
  goto step;
select_ram:
  // The select's event goes to no chip while the gathered chips hold none
  // that listens.
  if (cpu->step_list_changes != sim->chip_list_changes || !cpu->step_list_valid || cpu->select_listeners)
      [[unlikely]] goto handler;
  cpu->ram_addr = (uint16_t)(c & 0x3FF);
  NUT_ON;
reg_write : {
  // A data register that is there, without a hook, and no peripheral at the
  // selected address.
  const unsigned reg = (cpu->ram_addr & ~15u) | ((unsigned)word >> 6);
  const unsigned pf = cpu->pf_addr;
  if (Coconut && pf == lcd_pf) {
    if (cpu->ram_present[reg]) [[unlikely]] goto handler;
    cpu->ram_addr = (uint16_t)reg;
    coconut_lcd_write_packed(lcd_state, (unsigned)word >> 6, c);
    NUT_ON;
  }
  if (cpu->pf_present[pf]) {
    // A peripheral whose write takes C packed, where no data register is:
    // the write goes straight to it (the LCD's character writes).
    const nut_pf_packed_fn write = cpu->pf_write_reg_packed[pf];
    if (!write || cpu->ram_present[reg]) [[unlikely]] goto handler;
    cpu->ram_addr = (uint16_t)reg;
    write(cpu->chip, (int)((unsigned)word >> 6), (int)pf, c);
    NUT_ON;
  }
  if (!cpu->ram_present[reg] || cpu->ram_write_hook[reg]) [[unlikely]] goto handler;
  cpu->ram_addr = (uint16_t)reg;
  digit_word_unpack(cpu->ram[reg], c);
  NUT_ON;
}
reg_read : {
  const unsigned reg = word >> 6 ? (cpu->ram_addr & ~15u) | ((unsigned)word >> 6) : cpu->ram_addr;
  if (cpu->pf_present[cpu->pf_addr] || !cpu->ram_present[reg] || cpu->ram_read_hook[reg] ||
      !pack_checked(cpu->ram[reg], &c)) [[unlikely]]
    goto handler;
  cpu->ram_addr = (uint16_t)reg;
  NUT_ON;
}
registers:
  // An operation on the registers alone (or a class-2 word the packed form
  // does not take), run by its handler as the step code runs it.
  NUT_HERE;
  NUT_CALL_OP;
  NUT_NEXT;
handler:
  // Any other operation: after it the window is kept only while its page
  // shows the same record, and the next step's kind is found again.
  NUT_HERE;
  cpu->bus_touched = false;
  NUT_CALL_OP;
  w = nut_window_recheck(cpu, w);
  if (!cpu->awake) goto out;
  if (needs_step_code(cpu)) goto to_step_code;
  mode = fast_mode(cpu);
  if (mode != NUT_INST_NORMAL) goto step;
  NUT_NEXT;

edge : {
  // The word after the one that ran is past the window or the stretch: the
  // step's way when it is past the window, the LCD's refresh before it when
  // that is due there.
  const int64_t next = wp - w.at;
  wp--;
  NUT_SYNC;
  pc = (uint16_t)(w.lo + next);
  ia = (uint16_t)(pc - 1);
  if (run != 0 || next >= w.len) goto step;
  if (end_left == 0) goto out;
  if (Coconut) NUT_REFRESH;
  run--;
  if (Clock) phineas_count_step(clock);
  cy = (cy << 1) & 2;
  NUT_TAKE(next);
  word = *wp;
  goto* label[word];
}

due:
  // A plain word where the burst ends or the LCD's refresh is due; the
  // refresh comes before the word, as in the step code.
  if (end_left == 0) goto out;
  off = (uint16_t)(pc - w.lo);
  if (off >= w.len) goto step;
  if (Coconut) NUT_REFRESH;
  NUT_NEXT;

step:
  // The way every step can take: the breakpoint test and the window when pc
  // has left it, and the steps that are not plain words.
  if (NUT_LEFT == 0) goto out;
  off = (uint16_t)(pc - w.lo);
  if (off >= w.len) {
    const uint8_t* marks = nut_page_marks(stop_map, &stops, pc);
    if (stop_map_marked(marks, pc)) goto out;
    if (mode != NUT_BURST_SLOW) {
      w = nut_window_at<true>(sim, cpu, pc, marks);
      off = (uint16_t)(pc - w.lo);
      if (off >= w.len) mode = NUT_BURST_SLOW;
    }
  }
  if (mode == NUT_BURST_SLOW) {
    NUT_STORE;
    const int64_t ran = nut_step_burst(sim, 1, stop_map);
    if (ran == 0) return n - NUT_LEFT;  // stopped before the step: nothing changed
    end_left -= ran;  // the step code counted the LCD's countdown itself
    NUT_RELOAD;
    w.len = 0;
    if (!cpu->awake) goto out;
    if (needs_step_code(cpu)) goto to_step_code;
    mode = fast_mode(cpu);
    goto step;
  }
  // The LCD's refresh when it is due at this step (the burst's end was
  // tested above).
  if (Coconut && run == 0) NUT_REFRESH;
  run--;
  if (Clock) phineas_count_step(clock);
  cy = (cy << 1) & 2;
  ia = pc;
  NUT_TAKE(off);
  word = *wp;
  if (mode == NUT_INST_NORMAL) goto* label[word];
  pc = (uint16_t)(pc + 1);
  cpu->inst_state = NUT_INST_NORMAL;
  if (mode == NUT_INST_LDI) {
    c = (c & ~(digit_word_t)0xFFF) | (digit_word_t)(word & 0x3FF);
    mode = NUT_INST_NORMAL;
    NUT_NEXT;
  }
  // The second word of a long jump or call.
  mode = NUT_INST_NORMAL;
  if ((unsigned)(word & 1) == (cy >> 1)) {
    uint16_t target;
    if (!long_transfer(cpu, word, pc, &target)) mode = NUT_BURST_SLOW;
    pc = target;
  }
  if (mode != NUT_INST_NORMAL) goto step;
  NUT_NEXT;

to_step_code : {
  // The state is in the processor (the locals cannot hold it): the rest of
  // the burst through the step code.
  const int64_t done = n - NUT_LEFT;
  sim->cycle_count = cycle0 + (uint64_t)done;
  return done + nut_step_burst(sim, NUT_LEFT, stop_map);
}

out:
  NUT_STORE;
  return n - NUT_LEFT;
#undef NUT_ARITH
#undef NUT_SELECTED
#undef NUT_SYNC
#undef NUT_HERE
#undef NUT_TAKE
#undef NUT_FIELDS
#undef NUT_ON
#undef NUT_NEXT
#undef NUT_CALL_OP
#undef NUT_RELOAD
#undef NUT_STORE
#undef NUT_STORE_LESS
#undef NUT_REFRESH
#undef NUT_STRETCH
#undef NUT_LEFT
}

}  // namespace

// Taken: an awake processor, untraced, whose bus has no chip that takes step
// events or only its Coconut LCD (an HP-41), with no keyboard debounce to
// count, and a state the locals hold.
int64_t nut_fast_burst(sim_t* sim, int64_t n, const uint8_t* stop_map) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || (sim->debug_flags & 1) || sim->instruction_hook || !cpu->awake) return -1;
  if (cpu->step_list_changes != sim->chip_list_changes || !cpu->step_list_valid || needs_step_code(cpu)) return -1;
  const bool clock = cpu->counting_clock != nullptr;
  if (cpu->step_chip_count == 0)
    return clock ? fast_burst<false, true>(sim, cpu, n, stop_map, nullptr)
                 : fast_burst<false, false>(sim, cpu, n, stop_map, nullptr);
  chip_t* only = cpu->step_chip_count == 1 ? cpu->step_chips[0] : nullptr;
  if (!only || only != cpu->lcd_chip || !cpu->is_hp41 || only->descriptor->kind != CHIP_KIND_COCONUT_LCD)
    return -1;
  return clock ? fast_burst<true, true>(sim, cpu, n, stop_map, only)
               : fast_burst<true, false>(sim, cpu, n, stop_map, only);
}
