// The Voyager LCD: display driver of the 10C to 16C, shown from three data
// registers of the Nut's RAM through the definition's segment map.
#pragma once
#include <cstdint>

struct sim_t;
struct chip_t;
struct plugged_module_t;

enum {
  VOYAGER_LCD_DIGITS = 11,
  VOYAGER_LCD_SEGMENTS = 10,
  VOYAGER_LCD_REFRESH = 15,  // steps between refreshes
  VOYAGER_LCD_BLINK = 150,   // refreshes per blinking phase
  VOYAGER_LCD_FIRST_REG = 8,  // display registers k x 16 + 8 .. k x 16 + 10
  VOYAGER_LCD_WATCHED = 4     // RAM registers whose digits the last words are kept with
};

enum : uint64_t { VOYAGER_LCD_ANNUNCIATOR = 1u << 17 };

struct voyager_segment_t {
  bool present;
  uint8_t reg;  // RAM register
  uint8_t bit;  // bit (bit mod 4) of digit (bit / 4)
};

struct voyager_lcd_t {
  uint8_t enable;
  int32_t count;
  uint8_t blink;
  uint8_t blink_state;
  int32_t blink_count;
  voyager_segment_t map[VOYAGER_LCD_DIGITS][VOYAGER_LCD_SEGMENTS];
  // The RAM registers the map reads (-1: more than VOYAGER_LCD_WATCHED, the
  // words are made at every refresh), and what the display words were last
  // made from: whether the segments were shown and those registers' digits.
  int8_t watched_count;
  uint16_t watched[VOYAGER_LCD_WATCHED];
  bool built;
  bool built_shown;
  uint8_t built_digits[VOYAGER_LCD_WATCHED][14];
};

// The refresh of the display words (made again only when what they show
// changed), their hand-over and the countdown's new start.
void voyager_lcd_refresh(sim_t* sim, chip_t* chip);

// Chip-type create function of "voyager_r2d2": every instance adds its three
// display registers; instance 0 also makes the display chip (the result).
chip_t* voyager_lcd_create(sim_t* sim, plugged_module_t* module, int type, int32_t index, int32_t flags);
