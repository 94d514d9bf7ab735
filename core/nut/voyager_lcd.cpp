// The Voyager LCD: eleven digits of ten segments taken from data registers 9
// and 10, with display on, off, toggle and a blinking mode.
#include "core/nut/voyager_lcd.h"

#include <cstddef>
#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/nut_display.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

// The segment map and the built fields are not listed: the map is made from the definition at
// creation, and the event handler clears built.
static const register_descriptor_t voyager_lcd_registers[] = {
    {"enable", 1, 1, 2, offsetof(voyager_lcd_t, enable), 1, nullptr, nullptr, 0},
    {"blink", 1, 1, 2, offsetof(voyager_lcd_t, blink), 1, nullptr, nullptr, 0},
    {"blink_state", 1, 1, 2, offsetof(voyager_lcd_t, blink_state), 1, nullptr, nullptr, 0},
    {"blink_count", 8, 1, 10, offsetof(voyager_lcd_t, blink_count), 4, nullptr, nullptr, 0},
    {"count", 4, 1, 10, offsetof(voyager_lcd_t, count), 4, nullptr, nullptr, 0},
};

static int voyager_lcd_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data);

static const chip_descriptor_t voyager_lcd_descriptor = {
    .name = "Voyager LCD",
    .kind = CHIP_KIND_VOYAGER_LCD,
    .register_count = (int32_t)(sizeof voyager_lcd_registers / sizeof voyager_lcd_registers[0]),
    .registers = voyager_lcd_registers,
    .event = voyager_lcd_event};

// Opcode handlers receive the processor and not the chip, so they find the state through it. The
// cast relies on the display of this processor being a Voyager LCD.
static voyager_lcd_t* lcd_of(nut_cpu_t* cpu) { return (voyager_lcd_t*)nut_display_state(cpu); }

// Dark when disabled, and in the dark phase of blinking.
static bool lcd_shown(const voyager_lcd_t* lcd) { return lcd->enable && (!lcd->blink || lcd->blink_state); }

// Makes the word of each digit from the segment map. A display that is not shown skips the segment
// loop, so its words become 0. The change flag is set here but not cleared.
static void lcd_build_words(sim_t* sim, const voyager_lcd_t* lcd) {
  const nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  bool shown = cpu && lcd_shown(lcd);
  for (int r = 0; r < VOYAGER_LCD_DIGITS; r++) {
    uint64_t word = 0;
    for (int i = 0; shown && i < VOYAGER_LCD_SEGMENTS; i++) {
      const voyager_segment_t& seg = lcd->map[r][i];
      if (!seg.present) continue;
      // A segment's bit counts through the register's digits, four to a digit: bit 6 is bit 2 of
      // digit 1. Segment 9 is the annunciator and goes to its own bit; the others keep their
      // number as bit position.
      if ((cpu->ram[seg.reg][seg.bit / 4] >> (seg.bit % 4)) & 1) word |= i == 9 ? VOYAGER_LCD_ANNUNCIATOR : (uint64_t)1 << i;
    }
    if (sim->display_words[r] != word) sim->display_changed = 1;
    sim->display_words[r] = word;
  }
}

// Whether the display words already show what the registers hold; when not,
// what they will be made from is noted.
static bool lcd_words_current(sim_t* sim, voyager_lcd_t* lcd) {
  const nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  // With too many registers to watch nothing can be compared, so the words are made at every
  // refresh.
  if (!cpu || lcd->watched_count < 0) return false;
  bool shown = lcd_shown(lcd);
  bool same = lcd->built && lcd->built_shown == shown;
  for (int k = 0; same && k < lcd->watched_count; k++)
    same = memcmp(lcd->built_digits[k], cpu->ram[lcd->watched[k]], NUT_WSIZE) == 0;
  if (same) return true;
  // The new state is noted before the words exist, so a caller that gets false must build them at
  // once, or the next call would take old words for current.
  lcd->built = true;
  lcd->built_shown = shown;
  for (int k = 0; k < lcd->watched_count; k++) memcpy(lcd->built_digits[k], cpu->ram[lcd->watched[k]], NUT_WSIZE);
  return false;
}

// The blink phase must turn before the words are checked, because it decides whether segments are
// shown. A turn sets the count to 150 and this same refresh takes one off, so a phase lasts 150
// refreshes.
static void lcd_refresh(sim_t* sim, voyager_lcd_t* lcd) {
  if (lcd->blink && lcd->blink_count == 0) {
    lcd->blink_state = !lcd->blink_state;
    lcd->blink_count = VOYAGER_LCD_BLINK;
  }
  if (!lcd_words_current(sim, lcd)) lcd_build_words(sim, lcd);
  if (lcd->blink) lcd->blink_count--;
  sim_send_display(sim);
  lcd->count = VOYAGER_LCD_REFRESH;
}

void voyager_lcd_refresh(sim_t* sim, chip_t* chip) { lcd_refresh(sim, (voyager_lcd_t*)chip->data); }

// Blinking starts with a full lit phase, whatever phase an earlier blinking left behind.
static void lcd_op_blink_on(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  voyager_lcd_t* lcd = lcd_of(cpu);
  lcd->enable = 1;
  nut_display_announce(sim, lcd->enable);
  lcd->blink_count = VOYAGER_LCD_BLINK;
  lcd->count = 0;
  lcd->blink = 1;
  lcd->blink_state = 1;
}

static void lcd_op_display_off(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  voyager_lcd_t* lcd = lcd_of(cpu);
  lcd->enable = 0;
  nut_display_announce(sim, lcd->enable);
  // Ends blinking too, so a later toggle brings back a steady display.
  lcd->blink = 0;
  lcd->count = 2;
}

static void lcd_op_display_toggle(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  voyager_lcd_t* lcd = lcd_of(cpu);
  // Blinking is left as it is: a blinking display toggled off and on again goes on blinking.
  lcd->enable = !lcd->enable;
  nut_display_announce(sim, lcd->enable);
  lcd->count = 0;
}

static int voyager_lcd_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data) {
  voyager_lcd_t* lcd = (voyager_lcd_t*)chip->data;
  if (event == EVENT_CYCLE) {  // the event of every step, tested first
    if (nut_display_countdown(&lcd->count)) lcd_refresh(sim, lcd);
    return 0;
  }
  // Clearing built makes the next refresh rebuild the words even if registers and visibility are
  // unchanged.
  if (event != EVENT_DISPLAY_ENABLE && event != EVENT_KEY) lcd->built = false;  // words made afresh
  switch (event) {
    case EVENT_RESET:
      // The words are not touched here; the next refresh makes them blank.
      lcd->enable = 0;
      nut_display_announce(sim, lcd->enable);
      lcd->blink = 0;
      lcd->count = 0;
      break;
    case EVENT_SLEEP:
      // Refreshed directly, so the display shows the present registers without waiting for the
      // countdown.
      lcd_refresh(sim, lcd);
      nut_display_sleep_carry(sim, lcd->enable);
      break;
    case EVENT_WAKE:
      nut_display_announce(sim, lcd->enable);
      lcd_refresh(sim, lcd);
      break;
    case EVENT_RESTORE_STARTING:
      // The restore begins from a lit phase of full length.
      lcd->blink_state = 1;
      lcd->blink_count = VOYAGER_LCD_BLINK;
      break;
    case EVENT_RESTORE_COMPLETED:
      nut_display_announce(sim, lcd->enable);
      // Builds and sends the words without lcd_refresh, so neither the blink phase nor the
      // countdown moves.
      lcd_build_words(sim, lcd);
      sim_send_display(sim);
      break;
    default: break;
  }
  return 0;
}

// Register k x 16 + 8 reads as zeros and ignores writes.
static void lcd_read_zero(sim_t* sim, nut_cpu_t* cpu, int reg, uint8_t* digits) { memset(digits, 0, NUT_WSIZE); }
static void lcd_write_ignore(sim_t* sim, nut_cpu_t* cpu, int reg, const uint8_t* digits) {}

// Registers k x 16 + 9 and 10 read back with their low digits masked as the
// display driver returns them.
static void lcd_read_masked(sim_t* sim, nut_cpu_t* cpu, int reg, uint8_t* digits) {
  // Works on a copy: the stored register keeps its digits, and lcd_build_words, which reads the
  // RAM directly, shows them unmasked.
  memcpy(digits, cpu->ram[reg], NUT_WSIZE);
  uint8_t d1 = digits[1];
  // Registers 9 and 10 clear digit 0 and the low two bits of digit 1. In higher groups bit 2 of
  // digit 1 fills those bits: with digit 1 at 0xD, register 9 reads back 0xC and 0, register 25
  // reads 0xF and 15.
  if (reg >> 4 == 0) {
    digits[0] = 0;
    digits[1] = d1 & 0xC;
  } else {
    bool bit2 = (d1 & 4) != 0;
    digits[1] = (uint8_t)(bit2 ? ((d1 & 0xC) | 3) : (d1 & 0xC));
    digits[0] = bit2 ? 15 : 0;
  }
}

// Notes a register the map reads; -1 when there are too many to keep.
static void lcd_watch(voyager_lcd_t* lcd, int reg) {
  // Many segments share a register, so one already noted is not added again.
  for (int k = 0; k < lcd->watched_count; k++)
    if (lcd->watched[k] == reg) return;
  // Once the count is -1 it stays so until the map is built again.
  if (lcd->watched_count < 0 || lcd->watched_count == VOYAGER_LCD_WATCHED) {
    lcd->watched_count = -1;
    return;
  }
  lcd->watched[lcd->watched_count++] = (uint16_t)reg;
}

static void lcd_build_map(sim_t* sim, voyager_lcd_t* lcd) {
  lcd->watched_count = 0;
  for (int r = 0; r < VOYAGER_LCD_DIGITS; r++)
    for (int i = 0; i < VOYAGER_LCD_SEGMENTS; i++) {
      voyager_segment_t& seg = lcd->map[r][i];
      // An entry holds the register above the low eight bits and the bit number in them: 0x0906 is
      // register 9, bit 6. A negative entry means no segment, and without a definition the whole
      // map is empty.
      int entry = sim->calcdef ? calcdef_get_lcd_segment(sim->calcdef, r, i) : -1;
      int reg = entry >> 8, bit = entry & 0xff;
      // The limits keep later reads of cpu->ram inside the register file and inside one register.
      seg.present = entry >= 0 && reg < NUT_RAM_MAX && bit / 4 < NUT_WSIZE;
      seg.reg = seg.present ? (uint8_t)reg : 0;
      seg.bit = seg.present ? (uint8_t)bit : 0;
      if (seg.present) lcd_watch(lcd, reg);
    }
}

chip_t* voyager_lcd_create(sim_t* sim, plugged_module_t* module, int type, int32_t index, int32_t flags) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  // The last of the three registers must exist: index 2 takes registers 40 to 42.
  if (!cpu || index < 0 || index * 16 + VOYAGER_LCD_FIRST_REG + 2 >= NUT_RAM_MAX) return nullptr;
  chip_t* chip = nullptr;
  // Higher instances add registers but no chip, so they return null even when they succeed.
  if (index == 0) {
    sim->display_word_count = VOYAGER_LCD_DIGITS;
    nut_install_op(cpu, 0x030, lcd_op_blink_on);
    nut_install_op(cpu, 0x320, lcd_op_display_toggle);
    nut_install_op(cpu, 0x2E0, lcd_op_display_off);
    voyager_lcd_t* lcd = (voyager_lcd_t*)alloc_zeroed(sizeof(voyager_lcd_t));
    lcd_build_map(sim, lcd);
    chip = install_chip_record(sim, module, &voyager_lcd_descriptor, lcd);
    // Links the chip to the processor.
    cpu->lcd_chip = chip;
  }
  int base = index * 16 + VOYAGER_LCD_FIRST_REG;
  nut_create_ram(sim, base, 3);
  nut_ram_hook(cpu, base, lcd_read_zero, lcd_write_ignore);
  // These two have a read hook but no write hook; the masking is applied on reading.
  nut_ram_hook(cpu, base + 1, lcd_read_masked, nullptr);
  nut_ram_hook(cpu, base + 2, lcd_read_masked, nullptr);
  return chip;
}
