// The HP-10's thermal printer, driven by the ACT itself: a 20-place print
// line filled from the right, its instructions, and the printed lines handed
// to the processor chip's output callback.
#include "core/printer/helios_glyphs.h"
#include "core/printer/printed_line.h"
#include "core/sim/sim.h"
#include "core/woodstock/woodstock_state.h"

// Printer code -> character of the printer's glyph set.
static const char hp10_charset[] = " Y=0LM 1G >2OH 3P *4RFZ5S?x6T  7%  8JX>9A#K.Bb/-Cc/+Dd #Ee  Iix ";
static_assert(sizeof hp10_charset == 65, "64 printer codes");

constexpr int HP10_PLACE_COLUMNS = 7;

void hp10_reset(woodstock_state_t* st) {
  st->s[5] = 1;
  for (uint8_t& code : st->hp10_buffer) code = HP10_BLANK;
  st->hp10_position = HP10_PLACES;
  st->hp10_lines = 0;
}

// Puts a character left of the last one; false when the line is full.
static bool put_char(woodstock_state_t* st, uint8_t code) {
  if (st->hp10_position == 0) return false;
  st->hp10_buffer[--st->hp10_position] = code & 63;
  return true;
}

void hp10_print_line(sim_t* sim, woodstock_state_t* st) {
  if (st->hp10_position >= HP10_PLACES) return;
  printed_line_t* line = printed_line_new(HP10_PLACES * HP10_PLACE_COLUMNS);
  if (line) {
    uint8_t* dots = printed_line_dots(line);
    for (int i = 0; i < HP10_PLACES; i++) {
      const uint8_t* glyph = helios_glyphs[(uint8_t)hp10_charset[st->hp10_buffer[i] & 63]];
      for (int col = 0; col < HELIOS_GLYPH_COLUMNS; col++) dots[HP10_PLACE_COLUMNS * i + 1 + col] = glyph[col];
    }
    sim_send_chip_output(sim, st->chip, line);
  }
  st->hp10_lines++;
  for (uint8_t& code : st->hp10_buffer) code = HP10_BLANK;
  st->hp10_position = HP10_PLACES;
}

// The model's identification in A[2..1].
static void op_hp10_model(sim_t*, woodstock_state_t* st, int) {
  st->a[2] = 0;
  st->a[1] = (st->variant & WS_VARIANT_ID_1) ? 1 : (st->variant & WS_VARIANT_ID_2) ? 2 : 4;
}

// C packed three digits to two characters, from digit 0 up, until the end
// code 63 (stored), digit 13 or a full line.
static void op_hp10_pack(sim_t*, woodstock_state_t* st, int) {
  for (int i = 0; i < DIGIT_REG_DIGITS; i += 3) {
    int d0 = st->c[i];
    int d1 = i + 1 < DIGIT_REG_DIGITS ? st->c[i + 1] : 0;
    int d2 = i + 2 < DIGIT_REG_DIGITS ? st->c[i + 2] : 0;
    uint8_t first = (uint8_t)(d0 + 16 * (d1 % 4));
    if (!put_char(st, first) || first == HP10_BLANK || i + 1 >= DIGIT_REG_DIGITS - 1) return;
    uint8_t second = (uint8_t)(d1 / 4 + 4 * d2);
    if (!put_char(st, second) || second == HP10_BLANK) return;
  }
}

// The decimal digits of C, from digit 0 up until a digit 15; a trailing
// blank left by a previous pack is taken back first.
static void op_hp10_digits(sim_t*, woodstock_state_t* st, int) {
  if (st->hp10_position <= HP10_PLACES - 1 && st->hp10_buffer[st->hp10_position] == HP10_BLANK) st->hp10_position++;
  for (int i = 0; i < DIGIT_REG_DIGITS && st->c[i] != 15; i++)
    if (!put_char(st, (uint8_t)(4 * st->c[i] + 3))) return;
}

static void op_hp10_print(sim_t* sim, woodstock_state_t* st, int) {
  hp10_print_line(sim, st);
  st->s[3] = 1;
}

static void op_hp10_print_key(sim_t* sim, woodstock_state_t* st, int) {
  hp10_print_line(sim, st);
  if (st->key_flag && st->key_buf > 0) st->s[3] = 1;
}

static void op_hp10_return(sim_t* sim, woodstock_state_t* st, int) {
  st->s[5] = 0;
  woodstock_return(sim, st);
}

// "register -> c 15", which in data register 255 reads the key latch.
static void op_hp10_register_15(sim_t* sim, woodstock_state_t* st, int) {
  if (st->ram_addr == 255) {
    int key = st->key_buf < 0 ? 0 : st->key_buf;
    st->c[2] = (uint8_t)((key >> 4) & 15);
    st->c[1] = (uint8_t)(key & 15);
    st->c[0] = 0;
    st->key_buf = -1;
    return;
  }
  st->ram_addr = (st->ram_addr & 0xF0) | 15;
  woodstock_load_c(sim, st, st->ram_addr, 15);
}

void hp10_install(woodstock_state_t* st) {
  st->op_table[00120] = op_hp10_model;
  st->op_table[01660] = op_hp10_pack;
  st->op_table[01720] = op_hp10_digits;
  st->op_table[01120] = op_hp10_print;
  st->op_table[01220] = op_hp10_print;
  st->op_table[01320] = op_hp10_print_key;
  st->op_table[01460] = op_hp10_return;
  st->op_table[01770] = op_hp10_register_15;
}
