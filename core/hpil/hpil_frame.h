// HP-IL frames as every part of the loop passes them: 11 bits, the control
// bits C2-C1-C0 (bits 10-8) above the data byte. The HP-75's HP-IL interface
// chip, the HP-41's HP-IL controller chip, the virtual devices and the links
// all use these.
#pragma once
#include <cstdint>

typedef uint16_t hpil_frame_t;

enum : uint32_t {
  HPIL_FRAME_LIMIT = 0x800,  // values from here up are no frames
};

// The frame classes by their control bits.
enum hpil_frame_class_t : int {
  HPIL_DATA = 0,     // 000-3FF: data or end (bit 9 END, bit 8 service request)
  HPIL_COMMAND = 1,  // 400-4FF
  HPIL_READY = 2,    // 500-5FF
  HPIL_IDENTIFY = 3  // 600-7FF (bit 8 service request)
};

// True for a value that a frame can hold; what comes from outside (a link,
// TCP or the PIL-Box) is checked with this before it enters the loop.
inline bool hpil_frame_valid(uint32_t value) { return value < HPIL_FRAME_LIMIT; }

inline hpil_frame_class_t hpil_frame_class(hpil_frame_t frame) {
  if (!(frame & 0x400)) return HPIL_DATA;
  if (frame & 0x200) return HPIL_IDENTIFY;
  return frame & 0x100 ? HPIL_READY : HPIL_COMMAND;
}

// A link's frame function: true when the link took the frame and its answer
// arrives later through hpil_port_receive, false when it did not take it (the
// frame then comes back at once, as on a loop closed on itself).
typedef bool (*hpil_frame_callback_t)(void* context, hpil_frame_t frame);
