// The PIL-Box link over a serial port of the link layer.
#include "hpil/pilbox_link.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/chips/chip.h"
#include "core/hpil/hpil_port.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"
#include "hpil/hpil_link_trace.h"

namespace {

const char* const DISCONNECTED = "Disconnected (local closed loop)";
const char* const WAITING = "Waiting for PIL-Box controller acknowledgement";

// The mask leaves out bits 0, 1 and 3, so 494 to 497 and 49C to 49F hex all match. That range
// takes in PILBOX_OPEN (496) and PILBOX_CLOSE (494), which would otherwise reach the adapter as
// link commands.
bool reserved(hpil_frame_t frame) { return (frame & 0x7F4) == 0x494; }

void set_status(pilbox_link_t* link, const char* message) {
  snprintf(link->status, sizeof link->status, "%s; sent %llu, received %llu; queued %u", message,
           (unsigned long long)link->frames_sent, (unsigned long long)link->frames_received, link->queue_count);
}

// Addresses are compared before the descriptor is read, so a chip that is not on the list is never
// dereferenced.
bool chip_on_list(sim_t* sim, chip_t* chip) {
  for (chip_t* c = sim->first_chip; c; c = c->next)
    if (c == chip) return c->descriptor && c->descriptor->kind == CHIP_KIND_HPIL;
  return false;
}

// Shuts the link down but keeps its memory, so the reason stays readable in the status until
// pilbox_close frees it. The chip's port is detached only while this link still holds it;
// otherwise the transport that took over would be cut off. With closed set and serial null, later
// polls return at once and pilbox_close sends no goodbye.
void fail(pilbox_link_t* link, const char* message) {
  bool ours = hpil_port_attached(link->port, pilbox_frame, link);
  if (ours) hpil_port_attach(link->port, nullptr, nullptr);
  link->connected = link->attached = 0;
  link->closed = 1;
  link->queue_count = 0;
  link->to_write = link->written = 0;
  link->in_flight = 0;
  link->io->serial_close(link->serial, ours || !link->attached);
  link->serial = nullptr;
  set_status(link, message);
}

const char* timeout_message(const pilbox_link_t* link) {
  return link->handshake_pending ? "PIL-Box handshake timed out; disconnected" : "PIL-Box frame timed out; disconnected";
}

// Gives a duration that pilbox_poll adds to the clock. It covers both writing the frame and
// waiting for its return. Frames 500 to 5FF hex fall under the longest time, with the data frames.
uint64_t frame_deadline(hpil_frame_t frame) {
  if (frame >= 0x600) return PILBOX_IDENTIFY_MS;
  if (frame >= 0x400 && frame < 0x500) return PILBOX_COMMAND_MS;
  return PILBOX_OTHER_MS;
}

// Step 4: the waiting bytes from where the last write stopped; false when
// bytes remain or the link failed.
bool write_waiting(pilbox_link_t* link, uint64_t now) {
  if (link->written >= link->to_write) return true;
  int n = link->io->serial_write(link->serial, link->out + link->written, link->to_write - link->written);
  if (n < 0) {
    fail(link, "Serial write failed; disconnected");
    return false;
  }
  // The port may take only one of the two bytes. The other goes out on a later poll, and until
  // then nothing is read.
  link->written += n;
  if (link->written < link->to_write) return false;
  link->decoder.high = link->out[0];
  link->written = link->to_write = 0;
  // The handshake never enters the queue, so only a loop frame is removed here, and only once both
  // its bytes are written.
  if (!link->handshake_pending) {
    hpil_frame_t frame = link->queue[link->queue_head];
    hpil_link_trace(link->sim, HPIL_TRACE_SENT, frame);
    link->queue_head = (link->queue_head + 1) % PILBOX_QUEUE;
    link->queue_count--;
    link->frames_sent++;
    link->in_flight = 1;
    link->last_activity = now;
  }
  return true;
}

void take_byte(pilbox_link_t* link, uint8_t byte, uint64_t now) {
  if (link->handshake_pending) {
    // The acknowledgement is matched on its low six bits: 496 & 3F = 16 hex.
    if (link->to_write != 0 || (byte & 0x3F) != 0x16) {
      fail(link, "Invalid PIL-Box handshake; disconnected");
      return;
    }
    link->handshake_pending = 0;
    link->connected = 1;
    link->attached = hpil_port_attach(link->port, pilbox_frame, link);
    return;
  }
  hpil_frame_t frame = 0;
  switch (pilbox_decode(&link->decoder, byte, &frame)) {
    case PILBOX_BYTE_FRAME:
      link->eight_bit = link->decoder.eight_bit;
      link->frames_received++;
      link->in_flight = 0;
      link->last_activity = now;
      hpil_link_trace(link->sim, HPIL_TRACE_RECEIVED, frame);
      hpil_port_receive(link->sim, link->port, frame);
      break;
    case PILBOX_BYTE_HIGH:
    case PILBOX_BYTE_IGNORED:
      break;
    case PILBOX_BYTE_INVALID:
      fail(link, "Invalid PIL-Box control byte; disconnected");
      break;
  }
}

}  // namespace

pilbox_link_t* pilbox_open(sim_t* sim, chip_t* chip, const char* port_name, uint32_t baud) {
  char device[LINK_DEVICE_MAX];
  if (!sim || !chip || !port_name || !*port_name || (baud != 115200 && baud != 230400)) return nullptr;
  if (!chip_on_list(sim, chip) || !link_serial_device(port_name, device, sizeof device)) return nullptr;
  const link_io_t* io = link_io();
  link_serial_t* serial = io->serial_open(device, baud, true);
  if (!serial) return nullptr;
  pilbox_link_t* link = (pilbox_link_t*)alloc_zeroed(sizeof(pilbox_link_t));
  link->sim = sim;
  link->port = chip;
  link->io = io;
  link->serial = serial;
  link->eight_bit = 1;
  // The handshake is only prepared here; the first pilbox_poll writes it, while its time already
  // runs from this call.
  pilbox_encode(PILBOX_OPEN, true, link->out);
  link->to_write = 2;
  link->handshake_pending = 1;
  link->deadline = io->now_ms() + PILBOX_HANDSHAKE_MS;
  set_status(link, WAITING);
  return link;
}

// Only queues the frame; pilbox_poll writes it. A bad frame or a full queue ends the link instead
// of dropping one frame, since a lost frame would leave the loop waiting for its return.
bool pilbox_frame(void* context, hpil_frame_t frame) {
  pilbox_link_t* link = (pilbox_link_t*)context;
  if (!link->connected || link->closed) return false;
  if (frame >= HPIL_FRAME_LIMIT) {
    fail(link, "Invalid HP-IL frame; disconnected");
    return false;
  }
  if (reserved(frame)) {
    fail(link, "Reserved PIL-Box command; disconnected");
    return false;
  }
  if (link->queue_count >= PILBOX_QUEUE) {
    fail(link, "Output queue full; disconnected");
    return false;
  }
  // The queue is a ring: with head 2047 and three frames waiting in slots 2047, 0 and 1, the next
  // goes to (2047 + 3) % 2048 = 2.
  link->queue[(link->queue_head + link->queue_count) % PILBOX_QUEUE] = frame;
  link->queue_count++;
  return true;
}

void pilbox_poll(pilbox_link_t* link) {
  if (!link || link->closed) return;
  uint64_t now = link->io->now_ms();
  if (link->attached && !hpil_port_attached(link->port, pilbox_frame, link)) {
    fail(link, "Transport replaced; disconnected");
    return;
  }
  if (link->to_write > link->written && now > link->deadline) {
    fail(link, timeout_message(link));
    return;
  }
  // One frame is on the loop at a time: the next is encoded only after the last one came back and
  // cleared in_flight. It stays at the head of the queue until it is written.
  if (link->connected && !link->in_flight && link->to_write == 0 && link->queue_count > 0) {
    hpil_frame_t frame = link->queue[link->queue_head];
    pilbox_encode(frame, link->eight_bit, link->out);
    link->written = 0;
    link->to_write = 2;
    link->deadline = now + frame_deadline(frame);
  }
  if (!write_waiting(link, now)) return;
  uint8_t bytes[PILBOX_READ_MAX];
  int n = link->io->serial_read(link->serial, bytes, PILBOX_READ_MAX);
  if (n < 0) {
    fail(link, "Serial read failed; disconnected");
    return;
  }
  // A byte can fail the link, which closes the port, so the remaining bytes are then dropped.
  for (int i = 0; i < n && !link->closed; i++) take_byte(link, bytes[i], now);
  if (link->closed) return;
  // Checked after reading, so a reply already waiting in the port still counts even when the
  // deadline has passed.
  if ((link->handshake_pending || link->in_flight) && now > link->deadline) {
    fail(link, timeout_message(link));
    return;
  }
  if (link->connected) set_status(link, "Connected to PIL-Box (controller)");
}

bool pilbox_live(const pilbox_link_t* link) { return link && link->connected && !link->closed; }

bool pilbox_busy(pilbox_link_t* link) {
  if (!pilbox_live(link)) return false;
  if (link->queue_count > 0 || link->in_flight || link->to_write > link->written) return true;
  // After activity at 10000 ms the link stays busy up to 10499 and is idle from 10500.
  return link->last_activity != 0 && link->io->now_ms() - link->last_activity < PILBOX_ACTIVE_MS;
}

void pilbox_close(pilbox_link_t* link) {
  if (!link) return;
  // Must be worked out before the detach below, after which this link no longer counts as
  // attached. A replaced link sends no goodbye and asks for the port to be closed without
  // restoring its settings.
  bool replaced = link->attached && !hpil_port_attached(link->port, pilbox_frame, link);
  if (hpil_port_attached(link->port, pilbox_frame, link)) hpil_port_attach(link->port, nullptr, nullptr);
  if (link->serial) {
    if (!replaced) {
      uint8_t bye[2];
      pilbox_encode(PILBOX_CLOSE, true, bye);
      link->io->serial_write(link->serial, bye, 2);
    }
    link->io->serial_close(link->serial, !replaced);
  }
  free(link);
}

const char* pilbox_status_text(const pilbox_link_t* link) { return link ? link->status : DISCONNECTED; }
