// What the debugger reads of a family's processor chip, as facts of the
// family's table (processor_ops_t::debug) rather than branches on the
// architecture: the layout of its CPU report, where its return addresses
// are, how it shows that it sleeps, its code and data views, and whether its
// code is the Nut's.
#pragma once
#include <cstdint>

// The processor section and stack of the CPU report.
enum cpu_report_layout_t : int32_t {
  CPU_REPORT_NONE = 0,  // "(unsupported architecture)"
  CPU_REPORT_CLASSIC = 1,
  CPU_REPORT_ACT = 2,
  CPU_REPORT_CRICKET = 3,
  CPU_REPORT_NUT = 4,
  CPU_REPORT_LAYOUTS
};

// Where the size of the data memory view comes from.
enum data_memory_source_t : int32_t {
  DATA_MEMORY_MAX_RAM = 0,   // the simulator's RAM limit
  DATA_MEMORY_CALCDEF = 1,   // the definition's data size
  DATA_MEMORY_PRESENT = 2,   // the RAM limit less the absent registers at its top
  DATA_MEMORY_FIXED = 3,     // data_memory_fixed_size
};

// A RAM register that a model keeps a stack register in.
struct ram_register_label_t {
  const char* model;
  int32_t reg;
  const char* label;
};

struct debug_facts_t {
  cpu_report_layout_t cpu_report = CPU_REPORT_NONE;
  // The processor register of the return addresses, element i the i-th most
  // recent; none: no return stack to show.
  const char* return_register = nullptr;
  // The register that points at the most recent element of a rotating
  // return stack (of return_stack_levels elements); none: element i is
  // level i.
  const char* return_pointer = nullptr;
  // The return register keeps only the low bits of an address (8: within
  // the current 256-word ROM); the high bits are the current address's.
  // 0: whole addresses.
  int32_t return_address_bits = 0;
  // The processor register that shows sleep, and whether it reads 0 (an
  // "awake" flag) or not 0 (a "sleeping" flag) while asleep; none: never
  // asleep.
  const char* sleep_register = nullptr;
  bool sleep_register_is_awake = false;
  // Step N stops at an instruction that finds the processor asleep.
  bool step_stops_asleep = false;
  // Code lines carry the Nut's columns and bank-switch comments.
  bool nut_code_lines = false;
  // The address bits that a pending ROM selection (del_rom, shifted left 8)
  // sets in the next code address.
  int32_t rom_select_mask = 0xF00;
  // The code view's address is group * 4096 + rom * 256 + pc rather than
  // the pc register alone.
  bool code_address_from_group_rom = false;
  // The size of the data memory view, in registers or bytes.
  data_memory_source_t data_memory = DATA_MEMORY_MAX_RAM;
  uint32_t data_memory_fixed_size = 0;
  // The most words one data watch covers.
  uint32_t watch_range_limit = 16;
  // The processor registers the registers panel shows, in order, ending in
  // a null; none: all of them.
  const char* const* panel_registers = nullptr;
  // The value formats offered for 48- and 56-bit registers (an HP-41 adds
  // one more).
  int32_t value_formats = 4;
  // The processor registers that hold the stack's T, Z and Y.
  const char* stack_registers[3] = {"t", "z", "y"};
  // The RAM registers that models keep a stack register in, ending in a
  // null model; none: no such labels.
  const ram_register_label_t* ram_register_labels = nullptr;
  // RAM registers carry the HP-41's and Voyagers' labels.
  bool nut_ram_labels = false;
};

struct sim_t;

// The facts of the simulator's family; the defaults above when it has none.
const debug_facts_t* debug_facts_of(const sim_t* sim);
