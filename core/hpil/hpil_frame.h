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

// The frames the chips and the virtual devices send or interpret.
enum : hpil_frame_t {
  HPIL_SDC = 0x404,   // selected device clear (listeners)
  HPIL_DCL = 0x414,   // device clear (every device)
  HPIL_LAD = 0x420,   // + n (0-30): listen address
  HPIL_UNL = 0x43F,
  HPIL_TAD = 0x440,   // + n (0-30): talk address
  HPIL_UNT = 0x45F,
  HPIL_SAD = 0x460,   // + n: secondary address
  HPIL_IFC = 0x490,   // interface clear
  HPIL_AAU = 0x49A,   // auto address unconfigure
  HPIL_DDL = 0x4A0,   // + n: device-dependent listener command
  HPIL_DDT = 0x4C0,   // + n: device-dependent talker command
  HPIL_RFC = 0x500,   // ready for command
  HPIL_ETO = 0x540,   // end of transmission, OK
  HPIL_ETE = 0x541,   // end of transmission, error
  HPIL_NRD = 0x542,   // not ready for data
  HPIL_SDA = 0x560,   // send data
  HPIL_SST = 0x561,   // send status
  HPIL_SDI = 0x562,   // send device ID
  HPIL_SAI = 0x563,   // send accessory ID
  HPIL_AAD = 0x580,   // + n (0-30): auto address
  HPIL_AEP = 0x5A0,   // + n: auto extended primary
  HPIL_AES = 0x5C0,   // + n: auto extended secondary
  HPIL_IDY_C0 = 0x6C0 // the HP-41 controller's service-request poll
};

// Bit 8 of a data or identify frame: service request.
enum : hpil_frame_t { HPIL_SRQ_BIT = 0x100, HPIL_END_BIT = 0x200 };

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
