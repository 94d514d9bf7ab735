// The HP-41 RAM snapshot and the layout facts read from it.
#include <cstring>
#include <new>

#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "programs/hp41/hp41_memory.h"

// Byte 0 of a register is its lowest, so the loop runs down from byte 6.
uint64_t hp41_register_value(const hp41_ram_snapshot_t* s, int reg) {
  uint64_t v = 0;
  for (int k = 6; k >= 0; k--) v = (v << 8) | s->bytes[7 * reg + k];
  return v;
}

void hp41_set_register_value(hp41_ram_snapshot_t* s, int reg, uint64_t value) {
  for (int k = 0; k < 7; k++) s->bytes[7 * reg + k] = (uint8_t)(value >> (8 * k));
}

// With 0x19C0F0 in the low 24 bits of the chain register, this gives 0x0F0 and hp41_curtain gives
// 0x19C.
int hp41_end_register(const hp41_ram_snapshot_t* s) {
  return s->bytes[7 * HP41_REG_CHAIN] | ((s->bytes[7 * HP41_REG_CHAIN + 1] & 15) << 8);
}

int hp41_curtain(const hp41_ram_snapshot_t* s) {
  return (int)((hp41_register_value(s, HP41_REG_CHAIN) >> 12) & 0xFFF);
}

bool hp41_is_calculator(const hp41_calc_t* calc) {
  return calc && calc->sim && calc->sim->platform == PLATFORM_COCONUT;
}

hp41_snapshot_ptr hp41_ram_snapshot(const hp41_calc_t* calc) {
  if (!hp41_is_calculator(calc)) return nullptr;
  hp41_snapshot_ptr s(new (std::nothrow) hp41_ram_snapshot_t);
  if (!s) return nullptr;
  memset(s.get(), 0, sizeof *s);
  for (int r = 0; r < HP41_REGISTERS; r++) {
    uint64_t v = 0;
    // A register that cannot be read stays zero with present 0, which tells it from one that holds
    // zero.
    if (!sim_read_ram(calc->sim, r, &v)) continue;
    s->present[r] = 1;
    hp41_set_register_value(s.get(), r, v);
  }
  return s;
}

bool hp41_snapshot_valid(const hp41_ram_snapshot_t* s) {
  if (!s) return false;
  int e = hp41_end_register(s), c = hp41_curtain(s);
  if (e < HP41_MAIN_FIRST || e >= c || c > 512) return false;
  for (int r = e; r < c; r++)
    if (!s->present[r]) return false;
  // The END fills the register's low three bytes, first byte highest: C0 00 2D passes, C0 00 0D
  // lacks bit 0x20. The range checks above must come first, as e is an index here.
  return (s->bytes[7 * e + 2] & 0xF0) == 0xC0 && (s->bytes[7 * e] & 0x20);
}

int hp41_first_free_register(const hp41_ram_snapshot_t* s) {
  int e = hp41_end_register(s);
  int r = HP41_MAIN_FIRST;
  while (r < e) {
    if (!s->present[r]) break;
    const uint8_t* b = s->bytes + 7 * r;
    bool zero = true;
    for (int k = 0; k < 7; k++) zero = zero && b[k] == 0;
    if (zero) break;
    if (b[6] >= 0xF0) {
      r++;
      continue;
    }
    // A zero block size would keep r in place forever.
    if (b[5] == 0) break;
    r += b[5];
  }
  return r < e ? r : e;
}

size_t hp41_memory_stream(const hp41_ram_snapshot_t* s, uint8_t* out, size_t capacity) {
  int e = hp41_end_register(s), c = hp41_curtain(s);
  if (c <= e) return 0;
  size_t total = (size_t)(c - e) * 7;
  if (total > capacity) return 0;
  // Program order runs down through memory: for e = 240 and c = 242 the stream starts at byte 1693
  // and ends at 1680.
  int64_t top = 7 * (int64_t)c - 1;
  for (size_t i = 0; i < total; i++) out[i] = s->bytes[top - (int64_t)i];
  return total;
}
