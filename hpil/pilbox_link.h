// The PIL-Box link: a serial (USB) adapter that joins the HP-41's HP-IL
// controller chip to a real HP-IL loop. The link makes the PIL-Box the
// loop's controller with a handshake, then carries each frame the chip
// sends over the serial line, one at a time with a time-out by frame class,
// and gives each frame that comes back to the chip. It never blocks: the
// main window's run step polls it.
#pragma once
#include <cstdint>

#include "core/hpil/hpil_frame.h"
#include "hpil/link_codec.h"
#include "hpil/link_io.h"

struct sim_t;
struct chip_t;

enum {
  PILBOX_QUEUE = 2048,
  PILBOX_STATUS_MAX = 192,
  PILBOX_READ_MAX = 128,
  PILBOX_HANDSHAKE_MS = 1000,
  PILBOX_IDENTIFY_MS = 1000,
  PILBOX_COMMAND_MS = 3000,
  PILBOX_OTHER_MS = 10000,
  PILBOX_ACTIVE_MS = 500
};

enum : hpil_frame_t { PILBOX_OPEN = 0x496, PILBOX_CLOSE = 0x494 };

struct pilbox_link_t {
  sim_t* sim;
  chip_t* port;
  uint8_t connected;
  uint8_t attached;
  uint8_t closed;
  uint8_t handshake_pending;
  uint8_t in_flight;
  uint8_t eight_bit;  // the mode frames are written in
  hpil_frame_t queue[PILBOX_QUEUE];
  uint32_t queue_head;
  uint32_t queue_count;
  uint8_t out[2];
  pilbox_decoder_t decoder;  // its high byte is the high byte in use
  int32_t written;
  int32_t to_write;
  uint64_t deadline;
  uint64_t frames_sent;
  uint64_t frames_received;
  uint64_t last_activity;  // 0 never
  char status[PILBOX_STATUS_MAX];
  const link_io_t* io;
  link_serial_t* serial;
};

// Opens the port, queues the handshake and waits for it (1 s). None when
// refused: no simulator, chip or name, a baud other than 115200 or 230400,
// a chip that is not an HP-IL controller on the simulator's chip list, a bad
// port name, or a port that cannot be opened and set.
pilbox_link_t* pilbox_open(sim_t* sim, chip_t* chip, const char* port_name, uint32_t baud);
// One step: time-outs, writing the next frame, reading what came back.
void pilbox_poll(pilbox_link_t* link);
// The link's frame function (hpil_port_attach).
bool pilbox_frame(void* link, hpil_frame_t frame);
// A live link has frames queued, in flight or being written, or was active
// in the last 500 ms.
bool pilbox_busy(pilbox_link_t* link);
bool pilbox_live(const pilbox_link_t* link);
// Says goodbye to the PIL-Box, closes the port and frees the link.
void pilbox_close(pilbox_link_t* link);
// The link's status, or "Disconnected (local closed loop)" without one.
const char* pilbox_status_text(const pilbox_link_t* link);
