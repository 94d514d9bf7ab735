// LPRTER1, the printer on the HP-75's loop: it answers the addressing the
// HP-75 uses for printers, takes the characters sent to it as listener,
// gathers them into lines of at most 24 characters and prints each line in
// the 5 x 7 printer character set onto the calculator's paper.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/hpil/hpil_frame.h"

struct printed_line_t;

enum { LOOP_PRINTER_CELLS = 24, LOOP_PRINTER_COLUMNS = 168, LOOP_PRINTER_STATE_SIZE = 16 };

struct loop_printer_t {
  int32_t status;       // 16 after the first SST
  int32_t address;      // low five bits; bit 7 once auto addressing assigned it
  int32_t state;        // 80 listener, 40 talker, C0 talker with an answer out
  int32_t id_position;
  void (*character)(void* context, uint8_t c);
  void* context;
};

// Gathers characters into lines and hands each printed line to `print`,
// which takes the record over.
struct loop_printer_lines_t {
  char line[LOOP_PRINTER_CELLS];
  int32_t length;
  bool after_cr;
  void (*print)(void* context, printed_line_t* line);
  void* context;
};

void loop_printer_init(loop_printer_t* p);
int32_t loop_printer_frame(void* user, hpil_frame_t frame);
// The character callback (context: the line assembler).
void loop_printer_take(void* lines, uint8_t c);
// Prints the buffered characters (none: an empty line) and empties the buffer.
void loop_printer_print_line(loop_printer_lines_t* lines);

void loop_printer_save_state(const loop_printer_t* p, uint8_t out[LOOP_PRINTER_STATE_SIZE]);
bool loop_printer_restore_state(loop_printer_t* p, const uint8_t* in, size_t length);
