// DM41 memory dumps: the text that the DM41 calculator exchanges, holding an
// HP-41's RAM registers and its CPU registers A, B, C, M, N, G and S.
#pragma once
#include <cstddef>
#include <cstdint>

struct sim_t;
struct strbuf_t;

enum {
  DM41_REGISTERS = 1024,
  DM41_CPU_COUNT = 7,
  DM41_FILE_MAX = 131072,
  DM41_LAST_ROW = 0x3FC,
};

// The CPU registers of a dump, in their order: "a", "b", "c", "m", "n", "g", "s".
extern const char* const dm41_cpu_names[DM41_CPU_COUNT];

struct dm41_dump_t {
  uint64_t ram[DM41_REGISTERS];
  uint8_t ram_given[DM41_REGISTERS];
  uint64_t cpu[DM41_CPU_COUNT];
  uint8_t cpu_given[DM41_CPU_COUNT];
};

// True when the text has exactly `length` characters, each a digit 0-9, a-f
// or A-F below the base.
bool parse_fixed_digits(const char* text, size_t length, int base, uint64_t* value);
// Reads the dump text (at most DM41_FILE_MAX bytes, no NUL byte, first token
// "DM41"); false for any other token, a register given twice, a value of the
// wrong length or base, or a row above 3FC.
bool dm41_parse(const char* text, size_t length, dm41_dump_t* dump);
// The dump text of the calculator: every group of four registers with a
// non-zero member, then the CPU registers; false when a CPU register is
// missing or cannot be read.
bool dm41_format(sim_t* sim, strbuf_t* out);
// The X-Memory regions (0..3) that the dump needs, after checking that every
// CPU register is given and acceptable and that the registers the
// calculator lacks are either zero or inside a needed region; -1 when the
// dump cannot be loaded into this calculator.
int dm41_regions_needed(sim_t* sim, const dm41_dump_t* dump);
// Writes every present register (0 where the dump gives none) and the CPU
// registers, and leaves the machine off ("pc" and "awake" 0). The caller has
// checked the dump and created the regions it needs.
void dm41_write(sim_t* sim, const dm41_dump_t* dump);
