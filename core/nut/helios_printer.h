// The Helios chip: the logic of the HP-41's 82143A thermal printer,
// peripheral number 9 (descriptor "Helios printer"). It collects the bytes
// the HP-41 sends, prints them as lines of 168 dot columns through its output
// callback, and hands every byte to an optional byte sink.
#pragma once
#include <cstdint>

struct sim_t;
struct chip_t;
struct plugged_module_t;

enum {
  HELIOS_PERIPHERAL = 9,
  HELIOS_BUFFER = 43,
  HELIOS_LINE_COLUMNS = 168,
  HELIOS_CHAR_COLUMNS = 7
};

// Status bits.
enum {
  HELIOS_STATUS_COMMAND_BIT = 2,  // bit 0 of the last command byte 254 or 255
  HELIOS_STATUS_PRINTED = 3,      // the last byte was a print command
  HELIOS_STATUS_JUSTIFY = 4,      // right-justify the lines printed when the buffer is full
  HELIOS_STATUS_MODE_DOUBLE = 5,  // of the last mode byte, for the next line
  HELIOS_STATUS_MODE_COLUMN = 6,
  HELIOS_STATUS_MODE_LOWER = 7,
  HELIOS_STATUS_EMPTY = 8,
  HELIOS_STATUS_RESET = 9,
  HELIOS_STATUS_KEY_ADVANCE = 12,  // event 770
  HELIOS_STATUS_KEY_PRINT = 13,    // event 769
  HELIOS_STATUS_MODE_NORM = 14,
  HELIOS_STATUS_MODE_TRACE = 15
};

// Character mode bits of the line being built.
enum { HELIOS_MODE_LOWER = 1, HELIOS_MODE_COLUMN = 2, HELIOS_MODE_DOUBLE = 4 };

// Receives every byte the HP-41 sends to the printer.
typedef void (*helios_sink_fn)(void* context, uint8_t byte);

struct helios_t {
  uint8_t flags;  // the three peripheral flags the processor tests
  uint16_t status;
  uint8_t mode;
  uint8_t count;  // bytes in the buffer
  uint8_t buffer[HELIOS_BUFFER];
  helios_sink_fn sink;
  void* sink_context;
};

// Chip-type create function of "nut_helios" (Nut only, and not beside a
// Blinky infrared chip, which holds peripheral 9 then).
chip_t* helios_create(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2);
// The chip's private state when it is a Helios printer, else none.
helios_t* helios_of_chip(chip_t* chip);
