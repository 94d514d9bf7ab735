// Where each model's firmware keeps its user program's pointer and return
// stack: the current step, the subroutine depth and a fingerprint of
// program memory, read from RAM and CPU registers by the row's kind.
#include <cstring>

#include "core/chips/chip.h"
#include "core/debug/sim_recorder.h"
#include "core/sim/sim.h"
#include "debugger/usercode.h"
#include "peripherals/modules/rom_pc_line.h"
#include "programs/hp41/hp41_memory.h"

namespace {

// A failed read gives 0, which callers can't tell from a register that holds 0.
uint64_t ram(sim_t* sim, int n) {
  uint64_t v = 0;
  return sim_read_ram(sim, n, &v) ? v : 0;
}

chip_t* cpu_chip(sim_t* sim) { return sim_get_next_chip(sim, nullptr); }

// The register is found by name at run time. False covers both a CPU without that register and a
// failed read, so hp65_steps can give up on either.
bool cpu_read(sim_t* sim, const char* name, int element, uint64_t* value) {
  chip_t* cpu = cpu_chip(sim);
  int reg = cpu ? sim_find_chip_register(sim, cpu, name) : -1;
  *value = 0;
  return reg >= 0 && sim_read_register(sim, cpu, reg, element, value);
}

uint64_t cpu(sim_t* sim, const char* name) {
  uint64_t v;
  return cpu_read(sim, name, 0, &v) ? v : 0;
}

// Two decimal digits in one byte: 0x49 gives 49. A digit above 9, as in 0x4A, gives 0, which reads
// as no step.
uint32_t bcd(uint64_t byte) {
  uint32_t hi = (uint32_t)(byte >> 4 & 15), lo = (uint32_t)(byte & 15);
  return hi <= 9 && lo <= 9 ? hi * 10 + lo : 0;
}

// Bytes from a packed pointer (register low 8 bits, byte index above) to
// the end of register r.
int64_t bytes_to_end(uint32_t r, uint64_t p) {
  uint32_t reg = (uint32_t)(p & 0xFF), index = (uint32_t)(p >> 8);
  // A register holds seven bytes, so a valid index is 0 to 6, and 1792 (7 times 256) is the first
  // pointer past that. With r at 47, pointer 0x62F gives 7 - 6 = 1 and 0x02F gives 7.
  if (reg > r || p == 0 || p >= 1792) return 0;
  return (int64_t)(r - reg + 1) * 7 - index;
}

// The low digit is the register and the high digit the byte in it, 0 to 6, hence the limit of 112.
// Steps grow as the register number falls: with top 15 and offset 6, 0x6F gives 6 + 0 - 6 + 1 = 1,
// and 0x0E gives 0 + 7 - 6 + 1 = 2.
int64_t step_from_pointer(uint64_t value, int64_t top, int64_t offset) {
  int64_t d = (int64_t)(value & 0xFF);
  if (d >= 112 || d % 16 > top) return 0;
  int64_t s = d / 16 + top * 7 - (d % 16) * 7 - offset + 1;
  return s > 0 ? s : 0;
}

// Steps from the top of memory (register 255 down, low byte first; a byte
// whose low digit is F starts a two-byte step) to the pointer in RAM 23.
int64_t steps_to_pointer(sim_t* sim) {
  uint64_t p = ram(sim, 23);
  uint32_t index = (uint32_t)(p >> 8 & 15);
  uint32_t reg = 255 - (uint32_t)(p & 0xFF);
  if (index < 1 || index > 7) return 0;
  // The pointer's low byte counts registers down from 255, so a low byte of 2 with index 3 makes 2
  // * 7 + 3 = 17 bytes to walk.
  uint32_t end = (255 - reg) * 7 + index;  // bytes before the pointer
  int64_t steps = 0;
  uint64_t value = 0;
  for (uint32_t at = 0; at < end; at++) {
    if (at % 7 == 0 && !sim_read_ram(sim, (int)(255 - at / 7), &value)) return 0;
    uint8_t byte = (uint8_t)(value >> (8 * (at % 7)));
    steps++;
    if ((byte & 15) == 15) {
      at++;
      // The second byte may open the next register, as when the first is byte 6 and the second
      // byte 7. It has to be loaded here, because the loop's own increment moves on to byte 8 and
      // its load test would miss the change.
      if (at < end && at % 7 == 0 && !sim_read_ram(sim, (int)(255 - at / 7), &value)) return 0;
    }
  }
  return steps;
}

// Program codes of the HP-65 before its end code.
int64_t hp65_steps(sim_t* sim) {
  uint64_t length = cpu(sim, "hp65_length");
  uint64_t end = length == 103 ? 57 : length == 102 ? 61 : 0;
  if (!end) return 0;
  int64_t steps = 0;
  for (int e = 1; e < 256; e++) {
    uint64_t code;
    if (!cpu_read(sim, "hp65_program", e, &code)) return 0;
    if (code == end) return steps;
    // Whichever of 57 and 61 is not the end code takes up a slot without being a step, so it is
    // passed over.
    if (code != 57 && code != 61) steps++;
  }
  return 0;
}

// The pointer into RAM is tried first, except on an arrival with bit 0x400 of s set. A step of 0
// from it falls through to the ROM line lookup, which then supplies the position too.
uint32_t hp41_step(sim_t* sim, bool arriving, uint32_t* position) {
  uint32_t program = 0, step = 0;
  if (!(arriving && (cpu(sim, "s") & 0x400))) step = hp41_pointer_step(sim, &program, arriving);
  if (step == 0) step = hp41_rom_pc_line(sim, &program, arriving);
  *position = program;
  return step;
}

// Counts up to the highest nonzero group, so an empty group below a filled one still counts:
// 0x5000 gives 2.
uint32_t groups12(uint64_t v) {
  uint32_t n = 0;
  for (; v; v >>= 12) n++;
  return n;
}

// The digits of the register below are tested from the deepest level down, so the first nonzero
// one settles the depth. If all four are zero, the groups above the low 12 bits of register r are
// counted.
uint32_t pair_rule(sim_t* sim, int r) {
  uint64_t below = ram(sim, r - 1);
  if (below >> 16 & 15) return 7;
  if (below >> 28 & 15) return 6;
  if (below >> 40 & 15) return 5;
  if (below >> 52 & 15) return 4;
  return groups12(ram(sim, r) >> 12);
}

// Six 16-bit return entries in bits 16-55 of RAM 12 followed by RAM 11.
uint32_t hp41_depth(sim_t* sim) {
  // These 40 bits hold two and a half entries. The third entry takes its low byte from here and
  // its high byte from the bottom of RAM 11.
  uint64_t low = ram(sim, 12) >> 16 & ((1ull << 40) - 1);
  uint64_t high = ram(sim, 11) & ((1ull << 56) - 1);
  const uint16_t entries[6] = {
      (uint16_t)low, (uint16_t)(low >> 16), (uint16_t)(low >> 32 | (high & 0xFF) << 8),
      (uint16_t)(high >> 8), (uint16_t)(high >> 24), (uint16_t)(high >> 40),
  };
  uint32_t n = 0;
  for (uint16_t e : entries)
    if (e) n++;
  return n;
}

// Order matters, since each word is mixed in before the multiplication. The count is folded in
// last, so a change in it alters the result even when the words are the same.
uint64_t fnv(sim_t* sim, int first, int end, uint64_t count) {
  uint64_t h = 1;
  for (int n = first; n < end; n++) h = (h ^ ram(sim, n)) * 0x100000001b3ull;
  return count ^ h;
}

}  // namespace

// A step of 0 stands for the top of memory as well as for a pointer that can't be decoded. The
// position stays 0 except for kinds 3 and 14.
uint64_t program_current_step(sim_t* sim, const usercode_desc_t* row, bool arriving) {
  if (!sim || !row) return 0;
  int64_t step = 0;
  uint32_t position = 0;
  switch (row->kind) {
    case 0: step = bcd(cpu(sim, "m1") >> 12 & 0xFF); break;
    case 1: step = bytes_to_end(47, ram(sim, 61) & 0xFFF); break;
    case 14: {
      // Both pointers are measured to the end of register 47, so their difference is the distance
      // from the one in RAM 58 to the one in RAM 61.
      step = bytes_to_end(47, ram(sim, 61) & 0xFFF) - bytes_to_end(47, ram(sim, 58) >> 12 & 0xFFF);
      if (step < 0) step = 0;
      position = (uint32_t)(ram(sim, 58) >> 48 & 3);
      break;
    }
    case 2: step = steps_to_pointer(sim); break;
    case 3: step = hp41_step(sim, arriving, &position); break;
    case 4: step = bcd(cpu(sim, "c") >> 12 & 0xFF); break;
    case 5: step = hp65_steps(sim); break;
    case 6: step = bytes_to_end(45, cpu(sim, "m2") & 0xFFF); break;
    case 7: step = bcd(ram(sim, 8) >> 12 & 0xFF); break;
    case 8: {
      uint64_t d = ram(sim, 47);
      uint64_t e = d & 0xFF, b = d >> 8 & 15;
      // Register 15 is left out of the count: register 16 with byte 7 gives 14 * 7 + 7 = 105, and
      // register 14 with byte 1 continues at 15 * 7 + 1 = 106.
      if (!(e > 30 || b == 0 || (b & 8) || e == 15)) step = (int64_t)(30 - e - (e < 15 ? 1 : 0)) * 7 + (int64_t)b;
      break;
    }
    case 11: {
      uint64_t d = ram(sim, 255);
      uint64_t e = d & 0xFF, b = d >> 8 & 15;
      if (!(e > 252 || b == 0 || (b & 8))) step = (int64_t)(252 - e) * 7 + (int64_t)b;
      break;
    }
    // A low byte of 16 would come to 101 in step_from_pointer, past this row's 99 steps, and be
    // dropped to 0 below, so it is mapped to step 1 here.
    case 9: step = (ram(sim, 8) & 0xFF) == 16 ? 1 : step_from_pointer(ram(sim, 8), 15, 6); break;
    case 10: step = step_from_pointer(ram(sim, 30), 15, 6); break;
    case 12: step = step_from_pointer(ram(sim, 251), 12, 5); break;
    case 13: step = step_from_pointer(ram(sim, 254), 15, 6); break;
    default: break;
  }
  bool pointer_kind = row->kind == 9 || row->kind == 10 || row->kind == 12 || row->kind == 13;
  if (arriving && pointer_kind && step > 0 && (cpu(sim, "s") & 0x1000)) step--;
  uint32_t limit = position > 65535 ? (uint32_t)USERCODE_ROM_PROGRAM_LIMIT : row->size;
  // Only the step half is cleared; the position stays in the key. Callers therefore have to test
  // program_key_step, not the whole key, for zero.
  if (step < 0 || step > (int64_t)limit) step = 0;
  return program_key_of(position, (uint32_t)step);
}

// Kinds without a case report depth 0. For them stepping out is refused, and stepping over
// compares 0 with 0 and stops at the next arrival it doesn't skip.
uint32_t program_return_depth(sim_t* sim, uint32_t kind) {
  switch (kind) {
    case 1:
    // The low 12 bits are the program pointer; the 36 bits above it hold up to three returns.
    case 14: return groups12(ram(sim, 61) >> 12 & ((1ull << 36) - 1));
    case 2: return pair_rule(sim, 23);
    case 3: return hp41_depth(sim);
    case 5: return cpu(sim, "hp65_length") == 103 ? 1 : 0;
    case 6: return groups12(cpu(sim, "m2") >> 12 & ((1ull << 36) - 1));
    case 7: {
      uint32_t n = 0;
      for (uint64_t v = ram(sim, 8) >> 20 & 0xFFFFFF; v; v >>= 8) n++;
      return n;
    }
    case 8: return pair_rule(sim, 47);
    case 11: return pair_rule(sim, 255);
    default: return 0;
  }
}

uint64_t program_fingerprint(sim_t* sim) {
  sim_recorder_t* rec = sim ? sim_recorder_get(sim) : nullptr;
  const usercode_desc_t* row = rec ? (const usercode_desc_t*)rec->program_memory : nullptr;
  if (!row) return 0;
  switch (row->kind) {
    case 1: return fnv(sim, 16, 48, 0);
    case 2: return fnv(sim, (int)(ram(sim, 22) & 0xFF), 256, 0);
    case 3: {
      uint64_t r13 = ram(sim, 13);
      int first = (int)(r13 & 0xFFF), end = (int)(r13 >> 12 & 0xFFF);
      // Bounds read from RAM 13 can be nonsense, so they are checked before they drive the loop.
      if (first < 192 || end > 512) return 0;
      return fnv(sim, first, end, rec->change_count);
    }
    case 4: return fnv(sim, 35, 42, 0);
    case 5: {
      uint64_t r = 1;
      uint64_t length = cpu(sim, "hp65_length");
      for (uint64_t e = 1; e < length && e <= 102; e++) {
        uint64_t code;
        if (!cpu_read(sim, "hp65_program", (int)e, &code)) break;
        // Multiplying by 257 makes the order of codes count. The two marker codes are skipped, so
        // a marker moving among the same codes leaves the value unchanged.
        if (code != 57 && code != 61) r = code + r * 257;
      }
      return r;
    }
    case 6: return fnv(sim, 32, 46, 0);
    case 8: return fnv(sim, (int)(ram(sim, 31) & 0xFF), 31, 0);
    // Only the bits from 48 up of the pointer's register are mixed in, so moving the pointer in
    // its low byte does not look like a program change.
    case 9: return fnv(sim, 16, 30, ram(sim, 8) >> 48);
    case 10: return fnv(sim, 16, 30, ram(sim, 30) >> 48);
    case 11: return fnv(sim, (int)(ram(sim, 254) & 0xFF), 253, 0);
    case 12: return fnv(sim, 240, 251, ram(sim, 251) >> 40);
    case 13: return fnv(sim, 240, 254, ram(sim, 254) >> 48);
    case 14:
      return fnv(sim, 16, 48, ram(sim, 50) * 4096 + ram(sim, 57) * (1ull << 24) + ram(sim, 49) + ram(sim, 60) * (1ull << 36));
    default: return fnv(sim, 9, 16, 0);
  }
}
