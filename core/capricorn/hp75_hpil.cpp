// The HP-75's HP-IL interface chip: its registers at FF10-FF17, the frame a
// write of R2 sends round the loop, the frame that comes back and the
// interrupt request. A data frame that comes back while the chip is neither
// talker nor listener is passed on again; the passes run in a loop here, so
// that a frame circling a loop closed on itself is bounded by a count and
// never by the depth of the stack.
#include <cstring>

#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/hp75_run.h"
#include "core/hpil/hpil_chip_status.h"
#include "core/hpil/hpil_loop.h"

namespace {

enum { R0 = 0, R1 = 1, R2 = 2, LATCH = 8, LAST_WRITTEN = 9 };

// Passes the chip allows a data frame that keeps coming back while it is
// neither talker nor listener; the frame is taken after them.
enum { PASS_LIMIT = 1999 };

uint8_t& reg(hp75_machine_t* m, int n) { return m->hpil[n]; }

// One trip of a frame: the outgoing devices, a link, the incoming devices.
// The frame that comes back now, or a negative value when a device absorbed
// it or a link took it.
int32_t send_once(hp75_machine_t* m, hpil_frame_t f) {
  int32_t r = hpil_chain_pass(&m->hpil_outgoing, f);
  reg(m, R1) &= (uint8_t)~(HPIL_R1_AVAILABLE | HPIL_R1_TAKEN);
  if (r < 0) return r;
  if (m->hpil_link) {
    m->hpil_in_flight = true;
    m->hpil_frame_sent = f;
    if (m->hpil_link(m->hpil_link_context, (hpil_frame_t)r)) return -1;
    m->hpil_in_flight = false;
  }
  return hpil_chain_pass(&m->hpil_incoming, (hpil_frame_t)r);
}

// Takes in frame r after f was sent; true when the chip passes r on instead.
bool receive(hp75_machine_t* m, hpil_frame_t f, hpil_frame_t r, int passes) {
  uint8_t& r1 = reg(m, R1);
  if (hpil_frame_class(r) != HPIL_DATA) {
    r1 = hpil_status_after(r1, reg(m, R0), r, f);
  } else {
    if (reg(m, R0) & HPIL_R0_LISTENER) {
      r1 |= HPIL_R1_AVAILABLE | HPIL_R1_RECEIVED;
    } else if (reg(m, R0) & HPIL_R0_TALKER) {
      r1 |= hpil_status_compared((r & 0xFF) == (f & 0xFF));
    } else if ((m->hpil_link || hp75_fifo_empty(m)) && passes < PASS_LIMIT) {
      return true;  // without a link, waiting keys stop the passing
    }
    r1 = hpil_status_service(r1, r);
  }
  if (r1 & HPIL_R1_TAKEN) {
    reg(m, R2) = (uint8_t)r;
    r1 = hpil_status_control(r1, r);
  }
  return false;
}

// From frame f sent (with r < 0) or answered by r, for as long as the chip
// passes frames on.
void circulate(hp75_machine_t* m, hpil_frame_t f, int32_t r) {
  for (int passes = 0;; passes++) {
    if (r < 0) r = send_once(m, f);
    if (r < 0) return;
    hpil_frame_t back = (hpil_frame_t)r;
    if (!receive(m, f, back, passes)) return;
    f = back;
    r = -1;
  }
}

}  // namespace

uint8_t hp75_hpil_read(hp75_machine_t* m, int n) {
  n &= 7;
  uint8_t value = reg(m, n);
  if (n == R2 && (reg(m, R1) & HPIL_R1_TAKEN)) {
    reg(m, LATCH) = (uint8_t)((reg(m, LATCH) & ~HPIL_R1_CONTROL) | (reg(m, R1) & HPIL_R1_CONTROL));
    reg(m, R1) &= (uint8_t)~HPIL_R1_TAKEN;
  }
  return value;
}

void hp75_hpil_write(hp75_machine_t* m, int n, uint8_t value) {
  n &= 7;
  switch (n) {
    case R0:
      if (value & HPIL_R0_CLEAR) {
        reg(m, LATCH) &= HPIL_R1_CONTROL;
        reg(m, R1) = (uint8_t)((reg(m, R1) & HPIL_R1_CONTROL) | HPIL_R1_AVAILABLE);
      }
      if (value & HPIL_R0_CLEAR_IFC) reg(m, R1) &= (uint8_t)~HPIL_R1_IFC;
      reg(m, R0) = (uint8_t)(value & ~HPIL_R0_CLEAR_IFC);
      break;
    case R1: reg(m, LATCH) = value; break;
    case R2:
      reg(m, LAST_WRITTEN) = value;
      hp75_hpil_send(m, (hpil_frame_t)(((reg(m, LATCH) & HPIL_R1_CONTROL) << 3) | value));
      break;
    default: reg(m, n) = value; break;
  }
}

bool hp75_hpil_in_flight(const hp75_machine_t* m) { return m->hpil_in_flight; }

bool hp75_hpil_interrupt(const hp75_machine_t* m) { return (m->hpil[R1] & m->hpil[LATCH] & 0x1F) != 0; }

void hp75_hpil_reset(hp75_machine_t* m) {
  memset(m->hpil, 0, sizeof m->hpil);
  m->hpil[R0] = 0x81;
  m->hpil[R1] = HPIL_R1_AVAILABLE;
  m->hpil_in_flight = false;
}

void hp75_hpil_send(hp75_machine_t* m, hpil_frame_t frame) {
  circulate(m, (hpil_frame_t)(frame & (HPIL_FRAME_LIMIT - 1)), -1);
}

void hp75_hpil_answer(hp75_machine_t* m, hpil_frame_t sent, hpil_frame_t received) {
  circulate(m, sent, received & (HPIL_FRAME_LIMIT - 1));
}
