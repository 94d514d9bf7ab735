// The serial thermal printer link: the bytes the HP-41's printer chip
// produces go, through its byte sink, into a queue that the run step writes
// to a printer on a serial port. It never blocks; a printer that takes
// nothing for 10 s, a full queue or a port error closes the link.
#pragma once
#include <cstdint>

#include "hpil/link_io.h"

struct chip_t;

enum {
  PRINTER_LINK_QUEUE = 4096,
  PRINTER_LINK_STATUS_MAX = 192,
  PRINTER_LINK_WRITE_MAX = 512,
  PRINTER_LINK_READ_MAX = 128,
  PRINTER_LINK_TIMEOUT_MS = 10000
};

struct printer_link_t {
  chip_t* chip;
  uint8_t attached;
  uint8_t closed;
  uint8_t queue[PRINTER_LINK_QUEUE];
  uint32_t start;
  uint32_t count;
  uint64_t bytes_sent;
  uint64_t deadline;
  char status[PRINTER_LINK_STATUS_MAX];
  const link_io_t* io;
  link_serial_t* serial;
};

// Opens the port and attaches the link as the printer chip's byte sink.
// Baud 0 is 9600; refused: another chip than the HP-41 printer, a sink
// already attached, a baud outside 1200, 2400, 4800, 9600, 19200, 38400,
// 57600, 115200, a bad port name, a port that cannot be opened and set.
printer_link_t* printer_link_open(chip_t* chip, const char* port_name, uint32_t baud);
// The printer chip's byte sink (context: the link).
void printer_link_byte(void* link, uint8_t byte);
// One step: the port's errors and input, then a write from the queue.
void printer_link_poll(printer_link_t* link);
void printer_link_close(printer_link_t* link);
// The link's status, or "Disconnected" without one.
const char* printer_link_status(const printer_link_t* link);
// One of the baud rates the serial printer link and its window accept.
bool printer_link_baud_valid(uint32_t baud);
