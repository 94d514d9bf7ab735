// The TCP loop link over the sockets of the link layer, and the run paced by
// the frames it has out.
#include "hpil/hpil_tcp_link.h"

#include <cstdio>
#include <cstdlib>

#include "core/hpil/hpil_port.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"
#include "hpil/hpil_link_trace.h"

namespace {

const char* const DISCONNECTED = "Disconnected (local closed loop)";
const char* const WAITING = "Waiting for incoming loop connection";
constexpr uint32_t LOOPBACK = 0x7F000001;

// A frame is two bytes on the wire, so bytes_sent is halved; 5 bytes sent show as 2 frames.
void set_status(hpil_tcp_link_t* link, const char* message) {
  snprintf(link->status, sizeof link->status, "%s; sent %llu, received %llu", message,
           (unsigned long long)(link->bytes_sent / 2), (unsigned long long)link->frames_received);
}

void close_socket(hpil_tcp_link_t* link, link_socket_t* socket) {
  link->io->close_socket(*socket);
  *socket = LINK_NO_SOCKET;
}

// Back to waiting with only the listening socket open; the callback stays
// attached and refuses frames until the user connects again.
void reset(hpil_tcp_link_t* link, const char* message) {
  close_socket(link, &link->outgoing);
  close_socket(link, &link->accepted);
  link->connecting = link->connected = 0;
  // Half a frame from the old connection must not be joined to the first byte of the next one.
  link->decoder = {};
  link->send_length = 0;
  set_status(link, message);
}

void free_link(hpil_tcp_link_t* link) {
  close_socket(link, &link->listening);
  close_socket(link, &link->outgoing);
  close_socket(link, &link->accepted);
  link->io->net_stop();
  free(link);
}

// A would-block result leaves the link alone, while 0, taken as the peer's close, and errors reset
// it. The bytes may end in the middle of a frame; the decoder keeps the first half for the next
// call.
void receive(hpil_tcp_link_t* link) {
  uint8_t bytes[HPIL_TCP_READ_MAX];
  int n = link->io->tcp_receive(link->accepted, bytes, HPIL_TCP_READ_MAX);
  if (n == LINK_WOULD_BLOCK) return;
  if (n == 0) {
    reset(link, "Incoming loop disconnected; reconnect");
    return;
  }
  if (n < 0) {
    reset(link, "Receive failed; reconnect");
    return;
  }
  for (int i = 0; i < n; i++) {
    uint32_t value = 0;
    if (!tcp_frame_decode(&link->decoder, bytes[i], &value)) continue;
    if (!hpil_frame_valid(value)) {
      reset(link, "Invalid HP-IL frame; reconnect");
      return;
    }
    link->frames_received++;
    hpil_link_trace(link->sim, HPIL_TRACE_RECEIVED, (hpil_frame_t)value);
    hpil_port_receive(link->sim, link->port, value);
    // The frame may have sent another, or a time-out reset the link.
    if (link->accepted == LINK_NO_SOCKET) return;
  }
}

void send_waiting(hpil_tcp_link_t* link) {
  int n = link->io->tcp_send(link->outgoing, link->send_buffer, (int)link->send_length);
  if (n == LINK_WOULD_BLOCK) return;
  if (n <= 0) {
    reset(link, "Send failed; reconnect");
    return;
  }
  link->send_length -= (uint32_t)n;
  // A send may take part of the buffer: of 10 bytes with 4 sent, the other 6 move to the front.
  for (uint32_t i = 0; i < link->send_length; i++) link->send_buffer[i] = link->send_buffer[i + (uint32_t)n];
  link->bytes_sent += (uint64_t)n;
}

}  // namespace

hpil_tcp_link_t* hpil_tcp_open(sim_t* sim, chip_t* port, const char* peer, uint32_t outgoing_port,
                               uint32_t incoming_port) {
  uint32_t address = 0;
  // Port 0 is allowed for listening, where the system picks one and bound reports it, but not for
  // the peer.
  if (!sim || !port || !peer || outgoing_port < 1 || outgoing_port > 65535 || incoming_port > 65535) return nullptr;
  if (!link_parse_ipv4(peer, &address)) return nullptr;
  const link_io_t* io = link_io();
  if (!io->net_start()) return nullptr;
  hpil_tcp_link_t* link = (hpil_tcp_link_t*)alloc_zeroed(sizeof(hpil_tcp_link_t));
  link->sim = sim;
  link->port = port;
  link->io = io;
  link->peer = address;
  // The three must be marked as absent before the first failure exit, because free_link closes
  // them all.
  link->listening = link->outgoing = link->accepted = LINK_NO_SOCKET;
  uint16_t bound = 0;
  // For a peer on this computer the socket listens on loopback alone, out of reach of the network.
  link->listening = io->tcp_listen(link_is_loopback(address) ? LOOPBACK : 0, (uint16_t)incoming_port, &bound);
  if (link->listening == LINK_NO_SOCKET) {
    free_link(link);
    return nullptr;
  }
  link->incoming_port = bound;
  link_connect_t c = io->tcp_connect(address, (uint16_t)outgoing_port, &link->outgoing);
  if (c == LINK_CONNECT_FAILED) {
    free_link(link);
    return nullptr;
  }
  link->connected = c == LINK_CONNECTED;
  link->connecting = c == LINK_CONNECT_PENDING;
  link->attached = hpil_port_attach(port, hpil_tcp_frame, link);
  set_status(link, link->connected ? WAITING : "Connecting");
  return link;
}

bool hpil_tcp_frame(void* context, hpil_frame_t frame) {
  hpil_tcp_link_t* link = (hpil_tcp_link_t*)context;
  if (!link->connected) return false;
  if (link->send_length + 2 > HPIL_TCP_BUFFER) {
    reset(link, "Output queue full; reconnect");
    return false;
  }
  hpil_link_trace(link->sim, HPIL_TRACE_SENT, frame);
  tcp_frame_encode(frame, link->send_buffer + link->send_length);
  link->send_length += 2;
  return true;
}

void hpil_tcp_poll(hpil_tcp_link_t* link) {
  if (!link) return;
  if (link->connecting) {
    link_connect_t c = link->io->tcp_connect_check(link->outgoing);
    if (c == LINK_CONNECT_FAILED) {
      reset(link, "Connection failed; reconnect");
    } else if (c == LINK_CONNECTED) {
      link->connecting = 0;
      link->connected = 1;
      set_status(link, WAITING);
    }
  }
  if (link->listening != LINK_NO_SOCKET && link->accepted == LINK_NO_SOCKET) {
    uint32_t from = 0;
    link_socket_t s = link->io->tcp_accept(link->listening, &from);
    if (s != LINK_NO_SOCKET) {
      // Just the configured peer may connect; a connection from another address is closed at once
      // and the wait goes on.
      if (from == link->peer)
        link->accepted = s;
      else
        link->io->close_socket(s);
    }
  }
  // Receiving goes before sending, so an answer queued by a received frame can leave in the same
  // poll.
  if (link->accepted != LINK_NO_SOCKET && link->connected) receive(link);
  if (link->connected && link->send_length > 0) send_waiting(link);
  // A reset while receiving or sending clears accepted, so its message is not overwritten here.
  if (link->accepted != LINK_NO_SOCKET) set_status(link, "Connected");
}

void hpil_tcp_wait(hpil_tcp_link_t* link, uint32_t microseconds) {
  if (!link) return;
  if (link->connected && link->accepted != LINK_NO_SOCKET && link->send_length == 0)
    link->io->wait_readable(link->accepted, microseconds);
  hpil_tcp_poll(link);
}

bool hpil_tcp_busy(const hpil_tcp_link_t* link) {
  if (!link) return false;
  // Waiting for the peer's connection counts as busy too, which makes the paced run poll after
  // each slice until it arrives.
  return link->send_length > 0 || link->connecting || (link->connected && link->accepted == LINK_NO_SOCKET);
}

void hpil_tcp_close(hpil_tcp_link_t* link) {
  if (!link) return;
  // Another owner may have attached to the port since, and its callback must stay.
  if (link->attached && hpil_port_attached(link->port, hpil_tcp_frame, link)) hpil_port_attach(link->port, nullptr, nullptr);
  free_link(link);
}

uint32_t hpil_tcp_incoming_port(const hpil_tcp_link_t* link) { return link ? link->incoming_port : 0; }

const char* hpil_tcp_status_text(const hpil_tcp_link_t* link) { return link ? link->status : DISCONNECTED; }

// Advances the simulator by n in slices and holds before a slice while the port is busy, polling
// for the answer. The hold ends when the port is free, when the stall limit has passed and the run
// goes on regardless, or when the tick is used up and the rest of n is dropped.
void hpil_tcp_run_paced(const hpil_paced_target_t* target, int64_t n) {
  sim_t* sim = target->sim;
  hpil_tcp_link_t* link = target->link;
  const uint64_t t0 = target->now_us(target->clock_data);
  int polls_skipped = 0;
  while (n > 0) {
    for (;;) {
      if (!sim->run_flag) return;
      if (!hpil_port_busy(target->port)) {
        link->stalled = 0;
        break;
      }
      uint64_t now = target->now_us(target->clock_data);
      if (!link->stalled) {
        // The start of a stall lives in the link, so a stall that spans several calls is measured
        // as one.
        link->stalled = 1;
        link->stall_start = now;
      }
      if (now - link->stall_start > HPIL_PACED_STALL_US) break;
      if (now - t0 > HPIL_PACED_TICK_US) return;
      hpil_tcp_wait(link, HPIL_PACED_WAIT_US);
    }
    int64_t k = n < (int64_t)HPIL_PACED_SLICE ? n : (int64_t)HPIL_PACED_SLICE;
    target->advance(sim, k);
    n -= k;
    if (hpil_tcp_busy(link)) {
      hpil_tcp_poll(link);
      polls_skipped = 0;
    } else if (++polls_skipped > HPIL_PACED_POLL_EVERY) {
      // With the link idle a poll comes once in HPIL_PACED_POLL_EVERY + 1 slices: a limit of 3
      // would skip three and poll after the fourth.
      hpil_tcp_poll(link);
      polls_skipped = 0;
    }
  }
}
