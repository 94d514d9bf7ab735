// The Blinky chip of the HP-41's 82242A infrared printer module (descriptor
// "Blinky infrared"): its registers live in data registers 32 to 47, it
// takes over peripheral number 9 and the data-write instruction, and it sends
// bytes to an infrared printer sink with a countdown timer of its own.
#pragma once
#include <cstdint>

#include "core/nut/nut_cpu.h"

enum {
  BLINKY_PERIPHERAL = 9,
  BLINKY_FIRST_REG = 32,  // Blinky register i is data register 32 + i
  BLINKY_REGS = 16,
  BLINKY_SEND_STEPS = 78,
  BLINKY_TIMER_SHORT = 75,
  BLINKY_TIMER_LONG = 825
};

// Blinky registers and bits.
enum {
  BLINKY_REG_MODE = 8,
  BLINKY_REG_COPY = 9,
  BLINKY_REG_TIMER = 10,
  BLINKY_REG_SEND = 11,
  BLINKY_REG_CONTROL = 14,
  BLINKY_CONTROL_TIMER = 0x10,    // the timer counts
  BLINKY_CONTROL_ENABLED = 0x40,  // registers readable and writable; the timer wakes
  BLINKY_MODE_LONG_TIMER = 0x40,
  BLINKY_FLAG_SEND = 1 << 11,     // a byte waits to be sent
  BLINKY_FLAG_TIMER = 1 << 12     // the timer expired
};

// Receives every byte the module sends.
typedef void (*blinky_sink_fn)(void* context, uint8_t byte);

struct blinky_t {
  uint16_t flags;
  uint32_t alarm_cycles;  // steps to the next timer count
  uint32_t busy_cycles;   // steps until the byte in transmission is delivered
  uint8_t transmitter;    // the byte in transmission
  uint8_t selected;       // peripheral 9 is selected
  nut_op_fn replaced_data_write;
  blinky_sink_fn sink;
  void* sink_context;
};

// Chip-type create function of "nut_blinky" (Nut only, one per simulator, and
// not beside a Helios printer, which holds peripheral 9 then).
chip_t* blinky_create(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2);
// Attaches (or with none detaches) the byte sink; false for another chip.
bool blinky_set_sink(chip_t* chip, blinky_sink_fn sink, void* context);
