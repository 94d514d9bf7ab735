// The HP-41's HP-IL controller chip (chip type "nut_grapenuts", descriptor
// "HP-IL controller"): eight registers that the firmware reads and writes
// through peripherals 0-7 and the register-write opcodes 200 + 40n hex, the
// frame a write of R2 sends, the frame a link brings back, the status lines
// into the Nut's flag inputs 6-10, the wake-up of a sleeping HP-41 and the
// periodic IDY poll. Without a link every frame comes straight back.
#pragma once
#include <cstdint>

#include "core/hpil/hpil_frame.h"

struct sim_t;
struct chip_t;
struct plugged_module_t;

enum { HPIL_CHIP_REGISTERS = 9, HPIL_CHIP_LATCH = 8, HPIL_IDY_DIVISOR = 5600 };

// Send and receive phase.
enum : uint8_t { HPIL_MODE_IDLE = 0, HPIL_MODE_SENT = 1, HPIL_MODE_ARRIVED = 2 };

struct hpil_chip_t {
  uint8_t reg[HPIL_CHIP_REGISTERS];  // R0-R7 as read, then the control latch
  uint8_t mode;
  uint16_t last_frame;    // the last frame sent other than RFC
  uint16_t last_command;  // held while the chip is controller
  int32_t idy_cycles;     // instructions until the next IDY poll
  uint8_t loop_closed;    // no frame is out on a link
  uint8_t auto_idy;       // the IDY poll is allowed
  hpil_frame_callback_t callback;
  void* context;
};

// Chip-type create function of "nut_grapenuts": Nut only, one per simulator.
chip_t* hpil_chip_create(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2);
// The chip's state when it is an HP-IL controller, else none.
hpil_chip_t* hpil_chip_of(chip_t* chip);

uint8_t hpil_chip_read(sim_t* sim, chip_t* chip, int r);
void hpil_chip_write(sim_t* sim, chip_t* chip, int r, uint8_t value);
void hpil_chip_send(sim_t* sim, chip_t* chip, hpil_frame_t frame);
// A frame a link brings back (a frame already).
void hpil_chip_receive(sim_t* sim, chip_t* chip, hpil_frame_t frame);

// --- the port body (hpil_port.h) ---
void hpil_chip_attach(chip_t* chip, hpil_frame_callback_t callback, void* context);
bool hpil_chip_attached(chip_t* chip, hpil_frame_callback_t callback, void* context);
bool hpil_chip_busy(chip_t* chip);
void hpil_chip_set_auto_idy(chip_t* chip, bool on);
bool hpil_chip_auto_idy(chip_t* chip);
