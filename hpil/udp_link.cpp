// The UDP printer links over a datagram socket of the link layer.
#include "hpil/udp_link.h"

#include <cstdio>
#include <cstdlib>

#include "core/chips/chip.h"
#include "core/lp_board/panamatik.h"
#include "core/nut/blinky_infrared.h"
#include "core/util/diagnostics.h"
#include "peripherals/printer/printer_kind.h"

namespace {

// A chip without a descriptor counts as unknown and so fits neither mode.
chip_kind_t kind_of(const chip_t* chip) { return chip->descriptor ? chip->descriptor->kind : CHIP_KIND_UNKNOWN; }

void set_status(udp_link_t* link) {
  snprintf(link->status, sizeof link->status, "UDP active; sent %u bytes, %u send failures", link->bytes_sent,
           link->send_failures);
}

}  // namespace

bool printer_set_ir_sink(chip_t* chip, void (*callback)(void* context, uint8_t byte), void* context) {
  if (!chip) return false;
  if (kind_of(chip) == CHIP_KIND_PANAMATIK_LP) {
    panamatik_set_output_callback(chip, callback, context);
    return true;
  }
  return blinky_set_sink(chip, callback, context);
}

// All checks on the arguments come before net_start, so those refusals have nothing to undo. From
// then on, each successful net_start is matched by one net_stop, either in the failure branch or
// in udp_link_close.
udp_link_t* udp_link_open(chip_t* chip, const char* address, uint32_t port, bool printer_mode) {
  uint32_t peer = 0;
  if (!chip || !address || port < 1 || port > 65535) return nullptr;
  chip_kind_t kind = kind_of(chip);
  bool fits = printer_mode ? kind == CHIP_KIND_HELIOS : kind == CHIP_KIND_BLINKY || kind == CHIP_KIND_PANAMATIK_LP;
  if (!fits || !link_parse_ipv4(address, &peer)) return nullptr;
  // The printer chip has a single sink, so a link already attached there is not pushed out.
  if (printer_mode && !printer_helios_sink_is(chip, nullptr, nullptr)) return nullptr;
  const link_io_t* io = link_io();
  if (!io->net_start()) return nullptr;
  udp_link_t* link = (udp_link_t*)alloc_zeroed(sizeof(udp_link_t));
  link->chip = chip;
  link->printer_mode = printer_mode;
  link->address = peer;
  link->port = (uint16_t)port;
  // The link keeps the layer it was opened with, so its socket is used and closed by that same
  // layer even if another is installed later.
  link->io = io;
  link->socket = io->udp_open();
  // The sink is attached only once a socket exists, because the chip may call udp_link_byte from
  // then on with this link as context.
  bool attached = link->socket != LINK_NO_SOCKET &&
                  (printer_mode ? printer_set_helios_sink(chip, udp_link_byte, link)
                                : printer_set_ir_sink(chip, udp_link_byte, link));
  if (!attached) {
    io->close_socket(link->socket);
    io->net_stop();
    free(link);
    return nullptr;
  }
  set_status(link);
  return link;
}

udp_link_t* udp_printer_link_open(chip_t* chip, const char* address, uint32_t port) {
  return udp_link_open(chip, address, port, true);
}

udp_link_t* udp_ir_link_open(chip_t* chip, const char* address, uint32_t port) {
  return udp_link_open(chip, address, port, false);
}

// Sends straight away and never queues or retries: a failed byte is only counted. The status text
// is rebuilt for each byte, so six good sends read as sent 6 bytes, 0 send failures.
void udp_link_byte(void* context, uint8_t byte) {
  udp_link_t* link = (udp_link_t*)context;
  if (link->io->udp_send(link->socket, link->address, link->port, &byte, 1) == 1)
    link->bytes_sent++;
  else
    link->send_failures++;
  set_status(link);
}

void udp_link_close(udp_link_t* link) {
  if (!link) return;
  // The callback is detached before the link is freed, since the chip holds the link as its
  // context. In printer mode the sink is cleared only if it still belongs to this link, so a
  // transport that replaced it stays attached.
  if (!link->printer_mode)
    printer_set_ir_sink(link->chip, nullptr, nullptr);
  else if (printer_helios_sink_is(link->chip, udp_link_byte, link))
    printer_set_helios_sink(link->chip, nullptr, nullptr);
  link->io->close_socket(link->socket);
  link->io->net_stop();
  free(link);
}

const char* udp_link_status(const udp_link_t* link) { return link ? link->status : "Disconnected"; }
