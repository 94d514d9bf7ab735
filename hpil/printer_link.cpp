// The serial thermal printer link over a serial port of the link layer.
#include "hpil/printer_link.h"

#include <cstdio>
#include <cstdlib>

#include "core/chips/chip.h"
#include "core/util/diagnostics.h"
#include "peripherals/printer/printer_kind.h"

namespace {

const char* const CONNECTED = "Connected to thermal printer";

// Has to be called after the counters change, since the text is a snapshot of them.
void set_status(printer_link_t* link, const char* message) {
  snprintf(link->status, sizeof link->status, "%s; sent %llu bytes; queued %u", message,
           (unsigned long long)link->bytes_sent, link->count);
}

// Shuts the link down but does not free it, so the owner can still read the reason until
// printer_link_close. A sink that has replaced ours is left attached. Clearing serial keeps the
// later close from closing the port twice, and clearing count first makes the status say 0 queued.
void fail(printer_link_t* link, const char* message) {
  bool ours = printer_helios_sink_is(link->chip, printer_link_byte, link);
  if (ours) printer_set_helios_sink(link->chip, nullptr, nullptr);
  link->attached = 0;
  link->closed = 1;
  link->count = 0;
  link->io->serial_close(link->serial, ours);
  link->serial = nullptr;
  set_status(link, message);
}

}  // namespace

// Zero is refused here; printer_link_open turns it into 9600 before asking.
bool printer_link_baud_valid(uint32_t baud) {
  static const uint32_t rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
  for (uint32_t r : rates)
    if (baud == r) return true;
  return false;
}

printer_link_t* printer_link_open(chip_t* chip, const char* port_name, uint32_t baud) {
  if (baud == 0) baud = 9600;
  char device[LINK_DEVICE_MAX];
  if (!chip || !chip->descriptor || chip->descriptor->kind != CHIP_KIND_HELIOS) return nullptr;
  if (!printer_helios_sink_is(chip, nullptr, nullptr)) return nullptr;  // another sink is attached
  if (!printer_link_baud_valid(baud) || !link_serial_device(port_name, device, sizeof device)) return nullptr;
  const link_io_t* io = link_io();
  printer_link_t* link = (printer_link_t*)alloc_zeroed(sizeof(printer_link_t));
  link->chip = chip;
  link->io = io;
  link->serial = io->serial_open(device, baud, false);
  // The sink is set only once the port is open. If the chip refuses it, the open port has to be
  // closed again.
  if (!link->serial || !printer_set_helios_sink(chip, printer_link_byte, link)) {
    if (link->serial) io->serial_close(link->serial, true);
    free(link);
    return nullptr;
  }
  link->attached = 1;
  set_status(link, CONNECTED);
  return link;
}

void printer_link_byte(void* context, uint8_t byte) {
  printer_link_t* link = (printer_link_t*)context;
  if (link->closed) return;
  if (link->count >= PRINTER_LINK_QUEUE) {
    fail(link, "Output queue full; disconnected");
    return;
  }
  // The time limit starts when the queue stops being empty. Later bytes do not extend it, so
  // steady printing cannot hide a stuck printer.
  if (link->count == 0) link->deadline = link->io->now_ms() + PRINTER_LINK_TIMEOUT_MS;
  // The queue is a ring: with start 4090 and count 10 the byte goes to index 4100 % 4096 = 4.
  link->queue[(link->start + link->count) % PRINTER_LINK_QUEUE] = byte;
  link->count++;
  set_status(link, CONNECTED);
}

void printer_link_poll(printer_link_t* link) {
  if (!link || link->closed) return;
  if (!printer_helios_sink_is(link->chip, printer_link_byte, link)) {
    fail(link, "Transport replaced; disconnected");
    return;
  }
  uint8_t input[PRINTER_LINK_READ_MAX];
  // The input is read and discarded; a negative result reveals a port error even when nothing is
  // queued.
  if (link->io->serial_read(link->serial, input, PRINTER_LINK_READ_MAX) < 0) {
    fail(link, "Serial device error; disconnected");
    return;
  }
  if (link->count == 0) return;
  uint64_t now = link->io->now_ms();
  if (now > link->deadline) {
    fail(link, "Serial write timed out; disconnected");
    return;
  }
  uint32_t n = link->count;
  if (n > PRINTER_LINK_WRITE_MAX) n = PRINTER_LINK_WRITE_MAX;
  // One write cannot run past the end of the ring. With start 4000 and count 600, n goes from 600
  // to 512 to 96; the next poll can send the other 504 from index 0.
  if (n > PRINTER_LINK_QUEUE - link->start) n = PRINTER_LINK_QUEUE - link->start;
  int written = link->io->serial_write(link->serial, link->queue + link->start, (int)n);
  if (written < 0) {
    fail(link, "Serial write failed; disconnected");
    return;
  }
  // A write of 0 bytes keeps the old deadline, while any progress starts a new one.
  if (written > 0) {
    link->count -= (uint32_t)written;
    link->bytes_sent += (uint64_t)written;
    link->deadline = now + PRINTER_LINK_TIMEOUT_MS;
    link->start = (link->start + (uint32_t)written) % PRINTER_LINK_QUEUE;
    set_status(link, CONNECTED);
  }
}

// Bytes still queued are dropped. After a failure serial is null and only the memory is left to
// release.
void printer_link_close(printer_link_t* link) {
  if (!link) return;
  bool ours = printer_helios_sink_is(link->chip, printer_link_byte, link);
  if (ours) printer_set_helios_sink(link->chip, nullptr, nullptr);
  if (link->serial) link->io->serial_close(link->serial, ours);
  free(link);
}

// The text lives inside the link, so the pointer is good only until the link is closed.
const char* printer_link_status(const printer_link_t* link) { return link ? link->status : "Disconnected"; }
