// HP-41 memory figures and the program step under the program pointer.
#include <vector>

#include "core/sim/sim.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/hp41/hp41_usercode.h"

namespace {

// Turns HP-41 RAM into figures for a caller: free space, data registers, registers an insertion
// would cost, and the step under the program pointer. The first two public functions work on a RAM
// snapshot, while hp41_pointer_step reads registers straight from the simulator. Addresses count
// seven bytes per register, and program code runs downward from just below the curtain to the end
// register. The division helper rounds toward minus infinity, so a position below zero still falls
// in the right register.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

bool hp41_memory_info(const hp41_calc_t* calc, int32_t extra_bytes, hp41_memory_info_t* out) {
  if (!out) return false;
  hp41_snapshot_ptr s = hp41_ram_snapshot(calc);
  if (!hp41_snapshot_valid(s.get())) return false;
  int e = hp41_end_register(s.get()), c = hp41_curtain(s.get());
  int f = hp41_first_free_register(s.get());
  int top = c - 1;
  while (top + 1 <= 511 && top + 1 < HP41_REGISTERS && s->present[top + 1]) top++;
  out->free_bytes = (e - f) * 7;
  out->bytes_to_top = (top - f) * 7;
  out->data_registers = top - c + 1;
  // The .END. fills bytes 2 to 0 of its register, and nulls directly above it can be used up
  // first. With e = 200 and no such nulls, j is 1402: 7 extra bytes give 1395, byte 2 of register
  // 199, so one register is needed; 8 give byte 1, too low for the .END., so two are.
  int64_t j = 7 * (int64_t)e + 2;
  while (j < 7 * (int64_t)e + 6 && s->bytes[j + 1] == 0) j++;
  int64_t q = floor_div(j - extra_bytes, 7), r = (j - extra_bytes) - 7 * q;
  int64_t new_end = r >= 2 ? q : q - 1;
  out->registers_needed = (int32_t)(e - new_end);
  return true;
}

int hp41_main_memory_registers(const hp41_calc_t* calc) {
  if (!hp41_is_calculator(calc)) return -1;
  hp41_snapshot_ptr s = hp41_ram_snapshot(calc);
  if (!s) return -1;
  int count = 0;
  while (count < HP41_MAIN_MAX && s->present[HP41_MAIN_FIRST + count]) count++;
  return count;
}

uint32_t hp41_pointer_step(sim_t* sim, uint32_t* out_program, bool exact) {
  if (out_program) *out_program = 0;
  uint64_t chain = 0, pointer = 0;
  if (!sim || !sim_read_ram(sim, HP41_REG_CHAIN, &chain) || !sim_read_ram(sim, HP41_REG_POINTER, &pointer)) return 0;
  int e = (int)(chain & 0xFFF), c = (int)((chain >> 12) & 0xFFF);
  int reg = (int)(pointer & 0xFFF), byte = (int)((pointer >> 12) & 15);
  if (e < HP41_MAIN_FIRST || c > 512 || reg < e || reg >= c || byte >= 7) return 0;
  std::vector<uint8_t> stream((size_t)(c - e) * 7);
  for (int r = c - 1; r >= e; r--) {
    uint64_t v = 0;
    if (!sim_read_ram(sim, r, &v)) return 0;
    size_t at = (size_t)(c - 1 - r) * 7;
    for (int k = 6; k >= 0; k--) stream[at + (size_t)(6 - k)] = (uint8_t)(v >> (8 * k));
  }
  // Byte 6 of register c - 1 is offset 0, and lower addresses follow.
  size_t target = (size_t)(c - reg) * 7 - (size_t)byte - 1;
  uint32_t step = 0, program = 0;
  size_t pos = 0;
  while (pos <= target && pos < stream.size()) {
    if (stream[pos] == 0) {
      pos++;
      continue;
    }
    size_t len = hp41_step_length(stream.data(), pos, stream.size());
    if (len == 0) return 0;
    step++;
    // With exact set, a pointer inside a multi-byte step finds nothing and the result is 0.
    if (pos == target || (!exact && target < pos + len)) {
      if (out_program) *out_program = program;
      return step;
    }
    if (hp41_is_end(stream.data(), pos, stream.size())) {
      program++;
      step = 0;
    }
    pos += len;
  }
  return 0;
}
