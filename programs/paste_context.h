// The state of a paste that keys text into a calculator.
#pragma once
#include <cstdint>

struct calc_t;

struct paste_context_t {
  calc_t* calc;
  uint8_t stopped;  // the machine stopped during the paste
};
