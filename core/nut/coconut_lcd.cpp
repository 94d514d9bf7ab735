// The Coconut LCD: twelve characters and twelve annunciators, read and
// written through peripheral address 0xFD, shown through the character
// generator "coconut_lcd_0".
#include "core/nut/coconut_lcd.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "core/bit_bytes.h"
#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/nut_display.h"
#include "core/sim/sim.h"
#include "core/sim/sim_display_change.h"
#include "core/util/diagnostics.h"

enum { REG_A = 1, REG_B = 2, REG_C = 4 };

// Which registers an access moves, how many characters, and from which end.
struct lcd_access_t {
  uint8_t regs;
  uint8_t chars;
  bool left;
};

static const lcd_access_t lcd_reads[16] = {
    {REG_A, 12, true},        {REG_B, 12, true},        {REG_C, 12, true},       {REG_A | REG_B, 6, true},
    {REG_A | REG_B | REG_C, 4, true}, {0, 0, true} /* annunciators */, {REG_C, 1, true}, {REG_A, 1, false},
    {REG_B, 1, false},        {REG_C, 1, false},        {REG_A, 1, true},        {REG_B, 1, true},
    {REG_A | REG_B, 1, false}, {REG_A | REG_B, 1, true}, {REG_A | REG_B | REG_C, 1, false},
    {REG_A | REG_B | REG_C, 1, true},
};

static constexpr lcd_access_t lcd_writes[16] = {
    {REG_A, 12, true},        {REG_B, 12, true},        {REG_C, 12, true},       {REG_A | REG_B, 6, true},
    {REG_A | REG_B | REG_C, 4, true}, {REG_A | REG_B, 6, false}, {REG_A | REG_B | REG_C, 4, false},
    {REG_A, 1, true},         {REG_B, 1, true},         {REG_C, 1, true},        {REG_A, 1, false},
    {REG_B, 1, false},        {REG_A | REG_B, 1, true}, {REG_A | REG_B, 1, false}, {REG_A | REG_B | REG_C, 1, true},
    {REG_A | REG_B | REG_C, 1, false},
};

// Registers written by name (the debugger's editors, a state file) mark the
// display words for a rebuild like any other write.
static bool lcd_set_value(sim_t* sim, chip_t* chip, void* element, size_t size, uint64_t value, int count) {
  register_default_set(element, size, value);
  ((coconut_lcd_t*)chip->data)->dirty = true;
  return true;
}

static bool lcd_set_digits(sim_t* sim, chip_t* chip, void* element, size_t size, uint64_t value, int count) {
  digits_set(sim, chip, element, size, value, count);
  ((coconut_lcd_t*)chip->data)->dirty = true;
  return true;
}

static const register_descriptor_t coconut_lcd_registers[] = {
    {"enable", 1, 1, 2, offsetof(coconut_lcd_t, enable), 1, nullptr, lcd_set_value, 0},
    {"a", 48, 1, 16, offsetof(coconut_lcd_t, a), COCONUT_LCD_CHARS, digits_get, lcd_set_digits, COCONUT_LCD_CHARS},
    {"b", 48, 1, 16, offsetof(coconut_lcd_t, b), COCONUT_LCD_CHARS, digits_get, lcd_set_digits, COCONUT_LCD_CHARS},
    {"c", 48, 1, 16, offsetof(coconut_lcd_t, c), COCONUT_LCD_CHARS, digits_get, lcd_set_digits, COCONUT_LCD_CHARS},
    {"ann", 12, 1, 2, offsetof(coconut_lcd_t, ann), 2, nullptr, lcd_set_value, 0},
};

static int coconut_lcd_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data);

static const chip_descriptor_t coconut_lcd_descriptor = {
    .name = "Coconut LCD",
    .kind = CHIP_KIND_COCONUT_LCD,
    .register_count = (int32_t)(sizeof coconut_lcd_registers / sizeof coconut_lcd_registers[0]),
    .registers = coconut_lcd_registers,
    .event = coconut_lcd_event};

static coconut_lcd_t* lcd_of(nut_cpu_t* cpu) { return (coconut_lcd_t*)nut_display_state(cpu); }

// A character register as one 96-bit value: position k in byte k.
struct lcd_reg96_t {
  uint64_t lo;  // positions 0..7
  uint32_t hi;  // positions 8..11
};

static inline lcd_reg96_t lcd_load(const uint8_t* reg) {
  lcd_reg96_t r;
  memcpy(&r.lo, reg, 8);
  memcpy(&r.hi, reg + 8, 4);
  return r;
}

static inline void lcd_store(uint8_t* reg, lcd_reg96_t r) {
  memcpy(reg, &r.lo, 8);
  memcpy(reg + 8, &r.hi, 4);
}

// Position k moves to k + 1 (towards the left end), and `in` goes to 0.
static inline lcd_reg96_t lcd_towards_left(lcd_reg96_t r, uint8_t in) {
  return lcd_reg96_t{r.lo << 8 | in, r.hi << 8 | (uint32_t)(r.lo >> 56)};
}

// Position k moves to k - 1 (towards the right end), and `in` goes to 11.
static inline lcd_reg96_t lcd_towards_right(lcd_reg96_t r, uint8_t in) {
  return lcd_reg96_t{r.lo >> 8 | (uint64_t)r.hi << 56, r.hi >> 8 | (uint32_t)in << 24};
}

// Reading at the left takes position 11 and turns the register towards the
// left end; at the right it takes position 0 and turns it the other way.
static uint8_t lcd_take(uint8_t* reg, bool left) {
  const lcd_reg96_t r = lcd_load(reg);
  uint8_t value;
  if (left) {
    value = (uint8_t)(r.hi >> 24);
    lcd_store(reg, lcd_towards_left(r, value));
  } else {
    value = (uint8_t)r.lo;
    lcd_store(reg, lcd_towards_right(r, value));
  }
  return value;
}

// Writing at the left shifts towards the right end and stores at position 11;
// at the right it shifts the other way and stores at position 0.
static void lcd_put(uint8_t* reg, bool left, uint8_t value) {
  const lcd_reg96_t r = lcd_load(reg);
  lcd_store(reg, left ? lcd_towards_right(r, value) : lcd_towards_left(r, value));
}

static bool lcd_pf_read(chip_t* cpu_chip, int n, int pf_addr) {
  nut_cpu_t* cpu = (nut_cpu_t*)cpu_chip->data;
  coconut_lcd_t* lcd = lcd_of(cpu);
  if (!lcd || n < 0 || n > 15) return false;
  if (n == 5) {
    cpu->c[0] = lcd->ann & 15;
    cpu->c[1] = (lcd->ann >> 4) & 15;
    cpu->c[2] = (lcd->ann >> 8) & 15;
    return true;
  }
  const lcd_access_t& acc = lcd_reads[n];
  // A read of fewer than all twelve characters leaves the register turned.
  if (acc.chars < COCONUT_LCD_CHARS) lcd->dirty = true;
  int digit = 0;
  for (int ch = 0; ch < acc.chars; ch++) {
    if ((acc.regs & REG_A) && digit < NUT_WSIZE) cpu->c[digit++] = lcd_take(lcd->a, acc.left);
    if ((acc.regs & REG_B) && digit < NUT_WSIZE) cpu->c[digit++] = lcd_take(lcd->b, acc.left);
    if ((acc.regs & REG_C) && digit < NUT_WSIZE) cpu->c[digit++] = lcd_take(lcd->c, acc.left);
  }
  return true;
}

// C's digit i from its digit bytes, or from C packed a digit per nibble.
static inline unsigned lcd_digit(const uint8_t* c, int i) { return c[i]; }
static inline unsigned lcd_digit(uint64_t c, int i) { return (unsigned)(c >> (4 * i)) & 15; }

// Register write N, its access unrolled: the characters from C's digits.
template <int N, typename Digits>
static void lcd_write_chars(coconut_lcd_t* lcd, Digits c) {
  constexpr lcd_access_t acc = lcd_writes[N];
  int digit = 0;
  for (int ch = 0; ch < acc.chars; ch++) {
    if ((acc.regs & REG_A) && digit < NUT_WSIZE) lcd_put(lcd->a, acc.left, lcd_digit(c, digit++) & 15);
    if ((acc.regs & REG_B) && digit < NUT_WSIZE) lcd_put(lcd->b, acc.left, lcd_digit(c, digit++) & 15);
    if ((acc.regs & REG_C) && digit < NUT_WSIZE) lcd_put(lcd->c, acc.left, lcd_digit(c, digit++) & 1);
  }
}

template <typename Digits>
using lcd_write_fn = void (*)(coconut_lcd_t* lcd, Digits c);

template <typename Digits, size_t... N>
static constexpr std::array<lcd_write_fn<Digits>, sizeof...(N)> lcd_write_table(std::index_sequence<N...>) {
  return {lcd_write_chars<(int)N, Digits>...};
}

template <typename Digits>
static constexpr std::array<lcd_write_fn<Digits>, 16> lcd_write_by_n =
    lcd_write_table<Digits>(std::make_index_sequence<16>{});

static bool lcd_pf_write_reg(chip_t* cpu_chip, int n, int pf_addr) {
  nut_cpu_t* cpu = (nut_cpu_t*)cpu_chip->data;
  coconut_lcd_t* lcd = lcd_of(cpu);
  if (!lcd || n < 0 || n > 15) return false;
  lcd->dirty = true;
  lcd_write_by_n<const uint8_t*>[n](lcd, cpu->c);
  return true;
}

const std::array<coconut_lcd_write_fn, 16> coconut_lcd_packed_writes = lcd_write_by_n<uint64_t>;

// The same write with C packed (the fast burst's).
static bool lcd_pf_write_reg_packed(chip_t* cpu_chip, int n, int pf_addr, uint64_t c) {
  coconut_lcd_t* lcd = lcd_of((nut_cpu_t*)cpu_chip->data);
  if (!lcd || n < 0 || n > 15) return false;
  coconut_lcd_write_packed(lcd, (unsigned)n, c);
  return true;
}

bool coconut_lcd_at(const nut_cpu_t* cpu, unsigned pf) {
  return pf < NUT_PF_MAX && cpu->pf_write_reg_packed[pf] == lcd_pf_write_reg_packed;
}

static bool lcd_pf_write_data(chip_t* cpu_chip, int reg, int pf_addr) {
  nut_cpu_t* cpu = (nut_cpu_t*)cpu_chip->data;
  coconut_lcd_t* lcd = lcd_of(cpu);
  if (!lcd) return false;
  lcd->ann = (uint16_t)(cpu->c[2] << 8 | cpu->c[1] << 4 | cpu->c[0]);
  lcd->dirty = true;
  return true;
}

static bool lcd_pf_ignore(chip_t* cpu_chip, int reg, int pf_addr) { return true; }
static bool lcd_pf_ignore_packed(chip_t* cpu_chip, int reg, int pf_addr, uint64_t c) { return true; }

// The punctuation bits by B >> 2: none, period, colon, comma (nothing for
// the values a nibble cannot hold).
static constexpr uint64_t lcd_punctuation[64] = {0, COCONUT_LCD_PERIOD, COCONUT_LCD_PERIOD | COCONUT_LCD_COLON_DOT,
                                                COCONUT_LCD_PERIOD | COCONUT_LCD_COMMA_TAIL};

static void lcd_build_glyphs(sim_t* sim, coconut_lcd_t* lcd) {
  static const uint64_t no_chargen[128] = {};
  const uint64_t* chargen = sim->char_gen ? sim->char_gen : no_chargen;
  for (int index = 0; index < 1024; index++) {
    const int a = index & 15, b = (index >> 4) & 15, c = (index >> 8) & 1;
    lcd->glyphs[index] = chargen[c * 64 + (b & 3) * 16 + a] | lcd_punctuation[b >> 2] |
                         (index >> 9 ? (uint64_t)COCONUT_LCD_ANNUNCIATOR : 0);
  }
  lcd->built_chargen = sim->char_gen;
  lcd->glyphs_built = true;
}

// The word of position I made again into the simulator's, from the low and
// high bytes of the glyph numbers of the positions; the bits that changed.
template <int I>
[[gnu::always_inline]] static inline uint64_t lcd_remake(sim_t* sim, const coconut_lcd_t* lcd, const uint8_t* low,
                                                        const uint8_t* high) {
  uint64_t* at = &sim->display_words[COCONUT_LCD_CHARS - 1 - I];
  const uint64_t word = lcd->glyphs[(unsigned)high[I] << 8 | low[I]], changed = *at ^ word;
  *at = word;
  return changed;
}

// The simulator's display words made again from the registers, unless they
// are what the words were last made from; what is then known of the words
// against the previous hand-off's (core/sim/sim_display_change.h).
template <size_t... I>
static uint8_t lcd_build_words(sim_t* sim, coconut_lcd_t* lcd, std::index_sequence<I...>) {
  uint64_t ab_lo = 0, c1_lo = 0;
  uint32_t ab_hi = 0, c1_hi = 0, ann = 0;
  if (lcd->enable) {
    constexpr uint64_t low4 = 0x0F0F0F0F0F0F0F0Full, low1 = 0x0101010101010101ull;
    const lcd_reg96_t a = lcd_load(lcd->a), b = lcd_load(lcd->b), c = lcd_load(lcd->c);
    ab_lo = (a.lo & low4) | (b.lo & low4) << 4;
    c1_lo = c.lo & low1;
    ab_hi = (a.hi & (uint32_t)low4) | (b.hi & (uint32_t)low4) << 4;
    c1_hi = c.hi & (uint32_t)low1;
    ann = lcd->ann;
  }
  // Each position's glyph number: its annunciator and c bit (high byte) over
  // b x 16 + a (low byte).
  const uint64_t hi_lo = c1_lo | bit_bytes.of[ann & 0xFF] << 1;
  const uint32_t hi_hi = c1_hi | (uint32_t)bit_bytes.of[(ann >> 8) & 15] << 1;
  const uint64_t enable = lcd->enable != 0;
  const uint64_t tail = ab_hi | (uint64_t)hi_hi << 32 | enable << 63;
  if (ab_lo == lcd->made_from[0] && hi_lo == lcd->made_from[1] && tail == lcd->made_from[2])
    return SIM_DISPLAY_SAME;
  lcd->made_from[0] = ab_lo;
  lcd->made_from[1] = hi_lo;
  lcd->made_from[2] = tail;
  uint64_t changed = 0;
  if (enable) {
    uint8_t low[COCONUT_LCD_CHARS], high[COCONUT_LCD_CHARS];
    memcpy(low, &ab_lo, 8);
    memcpy(low + 8, &ab_hi, 4);
    memcpy(high, &hi_lo, 8);
    memcpy(high + 8, &hi_hi, 4);
    ((changed |= lcd_remake<(int)I>(sim, lcd, low, high)), ...);
  } else {
    for (int i = 0; i < COCONUT_LCD_CHARS; i++) {
      changed |= sim->display_words[i];
      sim->display_words[i] = 0;
    }
  }
  return changed ? SIM_DISPLAY_NEW : SIM_DISPLAY_SAME;
}

// The words handed over (made again first when the registers were written),
// saying whether they changed; the countdown starts again.
static void lcd_refresh(sim_t* sim, coconut_lcd_t* lcd) {
  if (lcd->built_chargen != sim->char_gen || !lcd->glyphs_built) {
    lcd_build_glyphs(sim, lcd);
    lcd->made_from[2] = COCONUT_LCD_NOT_MADE;
    lcd->dirty = true;
  }
  uint8_t changed = SIM_DISPLAY_SAME;
  if (lcd->dirty) {
    lcd->dirty = false;
    changed = lcd_build_words(sim, lcd, std::make_index_sequence<COCONUT_LCD_CHARS>{});
  }
  sim->display_changed = lcd->handed ? changed : (uint8_t)SIM_DISPLAY_UNKNOWN;
  lcd->handed = true;
  sim_send_display(sim);
  sim->display_changed = SIM_DISPLAY_UNKNOWN;
  lcd->count = COCONUT_LCD_REFRESH;
}

void coconut_lcd_refresh(sim_t* sim, chip_t* chip) { lcd_refresh(sim, (coconut_lcd_t*)chip->data); }

static void lcd_op_display_off(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  coconut_lcd_t* lcd = lcd_of(cpu);
  lcd->enable = 0;
  lcd->dirty = true;
  lcd->count = 2;
  nut_display_announce(sim, lcd->enable);
}

static void lcd_op_display_toggle(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  coconut_lcd_t* lcd = lcd_of(cpu);
  lcd->enable = !lcd->enable;
  lcd->dirty = true;
  lcd->count = 0;
  nut_display_announce(sim, lcd->enable);
}

static void lcd_op_compensation(sim_t* sim, nut_cpu_t* cpu, int opcode) {}

static int coconut_lcd_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data) {
  coconut_lcd_t* lcd = (coconut_lcd_t*)chip->data;
  if (event == EVENT_CYCLE) {  // the event of every step, tested first
    if (nut_display_countdown(&lcd->count)) lcd_refresh(sim, lcd);
    return 0;
  }
  switch (event) {
    case EVENT_RESET:
      lcd->dirty = true;
      lcd->enable = 0;
      nut_display_announce(sim, lcd->enable);
      lcd->count = 0;
      for (int i = 0; i < COCONUT_LCD_CHARS; i++) lcd->a[i] = lcd->b[i] = lcd->c[i] = 0;
      lcd->ann = 0;
      break;
    case EVENT_SLEEP:
      lcd->dirty = true;
      lcd_refresh(sim, lcd);
      nut_display_sleep_carry(sim, lcd->enable);
      break;
    case EVENT_WAKE:
    case EVENT_RESTORE_COMPLETED:
      lcd->dirty = true;
      nut_display_announce(sim, lcd->enable);
      lcd_refresh(sim, lcd);
      break;
    default: break;
  }
  return 0;
}

chip_t* coconut_lcd_create(sim_t* sim, plugged_module_t* module, int type, int32_t index, int32_t flags) {
  if (index != 0) return nullptr;
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu) return nullptr;
  if (sim->calcdef) {
    const uint64_t* chargen = calcdef_get_chargen(sim->calcdef, "coconut_lcd_0");
    if (chargen) sim->char_gen = chargen;
  }
  sim->display_word_count = COCONUT_LCD_CHARS;
  coconut_lcd_t* lcd = (coconut_lcd_t*)alloc_zeroed(sizeof(coconut_lcd_t));
  lcd->pf_addr = COCONUT_LCD_PF_ADDR;
  lcd->aux_pf_addr = COCONUT_LCD_AUX_PF_ADDR;
  lcd->dirty = true;
  lcd->made_from[2] = COCONUT_LCD_NOT_MADE;
  nut_install_op(cpu, 0x2E0, lcd_op_display_off);
  nut_install_op(cpu, 0x320, lcd_op_display_toggle);
  nut_install_op(cpu, 0x3FC, lcd_op_compensation);
  nut_pf_attach(cpu, lcd->pf_addr, lcd_pf_read, lcd_pf_write_reg, lcd_pf_write_data);
  nut_pf_attach_packed_write(cpu, lcd->pf_addr, lcd_pf_write_reg_packed);
  chip_t* chip = install_chip_record(sim, module, &coconut_lcd_descriptor, lcd);
  cpu->lcd_chip = chip;
  nut_pf_attach(cpu, lcd->aux_pf_addr, lcd_pf_ignore, lcd_pf_ignore, lcd_pf_ignore);
  nut_pf_attach_packed_write(cpu, lcd->aux_pf_addr, lcd_pf_ignore_packed);
  return chip;
}
