/*
 * Reads the ALPHA text and single flags from an HP-41's RAM and turns status codes into words.
 * Both reads go through mem41_check_target first, then fetch whole registers and pick bytes or
 * bits out of them. A register that cannot be read ends the call with MEM41_CORRUPT.
 */
#include "debugger/mem41_reads.h"

#include "core/sim/sim.h"
#include "debugger/breakpoint_text.h"

namespace {

enum { ALPHA_FIRST_REG = 5, ALPHA_LAST_REG = 8, FLAG_REG = 14, FLAG_MAX = 55 };

}  // namespace

mem41_status_t mem41_check_target(const debug_target_t* target, const void* out) {
  // This comes first, so a missing output is reported as MEM41_OUT_OF_RANGE even for another
  // calculator.
  if (!debug_target_sim(target) || !out) return MEM41_OUT_OF_RANGE;
  return is_hp41(target) ? MEM41_OK : MEM41_NOT_SUPPORTED;
}

const char* mem41_status_text(int status) {
  switch (status) {
    case MEM41_OK:
      return "ok";
    case MEM41_NOT_SUPPORTED:
      return "not supported by this calculator";
    case MEM41_OUT_OF_RANGE:
      return "register not installed or out of range";
    case MEM41_UNREPRESENTABLE:
      return "value not representable";
    case MEM41_CORRUPT:
      return "memory structure is corrupt";
    case MEM41_TOO_MANY:
      return "too many entries for the output buffer";
    default:
      return "unknown status";
  }
}

mem41_status_t mem41_read_alpha(const debug_target_t* target, char out[MEM41_ALPHA_MAX + 1]) {
  if (out) out[0] = 0;
  mem41_status_t status = mem41_check_target(target, out);
  if (status != MEM41_OK) return status;
  // Left to right: register 8 bytes 2..0, then registers 7, 6 and 5 bytes 6..0.
  uint64_t regs[ALPHA_LAST_REG - ALPHA_FIRST_REG + 1];
  // All four registers are read before any character is stored, so a failure leaves the text
  // empty.
  for (int r = ALPHA_FIRST_REG; r <= ALPHA_LAST_REG; r++)
    if (!sim_read_ram(target->sim, r, &regs[r - ALPHA_FIRST_REG])) return MEM41_CORRUPT;
  int n = 0;
  for (int r = ALPHA_LAST_REG; r >= ALPHA_FIRST_REG; r--) {
    for (int byte = r == ALPHA_LAST_REG ? 2 : 6; byte >= 0; byte--) {
      char c = (char)((regs[r - ALPHA_FIRST_REG] >> (8 * byte)) & 0xFF);
      // Skipping NULs closes gaps inside the text too. At most 3 + 3 * 7 = 24 characters remain,
      // which fits the buffer with its end.
      if (c) out[n++] = c;
    }
  }
  out[n] = 0;
  return MEM41_OK;
}

mem41_status_t mem41_read_flag(const debug_target_t* target, int n, uint8_t* out) {
  mem41_status_t status = mem41_check_target(target, out);
  if (status != MEM41_OK) return status;
  if (n < 0 || n > FLAG_MAX) return MEM41_OUT_OF_RANGE;
  uint64_t flags = 0;
  // Flags count from the left: flag 0 is bit 55 and flag 55 is bit 0.
  if (!sim_read_ram(target->sim, FLAG_REG, &flags)) return MEM41_CORRUPT;
  *out = (uint8_t)((flags >> (FLAG_MAX - n)) & 1);
  return MEM41_OK;
}
