/*
 * Finds the line of the program pointer by decoding its routine from the start, because
 * instructions vary in length.
 */
#include "peripherals/modules/rom_pc_line.h"

#include "core/sim/sim.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/hp41/hp41_rom_code.h"

uint32_t hp41_rom_pc_line(sim_t* sim, uint32_t* out_routine, bool exact) {
  if (out_routine) *out_routine = 0;
  uint64_t b = 0;
  if (!sim || !sim_read_ram(sim, HP41_REG_POINTER, &b)) return 0;
  uint32_t pointer = (uint32_t)(b & 0xFFFF);
  int bank = sim_effective_bank(sim, pointer);
  routine_bounds_t bounds = routine_bounds(sim, bank, pointer);
  if (bounds.start == 0) return 0;
  uint32_t line = 0;
  for (uint32_t a = bounds.start; a <= pointer && a < bounds.end;) {
    rom_word_t word = 0;
    if (!sim_read_rom(sim, (uint8_t)bank, a, &word)) return 0;
    // Zero words between instructions get no line number, so a pointer resting on one yields 0.
    if (word == 0) {
      a++;
      continue;
    }
    bool end = false;
    size_t len = usercode_decode(sim, bank, a, bounds.end, nullptr, 0, &end);
    if (len == 0) return 0;
    line++;
    // For a three-word instruction at a, pointer a + 1 gives this line without exact; with exact
    // the walk passes it and returns 0.
    if (a == pointer || (!exact && pointer < a + len)) {
      if (out_routine) *out_routine = hp41_rom_key(bank, bounds.start);
      return line;
    }
    if (end) return 0;
    a += (uint32_t)len;
  }
  return 0;
}
