/*
 * Reads the X-Memory directory by stepping one iterator through its registers: two headers, then
 * the file's body, then the next file. The body has to be walked even when only counting, because
 * that is what brings the iterator to the next header. For program files the same pass also checks
 * the checksum.
 */
#include "debugger/mem41_xmem.h"

#include <cstring>

#include "core/sim/sim.h"
#include "peripherals/modules/xmem_walk.h"

namespace {

enum { BYTES_PER_REGISTER = 7, TYPE_PROGRAM = 1 };
constexpr uint64_t REGISTER_MASK = 0xFFFFFFFFFFFFFFull;

uint8_t byte_of(uint64_t value, int index) { return (uint8_t)(value >> (8 * index)); }

// Takes the bytes from the left, skips zero bytes and trims trailing spaces, so the name can come
// out empty.
void read_name(uint64_t header, char name[MEM41_XMEM_NAME]) {
  int n = 0;
  for (int b = 6; b >= 0 && n < MEM41_XMEM_NAME - 1; b--)
    if (const uint8_t c = byte_of(header, b)) name[n++] = (char)c;
  while (n > 0 && name[n - 1] == ' ') n--;
  name[n] = 0;
}

// Walks the file's registers after its two headers; false on a walk error.
bool walk_body(xmem_iter_t* it, mem41_xmem_file_t* f) {
  // bytes already includes the checksum byte and is rounded up to whole registers: 15 bytes take
  // (15 + 6) / 7 = 3.
  const uint32_t registers = f->has_checksum ? (f->bytes + 6) / BYTES_PER_REGISTER : f->size;
  uint32_t sum = 0, index = 0;
  for (uint32_t r = 0; r < registers; r++) {
    uint64_t value = 0;
    int address = 0;
    if (xmem_iter_next(it, &value, &address) != 1) return false;
    f->regions |= xmem_region_mask(address);
    if (!f->has_checksum) continue;
    for (int b = 6; b >= 0 && index < f->bytes; b--, index++) {
      // The byte at index bytes - 1 is the stored checksum; those before it are summed, and the
      // sum is kept modulo 256.
      if (index + 1 < f->bytes) {
        sum += byte_of(value, b);
        continue;
      }
      f->stored = byte_of(value, b);
      f->checksum_register = (uint32_t)address;
      f->checksum_byte = (uint32_t)b;
    }
  }
  f->computed = (uint8_t)sum;
  f->checksum_ok = f->has_checksum && f->computed == f->stored;
  return true;
}

}  // namespace

mem41_status_t mem41_list_xmem(const debug_target_t* target, mem41_xmem_file_t* files, int capacity, int* count) {
  sim_t* sim = debug_target_sim(target);
  if (!sim || !count) return MEM41_OUT_OF_RANGE;
  *count = 0;
  if (sim->platform != PLATFORM_COCONUT) return MEM41_NOT_SUPPORTED;
  uint64_t value = 0;
  // Registers 64 and 191 must both be readable before the walk starts.
  if (!xmem_read_register(sim, 64, &value) || !xmem_read_register(sim, 191, &value)) return MEM41_NOT_SUPPORTED;
  xmem_iter_t it;
  xmem_iter_start(&it, sim);
  int n = 0;
  for (;;) {
    uint64_t header = 0, second = 0;
    int address = 0, second_address = 0;
    const int got = xmem_iter_next(&it, &header, &address);
    if (got < 0) return MEM41_CORRUPT;
    // A header of all zeros or all ones ends the directory, as does the end of the walk.
    if (got == 0 || (header & REGISTER_MASK) == 0 || (header & REGISTER_MASK) == REGISTER_MASK) break;
    if (xmem_iter_next(&it, &second, &second_address) != 1) return MEM41_CORRUPT;
    mem41_xmem_file_t f = {};
    f.header = (uint32_t)address;
    read_name(header, f.name);
    f.type = (uint32_t)(second >> 52) & 0xF;
    f.size = (uint32_t)second & 0xFFF;
    f.has_checksum = f.type == TYPE_PROGRAM;
    // Bits 12 to 23 hold the program length without its checksum byte, hence the added 1.
    if (f.has_checksum) f.bytes = ((uint32_t)(second >> 12) & 0xFFF) + 1;
    f.regions = xmem_region_mask(address) | xmem_region_mask(second_address);
    if (!walk_body(&it, &f)) return MEM41_CORRUPT;
    // Counting goes on past capacity, so the caller learns the size it needs.
    if (files && n < capacity) files[n] = f;
    n++;
  }
  *count = n;
  return files && n > capacity ? MEM41_TOO_MANY : MEM41_OK;
}
