// HP-IL over TCP ("Virtual HP-IL"): the frames the calculator sends go out
// on a connection to a peer, and the frames the peer passes on come back on
// a second connection that the peer opens to our listening port. Each frame
// is two bytes, big-endian, with no header or acknowledgement. Sockets are
// non-blocking and polled; while a frame is out the run is paced so that the
// calculator waits for it to come back.
#pragma once
#include <cstdint>

#include "core/hpil/hpil_frame.h"
#include "hpil/link_codec.h"
#include "hpil/link_io.h"

struct sim_t;
struct chip_t;

enum {
  HPIL_TCP_BUFFER = 4096,
  HPIL_TCP_STATUS_MAX = 160,
  HPIL_TCP_READ_MAX = 128,
  HPIL_TCP_PEER_PORT = 60001,     // the window's defaults
  HPIL_TCP_INCOMING_PORT = 60000
};

struct hpil_tcp_link_t {
  sim_t* sim;
  chip_t* port;
  link_socket_t listening;
  link_socket_t outgoing;
  link_socket_t accepted;
  uint8_t connecting;
  uint8_t connected;
  uint8_t attached;
  tcp_frame_decoder_t decoder;  // the pending high byte
  uint8_t send_buffer[HPIL_TCP_BUFFER];
  uint32_t send_length;
  uint32_t incoming_port;  // the port actually bound
  uint32_t peer;           // IPv4, host order
  uint64_t bytes_sent;
  uint64_t frames_received;
  uint8_t stalled;        // the paced run waits for a frame ...
  uint64_t stall_start;   // ... since this time (microseconds)
  char status[HPIL_TCP_STATUS_MAX];
  const link_io_t* io;
};

// Listens on the incoming port (0: a free one; on loopback only when the
// peer is in 127.0.0.0/8), connects to the peer's outgoing port and attaches
// the link to the port chip. None when refused: no simulator, chip or
// address, an outgoing port outside 1-65535, an incoming port above 65535,
// an address that is no dotted IPv4 address, or a failed start, listen or
// connect.
hpil_tcp_link_t* hpil_tcp_open(sim_t* sim, chip_t* port, const char* peer, uint32_t outgoing_port,
                               uint32_t incoming_port);
// The link's frame function (hpil_port_attach).
bool hpil_tcp_frame(void* link, hpil_frame_t frame);
// One step: the connection in progress, the peer's incoming connection,
// what it sent, what waits to be sent.
void hpil_tcp_poll(hpil_tcp_link_t* link);
// When fully connected with nothing to send, waits up to `microseconds` for
// the peer's bytes; then polls.
void hpil_tcp_wait(hpil_tcp_link_t* link, uint32_t microseconds);
// Bytes wait to be sent, the connection is in progress, or the peer has not
// connected to us yet.
bool hpil_tcp_busy(const hpil_tcp_link_t* link);
// Detaches the link, closes its sockets and frees it.
void hpil_tcp_close(hpil_tcp_link_t* link);
uint32_t hpil_tcp_incoming_port(const hpil_tcp_link_t* link);
// The link's status, or "Disconnected (local closed loop)" without one.
const char* hpil_tcp_status_text(const hpil_tcp_link_t* link);

// How the paced run reaches the simulator and its clock.
struct hpil_paced_target_t {
  sim_t* sim;
  chip_t* port;
  hpil_tcp_link_t* link;
  uint64_t (*now_us)(void* data);
  void* clock_data;
  void (*advance)(sim_t* sim, int64_t instructions);
};

enum : uint64_t { HPIL_PACED_TICK_US = 11999, HPIL_PACED_STALL_US = 9999999, HPIL_PACED_WAIT_US = 1000 };
enum { HPIL_PACED_SLICE = 4, HPIL_PACED_POLL_EVERY = 255 };

// Runs n instructions in slices of at most 4 while a frame is out on the
// link: it waits for the frame (1 ms at a time), gives up the rest of the
// tick after 12 ms and runs on regardless once the frame has been out for
// 10 s. Returns at once when the simulator stops running.
void hpil_tcp_run_paced(const hpil_paced_target_t* target, int64_t n);
