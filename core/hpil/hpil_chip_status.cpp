/*
 * Works out R1 for a frame back from the loop by ORing in bits chosen by its class; a data frame
 * leaves R1 as it was.
 */
#include "core/hpil/hpil_chip_status.h"

uint8_t hpil_status_after(uint8_t r1, uint8_t r0, hpil_frame_t back, hpil_frame_t sent) {
  bool both = (r0 & HPIL_R0_MODES) == HPIL_R0_MODES;
  uint8_t both_bits = HPIL_R1_AVAILABLE | HPIL_R1_RECEIVED;
  switch (hpil_frame_class(back)) {
    case HPIL_IDENTIFY: return hpil_status_service((uint8_t)(r1 | (both ? both_bits : (uint8_t)HPIL_R1_AVAILABLE)), back);
    case HPIL_READY:
      // With one mode bit set, 540 hex still counts as received, since its bits 7-6 are 01.
      return (uint8_t)(r1 | (both || (back & 0xC0) == 0x40 ? both_bits : hpil_status_compared(back == sent)));
    case HPIL_COMMAND:
      r1 |= both ? both_bits : hpil_status_compared(back == sent);
      return back == HPIL_IFC ? (uint8_t)(r1 | HPIL_R1_IFC) : r1;
    case HPIL_DATA: break;
  }
  return r1;
}
