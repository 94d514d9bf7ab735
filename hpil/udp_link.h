// The UDP printer links: every byte an HP-41 printer produces is sent as one
// datagram of one byte to a printer program. In printer mode the bytes come
// from the 82143A printer chip's byte sink; in infrared mode from the
// infrared output of the Blinky chip or of the Panamatik LP board.
#pragma once
#include <cstdint>

#include "hpil/link_io.h"

struct chip_t;

enum { UDP_LINK_STATUS_MAX = 120, UDP_PRINTER_PORT = 5025 };

struct udp_link_t {
  chip_t* chip;
  uint8_t printer_mode;  // 1 the printer chip's sink, 0 an infrared output
  link_socket_t socket;
  uint32_t address;  // IPv4, host order
  uint16_t port;
  uint32_t bytes_sent;
  uint32_t send_failures;
  char status[UDP_LINK_STATUS_MAX];
  const link_io_t* io;
};

// Refused: no chip or address, a port outside 1-65535, a chip that does not
// fit the mode (printer: the HP-41 printer chip with no sink attached;
// infrared: the Blinky chip or the LP board), an address that is no dotted
// IPv4 address, or a failed network start or socket.
udp_link_t* udp_link_open(chip_t* chip, const char* address, uint32_t port, bool printer_mode);
udp_link_t* udp_printer_link_open(chip_t* chip, const char* address, uint32_t port);
udp_link_t* udp_ir_link_open(chip_t* chip, const char* address, uint32_t port);
// The sink and output callback (context: the link): one datagram.
void udp_link_byte(void* link, uint8_t byte);
void udp_link_close(udp_link_t* link);
// "UDP active; sent %u bytes, %u send failures", or "Disconnected".
const char* udp_link_status(const udp_link_t* link);
// The infrared output of the LP board, or else of the Blinky chip; false
// for another chip.
bool printer_set_ir_sink(chip_t* chip, void (*callback)(void* context, uint8_t byte), void* context);
