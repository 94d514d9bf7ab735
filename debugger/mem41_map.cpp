/*
 * Sorts the registers of an HP-41's RAM into kinds, and lists the X-Memory files and corrects
 * their checksums. mem41_ram_map first reads every register and gives it a kind by number, then
 * uses the pointers in register 13 to divide main memory into buffers, free registers, program and
 * data. mem41_list_xmem follows the files with one iterator, so each header and data register must
 * be consumed in order. The repair runs that listing twice, once to count and once to fill an
 * array, then writes the computed checksum to the place the listing found.
 */
#include <cstring>
#include <memory>

#include "core/sim/sim.h"
#include "debugger/mem41_memory.h"
#include "peripherals/modules/xmem_walk.h"

namespace {

enum { MAIN_FIRST = 192, CURTAIN_REG = 13, KEY_ASSIGNMENT_ID = 0xF0 };
constexpr uint64_t REGISTER_MASK = 0xFFFFFFFFFFFFFFull;

// Byte 0 is the lowest. A register holds seven bytes, so byte 6 is the leftmost.
unsigned byte_of(uint64_t v, int i) { return (unsigned)(v >> (8 * i)) & 0xFF; }

uint8_t fixed_kind(int n) {
  if (n <= 15) return MEM41_KIND_STATUS;
  if (n >= 32 && n <= 47) return MEM41_KIND_IR_MEMORY;
  if (n >= 64 && n <= 191) return MEM41_KIND_X_FUNCTIONS;
  if (n >= 513 && n <= 751) return MEM41_KIND_X_MEMORY_1;
  if (n >= 769 && n <= 1007) return MEM41_KIND_X_MEMORY_2;
  // This includes 192-512, whose kinds depend on the pointers and are filled in by mem41_ram_map.
  return MEM41_KIND_UNKNOWN;
}

// Key assignments and buffers from 192 up to the .END.; false when a
// buffer's length is 0, runs past the .END. or covers an absent register.
bool walk_buffers(mem41_ram_map_t* map) {
  uint32_t r = MAIN_FIRST;
  while (r < map->end_register) {
    uint64_t v = map->value[r];
    // An empty register ends the used blocks; the registers from here to the .END. are free.
    if (v == 0) break;
    // A key assignment register has F0 in its top byte and stands alone. Any other block gives its
    // length in byte 5: a register starting A5 03 covers three registers.
    uint32_t length = byte_of(v, 6) == (unsigned)KEY_ASSIGNMENT_ID ? 1u : byte_of(v, 5);
    // Length 0 would keep the loop on the same register forever.
    if (length == 0 || r + length > map->end_register) return false;
    for (uint32_t k = r; k < r + length; k++)
      if (!map->present[k]) return false;
    map->block_length[r] = length;
    r += length;
  }
  map->first_free = r;
  return true;
}

}  // namespace

const char* mem41_kind_name(int kind) {
  static const char* const names[] = {"Unknown", "Status",         "IR-Memory", "X-Functions", "Buffer",
                                      "Free Registers", "PRGM", "Data",      "X-Memory 1",  "X-Memory 2"};
  // The table follows the order of mem41_kind_t; a number outside it gives "Unknown".
  return kind >= 0 && kind <= MEM41_KIND_X_MEMORY_2 ? names[kind] : names[0];
}

const char* mem41_buffer_owner(int id) {
  static const char* const owners[16] = {"unknown", "unknown", "unknown", "unknown", "unknown", "unknown",
                                         "unknown", "unknown", "unknown", "unknown", "TIME",    "unknown",
                                         "unknown", "unknown", "unknown", "OS4"};
  return owners[id & 15];
}

bool mem41_ram_map(const debug_target_t* target, mem41_ram_map_t* map) {
  if (!map || mem41_check_target(target, map) != MEM41_OK) return false;
  memset(map, 0, sizeof *map);
  for (int n = 0; n < MEM41_REGISTERS; n++) {
    map->present[n] = sim_read_ram(target->sim, n, &map->value[n]);
    if (!map->present[n]) map->value[n] = 0;
    map->kind[n] = map->present[n] ? fixed_kind(n) : (uint8_t)MEM41_KIND_UNKNOWN;
  }
  map->main_end = MEM41_MAIN_END;
  // Main memory ends at the first gap, even if registers beyond it are present.
  for (int n = MAIN_FIRST; n < MEM41_MAIN_END; n++)
    if (!map->present[n]) {
      map->main_end = (uint32_t)n;
      break;
    }
  map->first_free = MAIN_FIRST;
  uint64_t r13 = map->value[CURTAIN_REG];
  // The low 12 bits hold the .END. and the next 12 the curtain: a value ending in 1A00EF puts the
  // curtain at 416 and the .END. at 239.
  map->end_register = (uint32_t)(r13 & 0xFFF);
  map->curtain = (uint32_t)((r13 >> 12) & 0xFFF);
  // Returning true here means the map is usable but has only the kinds given by number;
  // pointers_sane stays 0 to say so.
  if (!map->present[CURTAIN_REG] || map->main_end <= MAIN_FIRST || map->curtain < MAIN_FIRST) return true;
  // The required order is 192 <= .END. <= curtain <= main_end. It also keeps the block walk inside
  // block_length, which has 512 entries.
  map->pointers_sane = map->main_end >= map->curtain && map->end_register >= MAIN_FIRST &&
                       map->end_register <= map->curtain;
  if (!map->pointers_sane) return true;
  map->buffers_sane = walk_buffers(map);
  if (!map->buffers_sane) map->first_free = MAIN_FIRST;
  for (uint32_t n = MAIN_FIRST; n < map->main_end; n++) {
    uint8_t kind = MEM41_KIND_DATA;
    if (n < map->end_register)
      kind = !map->buffers_sane ? MEM41_KIND_UNKNOWN : n < map->first_free ? MEM41_KIND_BUFFER : MEM41_KIND_FREE;
    else if (n < map->curtain)
      kind = MEM41_KIND_PROGRAM;
    map->kind[n] = kind;
  }
  // A walk that failed may already have recorded some lengths, so they are all cleared.
  if (!map->buffers_sane) memset(map->block_length, 0, sizeof map->block_length);
  return true;
}

mem41_status_t mem41_list_xmem(const debug_target_t* target, mem41_xmem_file_t* files, int capacity,
                               int* out_count) {
  mem41_status_t status = mem41_check_target(target, out_count);
  if (status != MEM41_OK) return status;
  *out_count = 0;
  uint64_t v;
  // Both ends of the X-Functions block must be readable before the walk starts.
  if (!xmem_read_register(target->sim, 64, &v) || !xmem_read_register(target->sim, 191, &v))
    return MEM41_NOT_SUPPORTED;
  xmem_iter_t walk;
  xmem_iter_start(&walk, target->sim);
  int count = 0;
  for (;;) {
    int address = 0;
    uint64_t first = 0, second = 0;
    int got = xmem_iter_next(&walk, &first, &address);
    if (got < 0) return MEM41_CORRUPT;
    first &= REGISTER_MASK;
    // An empty register or one with all 56 bits set ends the directory.
    if (got == 0 || first == 0 || first == REGISTER_MASK) break;
    mem41_xmem_file_t f = {};
    f.header = (uint32_t)address;
    f.region_mask = xmem_region_mask(address);
    int k = 0;
    // Characters run from byte 6 down to byte 0; NULs are skipped and trailing blanks then
    // removed.
    for (int b = 6; b >= 0 && k < 7; b--)
      if (byte_of(first, b)) f.name[k++] = (char)byte_of(first, b);
    while (k > 0 && f.name[k - 1] == ' ') k--;
    f.name[k] = 0;
    int second_address = 0;
    if (xmem_iter_next(&walk, &second, &second_address) != 1) return MEM41_CORRUPT;
    f.region_mask |= xmem_region_mask(second_address);
    f.type = (uint32_t)((second >> 52) & 15);
    f.size = (uint32_t)(second & 0xFFF);
    uint32_t span = f.size;
    if (f.type == 1) {
      f.has_checksum = 1;
      // The field holds the byte count less one, and the count includes the checksum. Rounding up
      // to whole registers, 15 bytes take 3.
      f.bytes = (uint32_t)((second >> 12) & 0xFFF) + 1;
      span = (f.bytes + 6) / 7;
    }
    // The checksum is the file's last byte; the bytes before it add up to it.
    uint32_t sum = 0, position = 0;
    // The data is read even for files without a checksum, because the walk must pass it to reach
    // the next header.
    for (uint32_t i = 0; i < span; i++) {
      uint64_t data = 0;
      int data_address = 0;
      if (xmem_iter_next(&walk, &data, &data_address) != 1) return MEM41_CORRUPT;
      f.region_mask |= xmem_region_mask(data_address);
      for (int b = 6; b >= 0 && f.has_checksum; b--, position++) {
        if (position + 1 < f.bytes) {
          sum += byte_of(data, b);
        } else if (position + 1 == f.bytes) {
          f.stored = byte_of(data, b);
          f.checksum_register = (uint32_t)data_address;
          f.checksum_byte = (uint32_t)b;
        }
      }
    }
    f.computed = sum & 0xFF;
    f.checksum_ok = f.has_checksum && f.computed == f.stored;
    // Counting goes on past the capacity, so the caller learns the full number.
    if (files && count < capacity) files[count] = f;
    count++;
  }
  *out_count = count;
  return files && count > capacity ? MEM41_TOO_MANY : MEM41_OK;
}

mem41_status_t mem41_repair_xmem_checksum(const debug_target_t* target, int header) {
  int count = 0;
  mem41_status_t status = mem41_list_xmem(target, nullptr, 0, &count);
  if (status != MEM41_OK) return status;
  if (count == 0) return MEM41_OUT_OF_RANGE;
  std::unique_ptr<mem41_xmem_file_t[]> files(new (std::nothrow) mem41_xmem_file_t[count]);
  if (!files) return MEM41_TOO_MANY;
  status = mem41_list_xmem(target, files.get(), count, &count);
  if (status != MEM41_OK) return status;
  for (int i = 0; i < count; i++) {
    const mem41_xmem_file_t& f = files[i];
    if ((int)f.header != header) continue;
    uint64_t v;
    if (!f.has_checksum || !sim_read_ram(target->sim, (int)f.checksum_register, &v)) return MEM41_CORRUPT;
    int shift = 8 * (int)f.checksum_byte;
    // Only the checksum byte changes; the other six may be file data. For byte 2 the shift is 16.
    v = (v & ~(0xFFull << shift)) | ((uint64_t)f.computed << shift);
    return sim_write_ram_logged(target->sim, (int)f.checksum_register, &v) ? MEM41_OK : MEM41_CORRUPT;
  }
  return MEM41_OUT_OF_RANGE;
}
