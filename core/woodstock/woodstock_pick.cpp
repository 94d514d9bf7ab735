// The PICK: keyboard buffer and printer interface of the Woodstock printing
// models. It adds its instructions and data register 255 to the ACT and
// times the printer with the ACT's per-word event.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "core/calcdef/calcdef.h"
#include "core/chips/register_bounds.h"
#include "core/printer/printed_line.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"
#include "core/woodstock/woodstock.h"
#include "core/woodstock/woodstock_pick.h"
#include "core/woodstock/woodstock_state.h"

// Keys and printing run as two separate paths through one pick_state_t. A key event fills a ring
// that the running program polls with a test opcode and empties by loading register 255. Print
// opcodes fill a line buffer from right to left and lengthen two countdowns; pick_cycle runs these
// down once per word and sends the line out when the longer one ends. pick_create puts the
// handlers into the ACT's tables, and pick_detach must take them out before the state is freed.
constexpr int PICK_CR_PER_CHAR = 50;
constexpr int PICK_HOME_PER_CHAR = 100;
constexpr int PICK_PLACE_COLUMNS = 7;
constexpr int PICK_KEY_REGISTER = 255;

// The opcodes the PICK adds, and their handlers below.
static const int pick_opcodes[PICK_OPCODE_COUNT] = {01120, 01220, 01320, 01420, 01520, 01620, 01720, 01660};

// Follows pick_chip without a test. The hooked handlers may rely on it, because pick_create sets
// it before hooking them and pick_detach clears it after unhooking them.
static pick_state_t* pick_of(const woodstock_state_t* st) { return (pick_state_t*)st->pick_chip->data; }

// An empty line is print_left equal to line_size, so line_size must be set before this runs.
static void pick_reset(pick_state_t* ps) {
  ps->key_count = ps->key_head = ps->key_tail = 0;
  ps->cr_timer = ps->home_timer = 0;
  ps->print_left = (uint8_t)ps->line_size;
}

static void pick_pulse(sim_t* sim, woodstock_state_t* st) { woodstock_pulse(sim, st->chip, 4); }

// Places left of print_left hold no character and are skipped. Each printed place gets its glyph
// in columns 2 to 6 of its seven.
static void pick_print_line(sim_t* sim, chip_t* chip, pick_state_t* ps) {
  printed_line_t* line = printed_line_new((uint32_t)(PICK_PLACE_COLUMNS * ps->line_size));
  if (line) {
    uint8_t* dots = printed_line_dots(line);
    for (int place = ps->print_left; place < ps->line_size; place++) {
      uint64_t glyph = ps->char_gen ? ps->char_gen[ps->print_buffer[place] & 63] : 0;
      for (int col = 0; col < 5; col++) {
        uint8_t column = 0;
        // Turns the glyph's rows into column bytes with row 0 in bit 6: glyph bit 4 is row 0,
        // column 0 and becomes 0x40 in the first column.
        for (int row = 0; row < 7; row++)
          if ((glyph >> (5 * row + (4 - col))) & 1) column |= (uint8_t)(1u << (6 - row));
        dots[PICK_PLACE_COLUMNS * place + 2 + col] = column;
      }
    }
    sim_send_chip_output(sim, chip, line);
  }
  // Empties the buffer even when no line could be made, so that later characters find room again.
  ps->print_left = (uint8_t)ps->line_size;
}

// The first character takes the rightmost place and later ones go to its left: with 20 places they
// land in 19, 18 and so on. A full line drops the character and leaves both countdowns alone.
static void pick_put_char(pick_state_t* ps, int code) {
  if (ps->print_left == 0) {
    report_warning("PICK printer buffer overflow\n");
    return;
  }
  ps->print_buffer[--ps->print_left] = (uint8_t)(code & 63);
  // Three characters sent at once to an idle printer give 150 and 300 words: the CR test succeeds
  // after 150, and the line prints after 300.
  ps->cr_timer = (uint16_t)(ps->cr_timer + PICK_CR_PER_CHAR);
  ps->home_timer = (uint16_t)(ps->home_timer + PICK_HOME_PER_CHAR);
}

static void warn_cr_pending(const pick_state_t* ps) {
  if (ps->cr_timer) diag_trace("PICK: printing chars while CR not seen?\n");
}

// The three tests answer only by a pulse; while the condition does not hold they do nothing, so a
// program can poll them.
static void op_pick_home(sim_t* sim, woodstock_state_t* st, int) {
  if (pick_of(st)->home_timer == 0) pick_pulse(sim, st);
}

static void op_pick_cr(sim_t* sim, woodstock_state_t* st, int) {
  if (pick_of(st)->cr_timer == 0) pick_pulse(sim, st);
}

static void op_pick_key(sim_t* sim, woodstock_state_t* st, int) {
  if (pick_of(st)->key_count) pick_pulse(sim, st);
}

// "pick print 0" to "pick print 3": digits of C in page p, up to a digit 15.
static void op_pick_print_digits(sim_t*, woodstock_state_t* st, int opcode) {
  pick_state_t* ps = pick_of(st);
  // Opcode 01420 shifted right by 6 is 12, giving page 0; 01720 gives 15, page 3.
  int page = ((opcode >> 6) - 12) & 3;
  warn_cr_pending(ps);
  // Digit 5 in page 2 becomes code 37. Digit 0 goes first and so ends up rightmost.
  for (int i = 0; i < DIGIT_REG_DIGITS && st->c[i] != 15; i++) pick_put_char(ps, 16 * page + st->c[i]);
}

// "pick print 6": six-bit characters of C from the low end, up to a 63.
static void op_pick_print_6(sim_t*, woodstock_state_t* st, int) {
  pick_state_t* ps = pick_of(st);
  warn_cr_pending(ps);
  uint64_t c = 0;
  // Digit 0 lands in the lowest four bits, since six-bit characters cross the digit borders.
  for (int i = DIGIT_REG_DIGITS - 1; i >= 0; i--) c = (c << 4) | st->c[i];
  for (int n = 0; n < 9; n++, c >>= 6) {
    int g = (int)(c & 63);
    if (g == 63) break;
    // The low two bits of the character select the page and the upper four the digit: 6 becomes 16
    // * 2 + 1 = 33.
    pick_put_char(ps, 16 * (g % 4) + g / 4);
  }
}

const woodstock_op_fn pick_test_handlers[3] = {op_pick_home, op_pick_cr, op_pick_key};

// Runs parallel to pick_opcodes and saved_ops: the same index must mean the same opcode in all
// three.
static const woodstock_op_fn pick_handlers[PICK_OPCODE_COUNT] = {
    op_pick_home,         op_pick_cr,           op_pick_key,          op_pick_print_digits,
    op_pick_print_digits, op_pick_print_digits, op_pick_print_digits, op_pick_print_6};

// Load of data register 255: the next key of the ring into C[2..1].
static void pick_read_key(sim_t*, woodstock_state_t* st, int) {
  pick_state_t* ps = pick_of(st);
  // With an empty ring the entry at the head is still loaded, but count and head stay put.
  uint8_t key = ps->keycode[ps->key_head];
  if (ps->key_count) {
    ps->key_count--;
    ps->key_head = (uint8_t)((ps->key_head + 1) % PICK_KEYS);
  }
  reg_zero(st->c, 0, DIGIT_REG_DIGITS - 1);
  // Key 0x3a gives C[1] = 10 and C[2] = 3; the other digits are zero.
  st->c[1] = key & 15;
  st->c[2] = (key >> 4) & 15;
}

static void pick_key(pick_state_t* ps, int code) {
  // A full ring keeps the older keys. Head equals tail both when full and when empty, so only
  // key_count tells them apart.
  if (ps->key_count >= PICK_KEYS) {
    diag_trace("PICK key buffer overflow, key %02x discarded\n", (unsigned)code);
    return;
  }
  ps->keycode[ps->key_tail] = (uint8_t)code;
  ps->key_count++;
  ps->key_tail = (uint8_t)((ps->key_tail + 1) % PICK_KEYS);
}

static void pick_detach(sim_t* sim, pick_state_t* ps) {
  woodstock_state_t* st = woodstock_state_of(sim);
  // A PICK that a newer one has replaced must not undo the newer one's hooks.
  if (!st || !st->pick_chip || st->pick_chip->data != ps) return;
  woodstock_unhook_ops(st, pick_opcodes, PICK_OPCODE_COUNT, ps->saved_ops);
  woodstock_release_register(st, PICK_KEY_REGISTER);
  st->pick_chip = nullptr;
}

static int pick_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void*) {
  pick_state_t* ps = (pick_state_t*)chip->data;
  if (!ps) return 0;
  switch (event) {
    case EVENT_RESET:
    case EVENT_WAKE:
      pick_reset(ps);
      break;
    case EVENT_CYCLE:
      pick_cycle(sim, chip);
      break;
    case EVENT_KEY:
      if (arg1 < 0 || arg1 > 255) {
        diag_trace("PICK key code %d out of range\n", arg1);
        return -1;
      }
      // Only a nonzero arg2 enters the key; zero is accepted and ignored.
      if (arg2) pick_key(ps, arg1);
      break;
    case EVENT_PRINTER_KEY:
      if (woodstock_state_t* st = woodstock_state_of(sim)) chip_event(sim, st->chip, EVENT_SET_FLAG, 1, arg1, nullptr);
      break;
    case EVENT_REMOVING:
      // Detaching comes before the free because the handlers to restore are kept in ps.
      pick_detach(sim, ps);
      free(ps);
      chip->data = nullptr;
      break;
    default:
      break;
  }
  return 0;
}

void pick_cycle(sim_t* sim, chip_t* chip) {
  pick_state_t* ps = (pick_state_t*)chip->data;
  if (ps->cr_timer) ps->cr_timer--;
  // Prints only on the step from 1 to 0, so an idle countdown does not print again.
  if (ps->home_timer && --ps->home_timer == 0) pick_print_line(sim, chip, ps);
}

// Has its own setter because the limit is line_size, known only at run time, while the other
// fields have constant limits.
static bool print_left_set(sim_t*, chip_t* chip, void* element, size_t, uint64_t value, int) {
  if (value > (uint64_t)((pick_state_t*)chip->data)->line_size) return false;
  *(uint8_t*)element = (uint8_t)value;
  return true;
}

#define PICK_VALUE(name, field, width, elements, max)                                                     \
  {name, width, elements, 16, offsetof(pick_state_t, field), sizeof(pick_state_t::field) / (elements), nullptr, \
   bounded_set, max}

// These limits hold for each value alone; pick_state_valid checks how the values fit together.
static const register_descriptor_t pick_registers[] = {
    PICK_VALUE("key_count", key_count, 3, 1, PICK_KEYS),
    PICK_VALUE("key_head", key_head, 3, 1, PICK_KEYS - 1),
    PICK_VALUE("key_tail", key_tail, 3, 1, PICK_KEYS - 1),
    PICK_VALUE("keycode", keycode, 8, PICK_KEYS, 255),
    {"print_left", 5, 1, 16, offsetof(pick_state_t, print_left), 1, nullptr, print_left_set, 0},
    PICK_VALUE("print_buffer", print_buffer, 6, PICK_MAX_PLACES, 63),
    PICK_VALUE("cr_timer", cr_timer, 11, 1, PICK_CR_PER_CHAR * PICK_MAX_PLACES),
    PICK_VALUE("home_timer", home_timer, 12, 1, PICK_HOME_PER_CHAR * PICK_MAX_PLACES),
};

static const chip_descriptor_t pick_descriptor = {
    .name = "PICK",
    .kind = CHIP_KIND_PICK,
    .register_count = (int32_t)(sizeof pick_registers / sizeof pick_registers[0]),
    .registers = pick_registers,
    .event = pick_event};

chip_t* pick_create(sim_t* sim, plugged_module_t* module, int, int32_t, int32_t) {
  woodstock_state_t* st = woodstock_host(sim, "PICK");
  if (!st) return nullptr;
  pick_state_t* ps = (pick_state_t*)alloc_zeroed(sizeof(pick_state_t));
  ps->line_size = sim->platform == PLATFORM_CLYDE ? PICK_MAX_PLACES : PICK_MAX_PLACES - 1;
  // Without a character generator the line is still printed, with blank glyphs.
  ps->char_gen = sim->calcdef ? calcdef_get_chargen(sim->calcdef, "pick") : nullptr;
  chip_t* chip = install_chip_record(sim, module, &pick_descriptor, ps);
  // An earlier PICK has to unhook first, or saved_ops would keep its handlers instead of the
  // ACT's.
  if (st->pick_chip) pick_detach(sim, (pick_state_t*)st->pick_chip->data);
  st->pick_chip = chip;
  woodstock_hook_ops(st, pick_opcodes, PICK_OPCODE_COUNT, pick_handlers, ps->saved_ops);
  woodstock_claim_register(st, PICK_KEY_REGISTER, pick_read_key, woodstock_ram_store_nothing);
  pick_reset(ps);
  chip_event(sim, st->chip, EVENT_SET_FLAG, 1, 0, nullptr);
  return chip;
}

bool pick_key_none(sim_t* sim) {
  woodstock_state_t* st = woodstock_state_of(sim);
  return !st || !st->pick_chip || pick_of(st)->key_count == 0;
}

// Head, count and tail must agree: head 5 with 4 keys needs tail (5 + 4) % 7 = 2. The timers are
// held to this model's line_size, which can be tighter than the register limits.
bool pick_state_valid(sim_t*, chip_t* chip) {
  const pick_state_t* ps = chip ? (const pick_state_t*)chip->data : nullptr;
  if (!ps) return false;
  return ps->key_head < PICK_KEYS && ps->key_tail < PICK_KEYS && ps->key_count <= PICK_KEYS &&
         ps->key_tail == (ps->key_head + ps->key_count) % PICK_KEYS && ps->print_left <= ps->line_size &&
         ps->cr_timer <= PICK_CR_PER_CHAR * ps->line_size && ps->home_timer <= PICK_HOME_PER_CHAR * ps->line_size;
}
