// Breakpoints of a simulator: kept in address order, then bank.
#pragma once
#include <cstdint>

enum { BREAKPOINT_MAX = 100 };

struct breakpoint_t {
  uint32_t address;
  int32_t bank;  // -1: every bank
  bool enabled;
};
