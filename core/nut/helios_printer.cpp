// The Helios printer chip: peripheral-9 words, the byte buffer, and the
// rendering of one paper line from characters, blanks, dot columns and mode
// bytes.
#include "core/nut/helios_printer.h"

#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "core/chips/chip.h"
#include "core/nut/nut_cpu.h"
#include "core/printer/helios_glyphs.h"
#include "core/printer/printed_line.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

namespace {

// Runs the printer end of the HP-41's peripheral-9 link. helios_peripheral takes the processor's
// instruction words; a send word passes a byte from C to send_byte, which treats it as a command
// from 0xE0 up and otherwise puts it in the buffer. print_buffer has render_line turn buffered
// bytes into one line of dot columns, sends the line out and moves the bytes not taken to the
// front. The mode is held twice: status bits keep the one a fresh line starts with, h->mode the
// one in force while rendering.
enum : uint8_t {
  BYTE_PRINT = 0xE0,
  BYTE_PRINT_RIGHT = 0xE8,
  BYTE_SELF_TEST_1 = 252,
  BYTE_SELF_TEST_2 = 253,
  BYTE_COMMAND_CLEAR = 254,
  BYTE_MODE_FIRST = 208,
  BYTE_SKIP_CHARS = 0xA0,    // 0xA0 + n: n blank characters
  BYTE_SKIP_COLUMNS = 0xB8,  // 0xB8 + n: n blank columns
  BYTE_SKIP_CHARS_LAST = 183,
  BYTE_SKIP_COLUMNS_LAST = 191
};

enum { WORD_SEND = 0x007, WORD_READ_STATUS = 0x03A, WORD_END = 0x005, FLAG_TEST = 3, FULL_RETRIES = 4 };

bool status_bit(const helios_t* h, int k) { return (h->status >> k) & 1; }

void set_status_bit(helios_t* h, int k, bool on) {
  if (on)
    h->status = (uint16_t)(h->status | (1u << k));
  else
    h->status = (uint16_t)(h->status & ~(1u << k));
}

// Sets *chip only when a printer is attached, so callers must test the returned state before they
// use it.
helios_t* helios_of_sim(sim_t* sim, chip_t** chip) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || !cpu->printer_chip) return nullptr;
  *chip = cpu->printer_chip;
  return (helios_t*)cpu->printer_chip->data;
}

// The dot columns of one line and the place of the next item.
struct line_builder_t {
  uint8_t dots[HELIOS_LINE_COLUMNS];
  int used;
};

bool fits(const line_builder_t* line, int columns) { return line->used + columns <= HELIOS_LINE_COLUMNS; }

// Does no bounds check: callers must first ask fits() for the full width, doubled when twice is
// set.
void put_column(line_builder_t* line, uint8_t dots, bool twice) {
  line->dots[line->used++] = dots;
  if (twice) line->dots[line->used++] = dots;
}

// A character is its glyph between two blank columns, which must add up to HELIOS_CHAR_COLUMNS for
// the width checks in render_line to hold. A null glyph gives a blank of the same width.
void put_char(line_builder_t* line, const uint8_t* glyph, bool twice) {
  put_column(line, 0, twice);
  for (int c = 0; c < HELIOS_GLYPH_COLUMNS; c++) put_column(line, glyph ? glyph[c] : 0, twice);
  put_column(line, 0, twice);
}

// Renders bytes from the front of the buffer into one line; returns how many
// bytes it took. Blank-run bytes count down in place, so a run that does not
// fit goes on at the start of the next line.
int render_line(helios_t* h, line_builder_t* line) {
  int i = 0;
  while (i < h->count) {
    uint8_t b = h->buffer[i];
    // Read again for every byte, since a mode byte earlier in the same line may have changed it.
    // At 7 columns a character, 24 fit on a line, or 12 at double width.
    bool twice = (h->mode & HELIOS_MODE_DOUBLE) != 0;
    int char_width = HELIOS_CHAR_COLUMNS * (twice ? 2 : 1);
    // A run counted down to zero, or sent as zero, is used up here without printing anything.
    if (b == BYTE_SKIP_CHARS || b == BYTE_SKIP_COLUMNS) {
      i++;
    } else if (b > BYTE_SKIP_CHARS && b <= BYTE_SKIP_CHARS_LAST) {
      if (!fits(line, char_width)) break;
      put_char(line, nullptr, twice);
      // i stays put, so the same byte comes round again: 0xA3 prints a blank as 0xA3, 0xA2 and
      // 0xA1, then is dropped as 0xA0.
      h->buffer[i]--;
    } else if (b > BYTE_SKIP_COLUMNS && b <= BYTE_SKIP_COLUMNS_LAST) {
      if (!fits(line, twice ? 2 : 1)) break;
      put_column(line, 0, twice);
      h->buffer[i]--;
    } else if (b >= 128) {
      // Takes in every remaining byte from 128 up, not just those from BYTE_MODE_FIRST; the low
      // three bits are the HELIOS_MODE_ bits.
      h->mode = b & 7;
      i++;
    } else if (h->mode & HELIOS_MODE_COLUMN) {
      if (!fits(line, twice ? 2 : 1)) break;
      put_column(line, b, twice);
      i++;
    } else {
      if (!fits(line, char_width)) break;
      // Adding 32 turns 'A' (65) into 'a' (97); other codes are not changed by the lower-case
      // mode.
      int code = (h->mode & HELIOS_MODE_LOWER) && b >= 'A' && b <= 'Z' ? b + 32 : b;
      put_char(line, helios_glyphs[code], twice);
      i++;
    }
  }
  return i;
}

void print_buffer(sim_t* sim, chip_t* chip, helios_t* h, bool right) {
  // A count beyond the buffer would make render_line read past its end, so the contents are
  // dropped and no line is printed.
  if (h->count > HELIOS_BUFFER) {
    h->count = 0;
    set_status_bit(h, HELIOS_STATUS_EMPTY, true);
    return;
  }
  line_builder_t line{};
  // With an empty buffer this takes nothing, and a blank line is still sent.
  int taken = render_line(h, &line);
  printed_line_t* out = printed_line_new(HELIOS_LINE_COLUMNS);
  if (out) {
    // Right-justified, a line of 70 used columns starts at column 98.
    int shift = right ? HELIOS_LINE_COLUMNS - line.used : 0;
    memcpy(printed_line_dots(out) + shift, line.dots, (size_t)line.used);
    sim_send_chip_output(sim, chip, out);
  }
  // The buffer is consumed even if no line could be allocated. What did not fit, including a
  // partly counted blank run, starts the next line.
  memmove(h->buffer, h->buffer + taken, (size_t)(h->count - taken));
  h->count = (uint8_t)(h->count - taken);
  if (h->count == 0) set_status_bit(h, HELIOS_STATUS_EMPTY, true);
}

void send_command(sim_t* sim, chip_t* chip, helios_t* h, uint8_t b) {
  if (b == BYTE_PRINT || b == BYTE_PRINT_RIGHT)
    print_buffer(sim, chip, h, b == BYTE_PRINT_RIGHT);
  else if (b == BYTE_SELF_TEST_1 || b == BYTE_SELF_TEST_2)
    diag_trace("Helios: ROM self-test command %02x\n", b);
  else if (b >= BYTE_COMMAND_CLEAR)
    set_status_bit(h, HELIOS_STATUS_COMMAND_BIT, b & 1);
  else
    diag_trace("Helios: unknown command %02x\n", b);
}

void send_byte(sim_t* sim, chip_t* chip, helios_t* h, uint8_t b) {
  // The sink sees the byte before it is acted on, so it also gets commands and bytes that a full
  // buffer loses.
  if (h->sink) h->sink(h->sink_context, b);
  set_status_bit(h, HELIOS_STATUS_PRINTED, b == BYTE_PRINT || b == BYTE_PRINT_RIGHT);
  if (b >= BYTE_PRINT) {
    send_command(sim, chip, h, b);
    return;
  }
  // The first byte into an empty buffer starts from the mode recorded in the status bits; while
  // bytes remain, h->mode carries over from line to line.
  if (h->count == 0) {
    h->mode = (uint8_t)(status_bit(h, HELIOS_STATUS_MODE_DOUBLE) * HELIOS_MODE_DOUBLE +
                        status_bit(h, HELIOS_STATUS_MODE_COLUMN) * HELIOS_MODE_COLUMN +
                        status_bit(h, HELIOS_STATUS_MODE_LOWER) * HELIOS_MODE_LOWER);
    set_status_bit(h, HELIOS_STATUS_EMPTY, false);
  }
  bool right = status_bit(h, HELIOS_STATUS_JUSTIFY);
  // A print may free no room: a leading run of 23 double-width blanks puts 12 on the first line
  // and keeps its byte in the buffer. The next print finishes the run, hence several tries.
  for (int k = 0; k < FULL_RETRIES && h->count >= HELIOS_BUFFER; k++) print_buffer(sim, chip, h, right);
  if (h->count >= HELIOS_BUFFER) return;  // still full: the byte is lost
  h->buffer[h->count++] = b;
  // A mode byte is buffered to take effect at its place in the line, and is also recorded in the
  // status bits for lines begun from an empty buffer.
  if (b >= BYTE_MODE_FIRST) {
    set_status_bit(h, HELIOS_STATUS_MODE_DOUBLE, (b >> 2) & 1);
    set_status_bit(h, HELIOS_STATUS_MODE_COLUMN, (b >> 1) & 1);
    set_status_bit(h, HELIOS_STATUS_MODE_LOWER, b & 1);
  }
  if (h->count == HELIOS_BUFFER) print_buffer(sim, chip, h, right);
}

// The return value matters only for flag tests; the other words return false.
bool helios_peripheral(sim_t* sim, int word) {
  chip_t* chip = nullptr;
  helios_t* h = helios_of_sim(sim, &chip);
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!h || !cpu) return false;
  // Bits 6 to 9 carry the flag number: word 0x083 tests flag 2.
  if ((word & 0x3f) == FLAG_TEST) {
    int n = (word >> 6) & 15;
    if (n < 3) return (h->flags >> n) & 1;
    diag_trace("Helios testing unknown flag %d\n", n);
  } else if (word == WORD_SEND) {
    send_byte(sim, chip, h, (uint8_t)(cpu->c[1] * 16 + cpu->c[0]));
    return false;
  } else if (word == WORD_READ_STATUS) {
    // Status goes into C digits 13 to 10, highest nibble first, with the rest zero. Just after a
    // reset it is 0x0300, so digit 12 reads 3.
    memset(cpu->c, 0, NUT_WSIZE);
    cpu->c[13] = (uint8_t)((h->status >> 12) & 15);
    cpu->c[12] = (uint8_t)((h->status >> 8) & 15);
    cpu->c[11] = (uint8_t)((h->status >> 4) & 15);
    cpu->c[10] = (uint8_t)(h->status & 15);
    return false;
  } else if (word == WORD_END) {
    return false;
  }
  diag_trace("Helios unrecognized instruction %04x at addr %04x\n", (unsigned)word, (unsigned)cpu->inst_addr);
  return false;
}

void helios_reset(helios_t* h) {
  h->status = (uint16_t)(1u << HELIOS_STATUS_EMPTY | 1u << HELIOS_STATUS_RESET);
  h->count = 0;
  // Clears flag 0 and sets flags 1 and 2. The sink is left in place, and h->mode is set again by
  // the next buffered byte.
  h->flags = (uint8_t)((h->flags & 0xF8) | 6);
}

void set_mode(helios_t* h, int m) {
  switch (m) {
    case 0:
      set_status_bit(h, HELIOS_STATUS_MODE_TRACE, false);
      set_status_bit(h, HELIOS_STATUS_MODE_NORM, false);
      break;
    case 1:
      set_status_bit(h, HELIOS_STATUS_MODE_TRACE, true);
      set_status_bit(h, HELIOS_STATUS_MODE_NORM, false);
      break;
    case 2:
      set_status_bit(h, HELIOS_STATUS_MODE_NORM, true);
      set_status_bit(h, HELIOS_STATUS_MODE_TRACE, false);
      break;
    default: diag_trace("helios: invalid mode %d\n", m); break;
  }
}

int helios_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data) {
  helios_t* h = (helios_t*)chip->data;
  // Also covers events that arrive after removal, when data is null.
  if (event == EVENT_CYCLE || !h) return 0;
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  switch (event) {
    case EVENT_RESET: helios_reset(h); break;
    case EVENT_PRINTER_MODE: set_mode(h, arg1); break;
    case EVENT_PRINTER_KEY2:
    case EVENT_PRINTER_KEY:
      set_status_bit(h, event == EVENT_PRINTER_KEY2 ? HELIOS_STATUS_KEY_PRINT : HELIOS_STATUS_KEY_ADVANCE, arg1 != 0);
      // Wakes the processor when either key is down after the change; releasing the last one does
      // not.
      if (cpu && (status_bit(h, HELIOS_STATUS_KEY_PRINT) || status_bit(h, HELIOS_STATUS_KEY_ADVANCE))) cpu->awake = 1;
      break;
    case EVENT_REMOVING:
      // Detaches only if the processor still points at this chip, so a different printer chip
      // keeps its hook.
      if (cpu && cpu->printer_chip == chip) {
        cpu->printer_chip = nullptr;
        nut_pf_instr_attach(cpu, HELIOS_PERIPHERAL, nullptr);
      }
      free(h);
      chip->data = nullptr;
      break;
    default: break;
  }
  return 0;
}

// The byte count indexes the buffer: larger values are refused.
bool set_count(sim_t* sim, chip_t* chip, void* element, size_t size, uint64_t value, int count) {
  if (value > (uint64_t)count) return false;
  register_default_set(element, size, value);
  return true;
}

const register_descriptor_t helios_registers[] = {
    {"flags", 3, 1, 2, offsetof(helios_t, flags), 1, nullptr, nullptr, 0},
    {"status", 16, 1, 2, offsetof(helios_t, status), 2, nullptr, nullptr, 0},
    {"mode", 3, 1, 16, offsetof(helios_t, mode), 1, nullptr, nullptr, 0},
    {"count", 8, 1, 16, offsetof(helios_t, count), 1, nullptr, set_count, HELIOS_BUFFER},
    {"buffer", 8, HELIOS_BUFFER, 16, offsetof(helios_t, buffer), 1, nullptr, nullptr, 0},
};

const chip_descriptor_t helios_descriptor = {
    "Helios printer", CHIP_KIND_HELIOS, (int32_t)(sizeof helios_registers / sizeof helios_registers[0]),
    helios_registers, helios_event};

}  // namespace

helios_t* helios_of_chip(chip_t* chip) {
  // The descriptor's address identifies the chip type, which makes the cast of data valid.
  return chip && chip->descriptor == &helios_descriptor ? (helios_t*)chip->data : nullptr;
}

chip_t* helios_create(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || sim->arch != ARCH_NUT) {
    diag_error("Helios only supports Nut architecture\n");
    return nullptr;
  }
  // Both printers would answer on peripheral 9, so only one may be attached.
  if (cpu->infrared_chip) {
    diag_error("Helios printer not added: the infrared printer module holds peripheral 9\n");
    return nullptr;
  }
  helios_t* h = (helios_t*)alloc_zeroed(sizeof(helios_t));
  chip_t* chip = install_chip_record(sim, module, &helios_descriptor, h);
  // helios_peripheral finds its state through printer_chip, so this is set before the hook is
  // attached.
  cpu->printer_chip = chip;
  nut_pf_instr_attach(cpu, HELIOS_PERIPHERAL, helios_peripheral);
  helios_reset(h);
  return chip;
}
