/*
 * Edits and probes HP-41 RAM by register number. The edits check the target and the range first,
 * read the present contents, and then write through sim_write_ram_logged. The ALPHA text spans
 * several registers, so its write keeps the old values for a rollback. Refused input gets its own
 * status, apart from MEM41_CORRUPT for a failed RAM access.
 */
#include <cstring>

#include "core/sim/sim.h"
#include "debugger/mem41_memory.h"

namespace {

enum { ALPHA_FIRST_REG = 5, ALPHA_REGS = 4, FLAG_REG = 14, FLAG_MAX = 55 };
// A register holds 14 hexadecimal digits, which is 56 bits or 7 bytes.
constexpr uint64_t REGISTER_MASK = 0xFFFFFFFFFFFFFFull;

}  // namespace

mem41_status_t mem41_write_alpha(const debug_target_t* target, const char* text) {
  mem41_status_t status = mem41_check_target(target, text);
  if (status != MEM41_OK) return status;
  size_t n = strlen(text);
  if (n > MEM41_ALPHA_MAX) return MEM41_UNREPRESENTABLE;
  // The four old values are read before the first write, so a failed read leaves RAM untouched.
  uint64_t old[ALPHA_REGS], fresh[ALPHA_REGS];
  for (int i = 0; i < ALPHA_REGS; i++)
    if (!sim_read_ram(target->sim, ALPHA_FIRST_REG + i, &old[i])) return MEM41_CORRUPT;
  // Register 8 keeps its bytes 3-6; the 24 positions run from its byte 2
  // down to register 5 byte 0, the text ending in the last.
  fresh[3] = old[3] & ~0xFFFFFFull;
  fresh[0] = fresh[1] = fresh[2] = 0;
  for (size_t k = 0; k < n; k++) {
    // With 8 characters, the first has from_end 7 and goes to byte 0 of register 6, while the last
    // goes to byte 0 of register 5.
    size_t from_end = n - 1 - k;  // 0 for the last character
    int reg = (int)(from_end / 7), byte = (int)(from_end % 7);
    // The unsigned char cast stops a character above 127 from sign-extending into the higher
    // bytes.
    fresh[reg] |= (uint64_t)(unsigned char)text[k] << (8 * byte);
  }
  for (int i = 0; i < ALPHA_REGS; i++) {
    if (sim_write_ram_logged(target->sim, ALPHA_FIRST_REG + i, &fresh[i])) continue;
    // Puts back the registers already written, latest first, so the text is not left half
    // replaced.
    for (int j = i - 1; j >= 0; j--) sim_write_ram_logged(target->sim, ALPHA_FIRST_REG + j, &old[j]);
    return MEM41_CORRUPT;
  }
  return MEM41_OK;
}

mem41_status_t mem41_write_flag(const debug_target_t* target, int n, bool set) {
  mem41_status_t status = mem41_check_target(target, &n);
  if (status != MEM41_OK) return status;
  if (n < 0 || n > FLAG_MAX) return MEM41_OUT_OF_RANGE;
  uint64_t flags = 0;
  if (!sim_read_ram(target->sim, FLAG_REG, &flags)) return MEM41_CORRUPT;
  // Flags run from the left: flag 0 is bit 55 and flag 55 is bit 0.
  uint64_t bit = 1ull << (FLAG_MAX - n);
  uint64_t wanted = set ? flags | bit : flags & ~bit;
  // An unchanged flag causes no logged write.
  if (wanted == flags) return MEM41_OK;
  return sim_write_ram_logged(target->sim, FLAG_REG, &wanted) ? MEM41_OK : MEM41_CORRUPT;
}

mem41_status_t mem41_read_register(const debug_target_t* target, int n, uint64_t* out) {
  mem41_status_t status = mem41_check_target(target, out);
  if (status != MEM41_OK) return status;
  if (n < 0 || n >= sim_get_max_ram(target->sim) || !sim_read_ram(target->sim, n, out)) return MEM41_OUT_OF_RANGE;
  return MEM41_OK;
}

mem41_status_t mem41_write_register(const debug_target_t* target, int n, uint64_t value) {
  mem41_status_t status = mem41_check_target(target, &value);
  if (status != MEM41_OK) return status;
  if (n < 0 || n >= sim_get_max_ram(target->sim)) return MEM41_OUT_OF_RANGE;
  if (value > REGISTER_MASK) return MEM41_UNREPRESENTABLE;
  // The old value is not used; the read tells a missing register (MEM41_OUT_OF_RANGE) from a
  // failed write (MEM41_CORRUPT).
  uint64_t old;
  if (!sim_read_ram(target->sim, n, &old)) return MEM41_OUT_OF_RANGE;
  return sim_write_ram_logged(target->sim, n, &value) ? MEM41_OK : MEM41_CORRUPT;
}

// A number outside RAM is an answer of 0 with MEM41_OK, not an error.
mem41_status_t mem41_register_present(const debug_target_t* target, int n, uint8_t* out) {
  mem41_status_t status = mem41_check_target(target, out);
  if (status != MEM41_OK) return status;
  uint64_t v;
  *out = n >= 0 && n < sim_get_max_ram(target->sim) && sim_read_ram(target->sim, n, &v);
  return MEM41_OK;
}

mem41_status_t mem41_ram_size(sim_t* sim, int* out) {
  if (!sim || !out) return MEM41_OUT_OF_RANGE;
  if (sim->platform != PLATFORM_COCONUT) return MEM41_NOT_SUPPORTED;
  *out = sim_get_max_ram(sim);
  return MEM41_OK;
}
