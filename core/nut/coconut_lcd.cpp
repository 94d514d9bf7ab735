// The Coconut LCD: twelve characters and twelve annunciators, read and
// written through peripheral address 0xFD, shown through the character
// generator "coconut_lcd_0".
#include "core/nut/coconut_lcd.h"

#include <cstddef>
#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/nut_display.h"
#include "core/sim/sim.h"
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

static const lcd_access_t lcd_writes[16] = {
    {REG_A, 12, true},        {REG_B, 12, true},        {REG_C, 12, true},       {REG_A | REG_B, 6, true},
    {REG_A | REG_B | REG_C, 4, true}, {REG_A | REG_B, 6, false}, {REG_A | REG_B | REG_C, 4, false},
    {REG_A, 1, true},         {REG_B, 1, true},         {REG_C, 1, true},        {REG_A, 1, false},
    {REG_B, 1, false},        {REG_A | REG_B, 1, true}, {REG_A | REG_B, 1, false}, {REG_A | REG_B | REG_C, 1, true},
    {REG_A | REG_B | REG_C, 1, false},
};

static const register_descriptor_t coconut_lcd_registers[] = {
    {"enable", 1, 1, 2, offsetof(coconut_lcd_t, enable), 1, nullptr, nullptr, 0},
    {"a", 48, 1, 16, offsetof(coconut_lcd_t, a), COCONUT_LCD_CHARS, digits_get, digits_set, COCONUT_LCD_CHARS},
    {"b", 48, 1, 16, offsetof(coconut_lcd_t, b), COCONUT_LCD_CHARS, digits_get, digits_set, COCONUT_LCD_CHARS},
    {"c", 48, 1, 16, offsetof(coconut_lcd_t, c), COCONUT_LCD_CHARS, digits_get, digits_set, COCONUT_LCD_CHARS},
    {"ann", 12, 1, 2, offsetof(coconut_lcd_t, ann), 2, nullptr, nullptr, 0},
};

static int coconut_lcd_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data);

static const chip_descriptor_t coconut_lcd_descriptor = {
    .name = "Coconut LCD",
    .kind = CHIP_KIND_COCONUT_LCD,
    .register_count = (int32_t)(sizeof coconut_lcd_registers / sizeof coconut_lcd_registers[0]),
    .registers = coconut_lcd_registers,
    .event = coconut_lcd_event};

static coconut_lcd_t* lcd_of(nut_cpu_t* cpu) { return (coconut_lcd_t*)nut_display_state(cpu); }

// Reading at the left takes position 11 and turns the register towards the
// left end; at the right it takes position 0 and turns it the other way.
static uint8_t lcd_take(uint8_t* reg, bool left) {
  const int last = COCONUT_LCD_CHARS - 1;
  uint8_t value;
  if (left) {
    value = reg[last];
    for (int k = last; k > 0; k--) reg[k] = reg[k - 1];
    reg[0] = value;
  } else {
    value = reg[0];
    for (int k = 0; k < last; k++) reg[k] = reg[k + 1];
    reg[last] = value;
  }
  return value;
}

// Writing at the left shifts towards the right end and stores at position 11;
// at the right it shifts the other way and stores at position 0.
static void lcd_put(uint8_t* reg, bool left, uint8_t value) {
  const int last = COCONUT_LCD_CHARS - 1;
  if (left) {
    for (int k = 0; k < last; k++) reg[k] = reg[k + 1];
    reg[last] = value;
  } else {
    for (int k = last; k > 0; k--) reg[k] = reg[k - 1];
    reg[0] = value;
  }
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
  int digit = 0;
  for (int ch = 0; ch < acc.chars; ch++) {
    if ((acc.regs & REG_A) && digit < NUT_WSIZE) cpu->c[digit++] = lcd_take(lcd->a, acc.left);
    if ((acc.regs & REG_B) && digit < NUT_WSIZE) cpu->c[digit++] = lcd_take(lcd->b, acc.left);
    if ((acc.regs & REG_C) && digit < NUT_WSIZE) cpu->c[digit++] = lcd_take(lcd->c, acc.left);
  }
  return true;
}

static bool lcd_pf_write_reg(chip_t* cpu_chip, int n, int pf_addr) {
  nut_cpu_t* cpu = (nut_cpu_t*)cpu_chip->data;
  coconut_lcd_t* lcd = lcd_of(cpu);
  if (!lcd || n < 0 || n > 15) return false;
  const lcd_access_t& acc = lcd_writes[n];
  int digit = 0;
  for (int ch = 0; ch < acc.chars; ch++) {
    if ((acc.regs & REG_A) && digit < NUT_WSIZE) lcd_put(lcd->a, acc.left, cpu->c[digit++] & 15);
    if ((acc.regs & REG_B) && digit < NUT_WSIZE) lcd_put(lcd->b, acc.left, cpu->c[digit++] & 15);
    if ((acc.regs & REG_C) && digit < NUT_WSIZE) lcd_put(lcd->c, acc.left, cpu->c[digit++] & 1);
  }
  return true;
}

static bool lcd_pf_write_data(chip_t* cpu_chip, int reg, int pf_addr) {
  nut_cpu_t* cpu = (nut_cpu_t*)cpu_chip->data;
  coconut_lcd_t* lcd = lcd_of(cpu);
  if (!lcd) return false;
  lcd->ann = (uint16_t)(cpu->c[2] << 8 | cpu->c[1] << 4 | cpu->c[0]);
  return true;
}

static bool lcd_pf_ignore(chip_t* cpu_chip, int reg, int pf_addr) { return true; }

// The punctuation bits by B >> 2: none, period, colon, comma (nothing for
// the values a nibble cannot hold).
static constexpr uint64_t lcd_punctuation[64] = {0, COCONUT_LCD_PERIOD, COCONUT_LCD_PERIOD | COCONUT_LCD_COLON_DOT,
                                                COCONUT_LCD_PERIOD | COCONUT_LCD_COMMA_TAIL};

static void lcd_build_words(sim_t* sim, const coconut_lcd_t* lcd) {
  uint64_t words[COCONUT_LCD_CHARS] = {};
  if (lcd->enable) {
    static const uint64_t no_chargen[128] = {};
    const uint64_t* chargen = sim->char_gen ? sim->char_gen : no_chargen;
    for (int i = 0; i < COCONUT_LCD_CHARS; i++) {
      const int code = (lcd->c[i] & 1) * 64 + (lcd->b[i] & 3) * 16 + (lcd->a[i] & 15);
      words[COCONUT_LCD_CHARS - 1 - i] = chargen[code] | lcd_punctuation[lcd->b[i] >> 2] |
                                         ((uint64_t)((lcd->ann >> i) & 1) * COCONUT_LCD_ANNUNCIATOR);
    }
  }
  if (memcmp(sim->display_words, words, sizeof words) != 0) {
    sim->display_changed = 1;
    memcpy(sim->display_words, words, sizeof words);
  }
}

// Whether the display words already show the LCD as it is; when not, what
// they will be made from is noted.
static bool lcd_words_current(sim_t* sim, coconut_lcd_t* lcd) {
  static_assert(offsetof(coconut_lcd_t, b) == offsetof(coconut_lcd_t, a) + COCONUT_LCD_CHARS &&
                    offsetof(coconut_lcd_t, c) == offsetof(coconut_lcd_t, b) + COCONUT_LCD_CHARS,
                "the character registers lie side by side");
  if (lcd->built && lcd->built_enable == lcd->enable && lcd->built_ann == lcd->ann &&
      lcd->built_chargen == sim->char_gen && memcmp(lcd->built_chars, lcd->a, sizeof lcd->built_chars) == 0)
    return true;
  lcd->built = true;
  lcd->built_enable = lcd->enable;
  lcd->built_ann = lcd->ann;
  lcd->built_chargen = sim->char_gen;
  memcpy(lcd->built_chars, lcd->a, sizeof lcd->built_chars);
  return false;
}

static void lcd_refresh(sim_t* sim, coconut_lcd_t* lcd) {
  if (!lcd_words_current(sim, lcd)) lcd_build_words(sim, lcd);
  sim_send_display(sim);
  lcd->count = COCONUT_LCD_REFRESH;
}

void coconut_lcd_refresh(sim_t* sim, chip_t* chip) { lcd_refresh(sim, (coconut_lcd_t*)chip->data); }

static void lcd_op_display_off(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  coconut_lcd_t* lcd = lcd_of(cpu);
  lcd->enable = 0;
  lcd->count = 2;
  nut_display_announce(sim, lcd->enable);
}

static void lcd_op_display_toggle(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  coconut_lcd_t* lcd = lcd_of(cpu);
  lcd->enable = !lcd->enable;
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
      lcd->built = false;
      lcd->enable = 0;
      nut_display_announce(sim, lcd->enable);
      lcd->count = 0;
      for (int i = 0; i < COCONUT_LCD_CHARS; i++) lcd->a[i] = lcd->b[i] = lcd->c[i] = 0;
      lcd->ann = 0;
      break;
    case EVENT_SLEEP:
      lcd->built = false;
      lcd_refresh(sim, lcd);
      nut_display_sleep_carry(sim, lcd->enable);
      break;
    case EVENT_WAKE:
    case EVENT_RESTORE_COMPLETED:
      lcd->built = false;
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
  nut_install_op(cpu, 0x2E0, lcd_op_display_off);
  nut_install_op(cpu, 0x320, lcd_op_display_toggle);
  nut_install_op(cpu, 0x3FC, lcd_op_compensation);
  nut_pf_attach(cpu, lcd->pf_addr, lcd_pf_read, lcd_pf_write_reg, lcd_pf_write_data);
  chip_t* chip = install_chip_record(sim, module, &coconut_lcd_descriptor, lcd);
  cpu->lcd_chip = chip;
  nut_pf_attach(cpu, lcd->aux_pf_addr, lcd_pf_ignore, lcd_pf_ignore, lcd_pf_ignore);
  return chip;
}
