// The Coconut LCD: the HP-41 display driver on the Nut peripheral bus.
#pragma once
#include <array>
#include <cstdint>

struct sim_t;
struct chip_t;
struct plugged_module_t;
struct nut_cpu_t;

enum {
  COCONUT_LCD_CHARS = 12,
  COCONUT_LCD_PF_ADDR = 0xFD,
  COCONUT_LCD_AUX_PF_ADDR = 0x10,
  COCONUT_LCD_REFRESH = 15  // steps between refreshes of the display words
};

// Display word bits.
enum : uint64_t {
  COCONUT_LCD_PERIOD = 1u << 14,
  COCONUT_LCD_COMMA_TAIL = 1u << 15,
  COCONUT_LCD_COLON_DOT = 1u << 16,
  COCONUT_LCD_ANNUNCIATOR = 1u << 17
};

// A value of coconut_lcd_t::made_from[2] that no registers give.
enum : uint64_t { COCONUT_LCD_NOT_MADE = 1ull << 62 };

struct coconut_lcd_t {
  uint8_t pf_addr;
  uint8_t aux_pf_addr;
  uint8_t enable;
  int32_t count;
  uint8_t a[COCONUT_LCD_CHARS];  // low 4 bits of each character code
  uint8_t b[COCONUT_LCD_CHARS];  // bits 0..1: code bits 4..5; bits 2..3: punctuation
  uint8_t c[COCONUT_LCD_CHARS];  // bit 0: code bit 6
  uint16_t ann;
  // Set by everything that changes what the display words are made from (a
  // register write or a rotating read through the bus, the display
  // operations, a register written by name, the chip's events); a refresh
  // builds the words only while it is set or the generator changed.
  bool dirty;
  // What the simulator's display words were last made from: the positions'
  // glyph numbers packed as the refresh packs them, with enable
  // (COCONUT_LCD_NOT_MADE while there are no such words). Words are made
  // again only when these changed.
  uint64_t made_from[3];
  // A hand-off was made (before the first, nothing is known of the words
  // against an earlier one).
  bool handed;
  const uint64_t* built_chargen;
  // The word of a character with its annunciator, by annunciator x 512 +
  // (c AND 1) x 256 + b x 16 + a: made again from the generator whenever
  // that changes.
  bool glyphs_built;
  uint64_t glyphs[1024];
};

// The display words made from the LCD's registers (again only when they
// were marked changed) and handed over; the countdown starts again.
void coconut_lcd_refresh(sim_t* sim, chip_t* chip);

// Whether the processor's peripheral address pf is this LCD's, writes with C
// packed included (no other chip took the address over).
bool coconut_lcd_at(const nut_cpu_t* cpu, unsigned pf);

// Register write n (0..15) by n: the characters from C packed a digit per
// nibble.
typedef void (*coconut_lcd_write_fn)(coconut_lcd_t* lcd, uint64_t c);
extern const std::array<coconut_lcd_write_fn, 16> coconut_lcd_packed_writes;

// Register write n (0..15) with C packed, marking the words for a rebuild.
inline void coconut_lcd_write_packed(coconut_lcd_t* lcd, unsigned n, uint64_t c) {
  lcd->dirty = true;
  coconut_lcd_packed_writes[n](lcd, c);
}

// Chip-type create function of "coconut_lcd": only instance 0 makes a chip.
chip_t* coconut_lcd_create(sim_t* sim, plugged_module_t* module, int type, int32_t index, int32_t flags);
