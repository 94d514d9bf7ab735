// The Cricket's burst: steps of cricket_execute run from the decoded ROM
// without the run loop's tests around each. The program counter and the
// carry are kept in locals, the common words (jumps, calls, field arithmetic,
// status bits, load constant) run in the loop, the rest through their step
// handlers; the step's own tests (the clock tick, the stopwatch, sleep) and
// the display's lighting are taken again only after the words that can
// change them.
#include <cstring>

#include "core/cricket/cricket_state.h"
#include "core/debug/breakpoint.h"
#include "core/digit_reg.h"

namespace {

// Sixteen digits, one per byte lane, as the registers are stored.
typedef digit_lanes_t lanes_t;

inline lanes_t load16(const uint8_t* r) {
  lanes_t v;
  memcpy(&v, r, sizeof v);
  return v;
}
inline void store16(uint8_t* r, lanes_t v) { memcpy(r, &v, sizeof v); }

constexpr lanes_t ONES = ~(lanes_t)0 / 0xFF;

// A field as lanes: its lanes set to 0xFF, the ones of its lanes, the unit
// of its lowest lane, its highest lane and the bit just above it (where a
// carry or a borrow out of the field lands). An empty mask: the field lies
// past digit 13, which the step handler takes.
struct lane_field_t {
  lanes_t m, ones, low, top, above;
  lanes_t six, high, bias;  // the ones times 6, 0xF0 and 246
};

constexpr lane_field_t lane_field(int first, int last) {
  if (last >= DIGIT_REG_DIGITS) return {};
  const lanes_t m = ((lanes_t)1 << (8 * (last + 1))) - ((lanes_t)1 << (8 * first));
  const lanes_t ones = m & ONES;
  return {m,
          ones,
          (lanes_t)1 << (8 * first),
          (lanes_t)0xFF << (8 * last),
          (lanes_t)1 << (8 * (last + 1)),
          ones * 6,
          ones * 0xF0,
          ones * 246};
}

// The fields (p, m, x, w, wp, ms, xs, s) at each value of p.
struct lane_fields_t {
  lane_field_t f[8][16];
};
constexpr lane_fields_t make_lane_fields() {
  constexpr int fixed_first[8] = {0, 3, 0, 0, 0, 3, 2, 11};
  constexpr int fixed_last[8] = {0, 10, 2, 11, 0, 11, 2, 11};
  lane_fields_t t{};
  for (int field = 0; field < 8; field++)
    for (int p = 0; p < 16; p++)
      t.f[field][p] = lane_field(field == 0 ? p : fixed_first[field], field == 0 || field == 4 ? p : fixed_last[field]);
  return t;
}
constexpr lane_fields_t lane_fields = make_lane_fields();

// Decimal lanes, the carry trick of digit_reg.h on a field given as lanes;
// false, with nothing written, when a digit of an operand is above 9.
inline bool decimal_operands(lanes_t x, lanes_t y, const lane_field_t& f) {
  return !((x | y | (x + f.six) | (y + f.six)) & f.high);
}

inline bool lanes_add(uint8_t* dst, lanes_t x, lanes_t y, const lane_field_t& f, uint8_t* carry) {
  x &= f.m;
  y &= f.m;
  if (!decimal_operands(x, y, f)) return false;
  lanes_t sum = x + y + f.bias + (*carry ? f.low : 0);
  *carry = (sum & f.above) != 0;
  sum &= f.m;
  sum -= ((sum >> 4) & f.ones) * 246;
  store16(dst, (load16(dst) & ~f.m) | sum);
  return true;
}

// dst none: only the borrow.
inline bool lanes_sub(uint8_t* dst, lanes_t x, lanes_t y, const lane_field_t& f, uint8_t* borrow) {
  x &= f.m;
  y &= f.m;
  if (!decimal_operands(x, y, f)) return false;
  lanes_t diff = x - y - (*borrow ? f.low : 0);
  *borrow = (diff & f.above) != 0;
  if (!dst) return true;
  diff &= f.m;
  diff -= ((diff >> 4) & f.ones) * 246;
  store16(dst, (load16(dst) & ~f.m) | diff);
  return true;
}

// The numbers of the burst's handlers in a decoded entry: type 10 by its
// operation times two, plus one on the fields that follow p (p and wp), then
// a call, a conditional jump, type 00 by k, a stop, and the
// last word of a page (run by its step handler once the next page is
// selected, so that the loop needs no test of its own for the page's end).
// An entry holds the number in its low byte and the word from bit 16 up.
enum : int { KEY_JSB = 64, KEY_BRANCH = 65, KEY_TYPE00 = 66, KEY_STOP = 82, KEY_PAGE_END = 83, WORD_SHIFT = 16 };

constexpr uint32_t make_entry(uint16_t word, int key) { return (uint32_t)(word & CRICKET_WORD_MASK) << WORD_SHIFT | (uint32_t)key; }

constexpr uint32_t entry_of(uint16_t word, uint32_t address) {
  const int key = (address & (CRICKET_PAGE_WORDS - 1)) == CRICKET_PAGE_WORDS - 1 ? KEY_PAGE_END
                  : (word & 3) == 2 ? (word >> 5) * 2 + (((word >> 2) & 3) == 0)
                  : (word & 3) == 1 ? KEY_JSB
                  : (word & 3) == 3 ? KEY_BRANCH
                                    : KEY_TYPE00 + ((word >> 2) & 15);
  return make_entry(word, key);
}

inline bool stopped(uint32_t entry) { return (entry & 0xFF) == KEY_STOP; }

void decode_all(cricket_state_t* st) {
  for (int a = 0; a < CRICKET_ROM_WORDS; a++) st->decoded[a] = entry_of(st->rom[a], a);
  st->decoded_marked = 0;
  st->decoded_mark_count = 0;
  st->decoded_ready = 1;
}

// The marks of the decoded ROM made to match the stop map: the old ones
// cleared through their list, the new ones set from the map's bytes.
void sync_marks(sim_t* sim, cricket_state_t* st, const uint8_t* stop_map) {
  if (!st->decoded_ready) decode_all(st);
  if (!stop_map && !st->decoded_marked) return;
  if (stop_map && st->decoded_marked && st->decoded_marks_version == sim->breakpoint_map_version) return;
  for (uint32_t k = 0; k < st->decoded_mark_count; k++) {
    const uint16_t a = st->decoded_marks[k];
    st->decoded[a] = entry_of(st->rom[a], a);
  }
  st->decoded_mark_count = 0;
  for (int byte = 0; stop_map && byte < CRICKET_ROM_WORDS / 8; byte++) {
    if (!stop_map[byte]) continue;
    for (int bit = 0; bit < 8; bit++) {
      if (!((stop_map[byte] >> bit) & 1)) continue;
      const uint16_t a = (uint16_t)(byte * 8 + bit);
      st->decoded[a] = make_entry(st->rom[a], KEY_STOP);
      st->decoded_marks[st->decoded_mark_count++] = a;
    }
  }
  st->decoded_marked = stop_map != nullptr;
  st->decoded_marks_version = sim->breakpoint_map_version;
}

// Type 10 on a field of the registers in the state; false, with nothing
// changed, for a decimal operation on a digit above 9, which the step
// handler's digit loops take (so does a field that follows p beyond the
// register). *cy is the carry out. A field that does not follow p is the
// same at every p.
template <int op, bool follows_p>
[[gnu::always_inline]] inline bool arith(cricket_state_t* st, int word, uint8_t* cy) {
  const lane_field_t& f = lane_fields.f[(word >> 2) & 7][follows_p ? st->p & 15 : 0];
  if (follows_p && !f.m) return false;
  uint8_t *a = st->a, *b = st->b, *c = st->c;
  const lanes_t m = f.m;
  uint8_t k = 0;
  // The tests, clears, additions and subtractions, one a line.
  // clang-format off
  switch (op) {
    case 0: k = (load16(c) & m) != 0; break;
    case 4: k = (load16(c) & m) == 0; break;
    case 13: k = (load16(a) & m) == 0; break;
    case 25: k = (load16(b) & m) != 0; break;
    case 1: store16(c, load16(c) & ~m); break;
    case 17: store16(a, load16(a) & ~m); break;
    case 24: store16(b, load16(b) & ~m); break;
    case 2: k = 1; if (!lanes_add(c, load16(c), 0, f, &k)) return false; break;
    case 3: k = 1; if (!lanes_sub(c, load16(c), 0, f, &k)) return false; break;
    case 5: if (!lanes_add(c, load16(c), load16(c), f, &k)) return false; break;
    case 6: if (!lanes_sub(c, 0, load16(c), f, &k)) return false; break;
    case 7: k = 1; if (!lanes_sub(c, 0, load16(c), f, &k)) return false; break;
    case 10: if (!lanes_add(a, load16(a), load16(c), f, &k)) return false; break;
    case 11: if (!lanes_sub(a, load16(a), load16(c), f, &k)) return false; break;
    case 12: if (!lanes_sub(nullptr, load16(a), load16(c), f, &k)) return false; break;
    case 14: if (!lanes_add(c, load16(a), load16(c), f, &k)) return false; break;
    case 15: if (!lanes_sub(c, load16(a), load16(c), f, &k)) return false; break;
    case 16: if (!lanes_sub(nullptr, load16(a), load16(b), f, &k)) return false; break;
    case 18: k = 1; if (!lanes_add(a, load16(a), 0, f, &k)) return false; break;
    case 19: k = 1; if (!lanes_sub(a, load16(a), 0, f, &k)) return false; break;
    case 22: if (!lanes_add(a, load16(a), load16(b), f, &k)) return false; break;
    case 23: if (!lanes_sub(a, load16(a), load16(b), f, &k)) return false; break;
    // clang-format on
    case 8:
    case 21:
    case 27: {  // exchanges: a and c, a and b, b and c
      uint8_t* x = op == 27 ? b : a;
      uint8_t* y = op == 21 ? b : c;
      const lanes_t vx = load16(x), vy = load16(y);
      store16(x, (vx & ~m) | (vy & m));
      store16(y, (vy & ~m) | (vx & m));
      break;
    }
    case 9:
    case 20:
    case 26: {  // copies: c to a, a to b, b to c
      const uint8_t* from = op == 9 ? c : op == 20 ? a : b;
      uint8_t* to = op == 9 ? a : op == 20 ? b : c;
      store16(to, (load16(to) & ~m) | (load16(from) & m));
      break;
    }
    case 28:
    case 30:
    case 31: {  // shift right a, b, c: the top digit of the field becomes 0
      uint8_t* r = op == 28 ? a : op == 30 ? b : c;
      const lanes_t v = load16(r);
      store16(r, (v & ~m) | ((v >> 8) & m & ~f.top));
      break;
    }
    default: {  // 29, shift left a: the lowest digit of the field becomes 0
      const lanes_t v = load16(a);
      store16(a, (v & ~m) | ((v << 8) & m & ~(f.low * 0xFF)));
      break;
    }
  }
  *cy = k;
  return true;
}

}  // namespace

namespace {

// The entries on the list of marks hold the stop number: the loop keeps
// what a stop puts back.
[[gnu::noinline]] int64_t fast_burst(sim_t* sim, cricket_state_t* st, int64_t n) {
  // The host clocks are read once per run slice, and a burst runs inside
  // one: what the display's lighting takes from them holds for the burst.
  cricket_host_follow(sim, st);
  const uint32_t* decoded = st->decoded;
  const bool in_time = st->display_timeout > st->host_monotonic;
  const bool lit_phase = (((int64_t)(st->host_monotonic * 4)) & 1) == 0;
  // What the step's tests and the lighting read, taken again after every
  // word of type 00 with k = 4 (sleep), 7 (the display) or 15 (the watch),
  // the only ones that change it. The step runs the word when its own tests
  // are due (asleep, the stopwatch running, the clock tick at a cycle
  // count), and when C decides whether the display is lit (off time, the
  // stopwatch keeping it): then every word can change the lighting.
  bool stepping = false, lit = false;
  uint64_t tick_at = 0;
  auto note = [&] {
    const bool shows = st->display_on && (lit_phase || !st->blink);
    lit = shows && in_time;
    stepping = st->sleeping || st->sw_started || (shows && !in_time && st->stopwatch_keeps_display);
    tick_at = !st->clock_running ? UINT64_MAX : sim->cycle_count < st->tick_checked_at ? 0 : st->tick_quiet_until;
  };
  // The words that may run in the loop from here: up to n, and short of the
  // next clock tick test.
  auto words_until_tick = [&](int64_t i) {
    const uint64_t cycle = sim->cycle_count;
    if (tick_at <= cycle) return (int64_t)0;
    return tick_at - cycle < (uint64_t)(n - i) ? (int64_t)(tick_at - cycle) : n - i;
  };
  note();
  int64_t i = 0;
  while (i < n && sim->run_flag) {
    if (stopped(decoded[st->pc & CRICKET_PC_MASK])) break;
    int64_t left = stepping ? 0 : words_until_tick(i);
    // The step also shows what changed before the burst (a key, the time).
    if (left == 0 || st->dsp_dirty || (int8_t)lit != st->lit_shown) {
      cricket_execute(sim);
      i++;
      note();
      continue;
    }
    uint16_t pc = st->pc & CRICKET_PC_MASK, last = pc;
    uint8_t carry = st->carry, prev_carry = st->prev_carry;
    const uint64_t start = sim->cycle_count;
    uint64_t cycles = start;
    // The loop's one count: the words run end where the cycle count reaches end.
    uint64_t end = start + (uint64_t)left;
    while (cycles < end) {
      const uint32_t e = decoded[pc];
      const int w = (int)(e >> WORD_SHIFT);
      const int key = (int)(e & 0xFF);
      // What a stop entry puts back: it stops the run before its word.
      const uint16_t last_before = last;
      const uint8_t prev_before = prev_carry;
      last = pc;
      // Only a page's last word can leave the ROM's range: it masks its own.
      const uint16_t next = (uint16_t)(pc + 1);
      prev_carry = carry;
      carry = 0;
      pc = next;
      // Handled here, or else what follows: the step handler runs the word
      // (RUN), the step's tests are read again (NOTE), the display is shown
      // as the step shows it (SHOW).
      enum { RUN = 1, NOTE = 2, SHOW = 4 };
      int after = 0;
      switch (key) {
        case KEY_STOP:
          // Only the marks listed put the stop number in an entry (sync_marks,
          // cricket_decode_at), so the loop without marks meets none; were
          // one left there, it would still stop the run before its word.
          pc = last;
          last = last_before;
          carry = prev_carry;
          prev_carry = prev_before;
          goto stop;
#define ARITH(N)                                                     \
  case 2 * N: after = arith<N, false>(st, w, &carry) ? 0 : RUN; break; \
  case 2 * N + 1: after = arith<N, true>(st, w, &carry) ? 0 : RUN; break
        // clang-format off
        ARITH(0); ARITH(1); ARITH(2); ARITH(3); ARITH(4); ARITH(5); ARITH(6); ARITH(7);
        ARITH(8); ARITH(9); ARITH(10); ARITH(11); ARITH(12); ARITH(13); ARITH(14); ARITH(15);
        ARITH(16); ARITH(17); ARITH(18); ARITH(19); ARITH(20); ARITH(21); ARITH(22); ARITH(23);
        ARITH(24); ARITH(25); ARITH(26); ARITH(27); ARITH(28); ARITH(29); ARITH(30); ARITH(31);
        // clang-format on
#undef ARITH
        case KEY_BRANCH:  // if no carry go to
          if (!prev_carry) pc = (uint16_t)((st->rom_page * CRICKET_PAGE_WORDS + (w >> 2)) & CRICKET_PC_MASK);
          break;
        case KEY_JSB:  // jump to subroutine (with no hook there is nothing to tell)
          st->stack[st->sp & 1] = next;
          st->sp = (uint8_t)(1 - (st->sp & 1));
          pc = (uint16_t)((st->rom_page * CRICKET_PAGE_WORDS + (w >> 2)) & CRICKET_PC_MASK);
          break;
        case KEY_TYPE00 + 0: break;                                         // nop
        case KEY_TYPE00 + 1: st->s |= (uint16_t)(1u << (w >> 6)); break;    // 1 -> s n
        case KEY_TYPE00 + 5: carry = (st->s >> (w >> 6)) & 1; break;        // if s n = 0
        case KEY_TYPE00 + 9: st->s &= (uint16_t) ~(1u << (w >> 6)); break;  // 0 -> s n
        case KEY_TYPE00 + 6:                                                // load constant
          if (st->p < CRICKET_DIGITS) st->a[st->p] = (uint8_t)(w >> 6);
          st->p = st->p == 0 ? 11 : (uint8_t)(st->p - 1);
          break;
        case KEY_TYPE00 + 4:  // p + 1 -> p and p - 1 -> p here, the rest of group 4 by its handler
          if (w == 0320)
            st->p = st->p >= 11 ? 0 : (uint8_t)(st->p + 1);
          else if (w == 0420)
            st->p = st->p == 0 ? 11 : (uint8_t)(st->p - 1);
          else
            after = RUN | NOTE | SHOW;
          break;
        case KEY_TYPE00 + 15:
          if (w == 01374) {  // a -> dsp
            memcpy(st->dsp, st->a, CRICKET_DIGITS);
            st->dsp_dirty = 1;
            after = SHOW;
          } else if (w == 00374) {  // cl -> dsp: changes the display only
            after = RUN | SHOW;
          } else {
            after = RUN | NOTE | SHOW;
          }
          break;
        case KEY_TYPE00 + 7: after = RUN | NOTE | SHOW; break;
        case KEY_PAGE_END:
          pc = (uint16_t)(next & CRICKET_PC_MASK);
          st->rom_page = (uint8_t)(pc / CRICKET_PAGE_WORDS);
          after = RUN | NOTE | SHOW;
          break;
        case KEY_TYPE00 + 2:
        case KEY_TYPE00 + 3:
        case KEY_TYPE00 + 8:
        case KEY_TYPE00 + 10:
        case KEY_TYPE00 + 11:
        case KEY_TYPE00 + 12:
        case KEY_TYPE00 + 13:
        case KEY_TYPE00 + 14: after = RUN; break;
        default: __builtin_unreachable();  // the entries hold no other number
      }
      if (!after) [[likely]] {
        cycles++;
        continue;
      }
      // The handler sees the state as the step leaves it before the word.
      st->pc = pc;
      st->prev_carry = prev_carry;
      st->carry = 0;
      sim->cycle_count = cycles;
      if (after & RUN) {
        cricket_run_word(sim, st, w);
        pc = st->pc & CRICKET_PC_MASK;
        carry = st->carry;
      }
      if (after & SHOW) {
        st->carry = carry;
        if (after & NOTE) note();
        // Outside the stopwatch's lighting (which steps) the burst's own.
        if (stepping)
          cricket_display(sim, st);
        else if (st->dsp_dirty || (int8_t)lit != st->lit_shown)
          cricket_display_show(sim, st, lit);
        sim->cycle_count = ++cycles;
        if (stepping || !sim->run_flag) break;
        end = cycles + (uint64_t)words_until_tick(i + (int64_t)(cycles - start));
        continue;
      }
      cycles++;
    }
  stop:
    i += (int64_t)(cycles - start);
    sim->cycle_count = cycles;
    st->pc = pc;
    st->carry = carry;
    st->prev_carry = prev_carry;
    if (cycles != start) {
      st->inst_address = last;
      st->opcode = st->rom[last];
    }
  }
  return i;
}

}  // namespace

int64_t cricket_run_burst(sim_t* sim, int64_t n, const uint8_t* stop_map) {
  cricket_state_t* st = cricket_state_of(sim);
  if (!st) return 0;
  int64_t i = 0;
  if (sim->instruction_hook) {
    for (; i < n && sim->run_flag; i++) {
      if (stop_map_marked(stop_map, st->pc & CRICKET_PC_MASK)) break;
      cricket_execute(sim);
    }
    return i;
  }
  sync_marks(sim, st, stop_map);
  return fast_burst(sim, st, n);
}

void cricket_decode_at(cricket_state_t* st, uint32_t address) {
  if (!st->decoded_ready || address >= CRICKET_ROM_WORDS) return;
  st->decoded[address] = stopped(st->decoded[address]) ? make_entry(st->rom[address], KEY_STOP)
                                                       : entry_of(st->rom[address], address);
}
