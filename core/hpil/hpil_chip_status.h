// The register bits that the HP-75's HP-IL interface chip and the HP-41's
// HP-IL controller chip share, and the status that a frame of the identify,
// ready or command class leaves in R1 when it comes back round the loop.
#pragma once
#include <cstdint>

#include "core/hpil/hpil_frame.h"

enum : uint8_t {
  HPIL_R0_CLEAR = 0x01,      // master clear (write only)
  HPIL_R0_CLEAR_IFC = 0x02,  // clears R1 bit 4 (write only)
  HPIL_R0_LISTENER = 0x10,
  HPIL_R0_TALKER = 0x20,
  HPIL_R0_MODES = 0x30,
  HPIL_R1_AVAILABLE = 0x01,
  HPIL_R1_NOT_AS_SENT = 0x02,
  HPIL_R1_RECEIVED = 0x04,
  HPIL_R1_TAKEN = 0x06,  // the frame is in R2
  HPIL_R1_SERVICE = 0x08,
  HPIL_R1_IFC = 0x10,
  HPIL_R1_CONTROL = 0xE0
};

// R1 bit 3 takes bit 8 of the frame.
inline uint8_t hpil_status_service(uint8_t r1, hpil_frame_t frame) {
  return (uint8_t)((r1 & ~HPIL_R1_SERVICE) | ((frame & HPIL_SRQ_BIT) ? HPIL_R1_SERVICE : 0));
}

// The bits for a frame compared with the one it stands for.
inline uint8_t hpil_status_compared(bool same) {
  return (uint8_t)(same ? HPIL_R1_AVAILABLE : HPIL_R1_AVAILABLE | HPIL_R1_NOT_AS_SENT);
}

// R1 after an identify, ready or command frame came back; `sent` is the
// frame it is compared with.
uint8_t hpil_status_after(uint8_t r1, uint8_t r0, hpil_frame_t back, hpil_frame_t sent);

// When the frame is taken (R1 bit 1 or 2), R1's control bits are the frame's.
inline uint8_t hpil_status_control(uint8_t r1, hpil_frame_t frame) {
  return (uint8_t)((r1 & 0x1F) | ((frame >> 3) & HPIL_R1_CONTROL));
}
