// HP-41 memory through the simulator's RAM access: ALPHA, flag and register
// writes, the layout of main memory, the X-Memory file directory with its
// checksum repair, and the memory reports. Nothing is cached; every
// operation refuses calculators that are not HP-41s.
#pragma once
#include <cstddef>
#include <cstdint>

#include "debugger/mem41_reads.h"

enum { MEM41_REGISTERS = 1024, MEM41_MAIN_END = 512 };

// Right-aligns the text in ALPHA (the positions in front of it cleared);
// more than 24 characters: MEM41_UNREPRESENTABLE. A write that fails part
// way puts back what was already written and reports MEM41_CORRUPT.
mem41_status_t mem41_write_alpha(const debug_target_t* target, const char* text);
// Writes only when the flag changes.
mem41_status_t mem41_write_flag(const debug_target_t* target, int n, bool set);
mem41_status_t mem41_read_register(const debug_target_t* target, int n, uint64_t* out);
mem41_status_t mem41_write_register(const debug_target_t* target, int n, uint64_t value);
// out: the register can be read (0 beyond the RAM); the result is MEM41_OK.
mem41_status_t mem41_register_present(const debug_target_t* target, int n, uint8_t* out);
mem41_status_t mem41_ram_size(sim_t* sim, int* out);

enum mem41_kind_t : uint8_t {
  MEM41_KIND_UNKNOWN = 0,
  MEM41_KIND_STATUS = 1,
  MEM41_KIND_IR_MEMORY = 2,
  MEM41_KIND_X_FUNCTIONS = 3,
  MEM41_KIND_BUFFER = 4,
  MEM41_KIND_FREE = 5,
  MEM41_KIND_PROGRAM = 6,
  MEM41_KIND_DATA = 7,
  MEM41_KIND_X_MEMORY_1 = 8,
  MEM41_KIND_X_MEMORY_2 = 9,
};
// The kind's name in the RAM blocks report.
const char* mem41_kind_name(int kind);

struct mem41_ram_map_t {
  uint64_t value[MEM41_REGISTERS];
  uint8_t present[MEM41_REGISTERS];
  uint8_t kind[MEM41_REGISTERS];
  uint32_t block_length[MEM41_MAIN_END];  // at the first register of a key assignment or buffer
  uint32_t main_end;                      // the first register from 192 up that is absent
  uint32_t curtain;
  uint32_t end_register;  // the .END.
  uint32_t first_free;
  uint8_t pointers_sane;
  uint8_t buffers_sane;
};
bool mem41_ram_map(const debug_target_t* target, mem41_ram_map_t* map);

// The plug-in modules known to use a buffer id (its low nibble).
const char* mem41_buffer_owner(int id);

struct mem41_xmem_file_t {
  uint32_t header;
  char name[8];
  uint32_t type;
  uint32_t size;  // registers
  uint32_t has_checksum;
  uint32_t bytes;
  uint32_t computed, stored, checksum_ok;
  uint32_t checksum_register;
  uint32_t checksum_byte;  // 6-0
  uint32_t region_mask;
};
// Lists the files in directory order (without a list only counts them);
// MEM41_TOO_MANY when more than `capacity` files exist.
mem41_status_t mem41_list_xmem(const debug_target_t* target, mem41_xmem_file_t* files, int capacity,
                               int* out_count);
mem41_status_t mem41_repair_xmem_checksum(const debug_target_t* target, int header);

// A text buffer that takes what fits and counts the full length.
struct report_text_t {
  char* buffer;
  size_t capacity;
  size_t used;
};
void report_printf(report_text_t* text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The flags, ALPHA and X-Memory directory (CR LF lines); MEM41_TOO_MANY
// when the text was cut.
mem41_status_t mem41_flags_report(const debug_target_t* target, char* buffer, size_t size);
// The blocks of RAM register by register; the length the whole text needs
// (measured without a buffer).
size_t mem41_ram_blocks_report(const debug_target_t* target, bool hide_zero, char* buffer, size_t size);
// Every RAM register with its label and value, then the plugged modules.
mem41_status_t ram_registers_report(const debug_target_t* target, char* buffer, size_t size);
