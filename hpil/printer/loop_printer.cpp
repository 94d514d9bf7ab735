/*
 * Plays a printer on an HP-IL loop and turns the characters it receives into dot lines. Each frame
 * enters loop_printer_frame, which sorts it by class and returns the frame to pass on, changed
 * only when the printer answers or takes an address. Commands set the listener or talker role, and
 * that role decides what later ready and data frames do. Data heard as listener goes to the
 * character callback; loop_printer_take fits it, gathering a line until a control character or a
 * full buffer prints it.
 */
#include "hpil/printer/loop_printer.h"

#include <cstdlib>
#include <cstring>

#include "core/printer/helios_glyphs.h"
#include "core/printer/printed_line.h"

namespace {

enum : int32_t {
  LISTENER = 0x80,
  TALKER = 0x40,
  ANSWERING = 0xC0,
  STATUS = 16,
  ACCESSORY = 0x40,
  AUTO_ADDRESS = 4,
  ADDRESS_BITS = 0x1F,
  ASSIGNED = 0x80
};

const char id_text[] = "LPRTER1";

// As talker with an answer out, each data frame coming back is replaced by the next one. After SDI
// sends 'L', the returns bring 'P' to '1'; the next finds the terminating zero, resets id_position
// and sends ETO. One-byte answers leave id_position at 0, so ETO follows at once.
hpil_frame_t data_frame(loop_printer_t* p, hpil_frame_t f) {
  if (!(p->state & LISTENER)) return f;
  if (p->state & TALKER) {
    if (p->id_position) {
      char c = id_text[p->id_position];
      if (c) {
        f = (hpil_frame_t)(uint8_t)c;
        p->id_position++;
      } else {
        p->id_position = 0;
      }
    }
    if (p->id_position == 0) {
      p->state = TALKER;
      f = HPIL_ETO;
    }
    return f;
  }
  if (p->character) p->character(p->context, (uint8_t)f);
  return f;
}

// Bits 5 to 7 pick the group and the low five bits the address: 424 hex is group 1, address 4.
void command(loop_printer_t* p, hpil_frame_t f) {
  int n = f & ADDRESS_BITS;
  bool own = n == (p->address & ADDRESS_BITS);
  switch ((f >> 5) & 7) {
    case 1:
      if (f == HPIL_UNL) {
        if (!(p->state & TALKER)) p->state = 0;
      } else if (own) {
        p->state = LISTENER;
      }
      break;
    case 2:
      if (own && f != HPIL_UNT)
        p->state = TALKER;
      else if (p->state & TALKER)
        p->state = 0;
      break;
    case 4:
      if (f == HPIL_IFC) p->state = 0;
      // Also clears the ASSIGNED bit, so the next auto address frame can assign again.
      if (f == HPIL_AAU) p->address = AUTO_ADDRESS;
      break;
    default: break;
  }
}

hpil_frame_t ready(loop_printer_t* p, hpil_frame_t f) {
  if (f < HPIL_AAD) {
    if (!(p->state & TALKER)) return f;
    switch (f) {
      case HPIL_NRD: p->id_position = 0; return f;
      case HPIL_SST:
        p->status = STATUS;
        p->state = ANSWERING;
        return 0x010;
      case HPIL_SDI:
        p->id_position = 1;
        p->state = ANSWERING;
        return (hpil_frame_t)id_text[0];
      case HPIL_SAI: p->state = ANSWERING; return ACCESSORY;
      default: return f;
    }
  }
  // Takes the offered address and passes on the next: 583 hex stores 83, with ASSIGNED set, and
  // returns 584.
  if (f <= HPIL_AAD + 0x1D && !(p->address & ASSIGNED)) {
    p->address = f & 0xFF;
    return (hpil_frame_t)(f + 1);
  }
  return f;
}

}  // namespace

void loop_printer_init(loop_printer_t* p) { memset(p, 0, sizeof *p); }

int32_t loop_printer_frame(void* user, hpil_frame_t frame) {
  loop_printer_t* p = (loop_printer_t*)user;
  hpil_frame_t f = frame & (HPIL_FRAME_LIMIT - 1);
  switch (hpil_frame_class(f)) {
    case HPIL_DATA: return data_frame(p, f);
    case HPIL_COMMAND: command(p, f); return f;
    case HPIL_READY: return ready(p, f);
    default: return f;
  }
}

void loop_printer_print_line(loop_printer_lines_t* lines) {
  int32_t n = lines->length;
  lines->length = 0;
  printed_line_t* line = printed_line_new(LOOP_PRINTER_COLUMNS);
  if (!line) return;
  uint8_t* dots = printed_line_dots(line);
  for (int32_t k = 0; k < n && k < LOOP_PRINTER_CELLS; k++) {
    uint8_t c = (uint8_t)lines->line[k];
    if (c >= HELIOS_GLYPH_COUNT) c = '?';
    // Cells are 7 columns wide, so cell 1 starts at column 7 and its glyph at column 8.
    memcpy(dots + 7 * k + 1, helios_glyphs[c], HELIOS_GLYPH_COLUMNS);
  }
  if (lines->print)
    lines->print(lines->context, line);
  else
    free(line);
}

void loop_printer_take(void* context, uint8_t c) {
  loop_printer_lines_t* lines = (loop_printer_lines_t*)context;
  bool cr = c == 13;
  if (c == 13 || c == 10) {
    // A line feed right after a carriage return prints nothing more, so CR LF ends one line, not
    // two.
    if (!(c == 10 && lines->length == 0 && lines->after_cr)) loop_printer_print_line(lines);
  } else if (c == 12) {
    if (lines->length) loop_printer_print_line(lines);
    loop_printer_print_line(lines);
  } else if (c >= 32) {
    // Wraps only when a 25th character arrives, so 24 characters and a CR give no extra empty
    // line.
    if (lines->length == LOOP_PRINTER_CELLS) loop_printer_print_line(lines);
    lines->line[lines->length++] = (char)c;
  }
  lines->after_cr = cr;
}

void loop_printer_save_state(const loop_printer_t* p, uint8_t out[LOOP_PRINTER_STATE_SIZE]) {
  memset(out, 0, LOOP_PRINTER_STATE_SIZE);
  out[0] = 'I';
  out[1] = 'L';
  out[2] = 2;
  out[3] = 'P';
  out[4] = (uint8_t)p->status;
  out[5] = (uint8_t)p->address;
  out[6] = (uint8_t)p->state;
  out[7] = (uint8_t)p->id_position;
}

// Refuses an id_position above 7, the index of the terminating zero in id_text. The callbacks are
// left as they are, and a refusal changes nothing.
bool loop_printer_restore_state(loop_printer_t* p, const uint8_t* in, size_t length) {
  if (!in || length < LOOP_PRINTER_STATE_SIZE || in[0] != 'I' || in[1] != 'L' || in[2] != 2 || in[3] != 'P' ||
      in[7] > 7)
    return false;
  p->status = in[4];
  p->address = in[5];
  p->state = in[6];
  p->id_position = in[7];
  return true;
}
