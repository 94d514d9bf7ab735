// What the debugger reads of a family's processor chip, as facts of the
// family's table (processor_ops_t::debug) rather than branches on the
// architecture: the layout of its CPU report, where its return addresses
// are, how it shows that it sleeps, and whether its code is the Nut's.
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
};
