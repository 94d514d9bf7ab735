// The debugger's commands (Run, Break, Into, Over, Out, To cursor, the
// breakpoint toggle and switch, set PC, profile, device watches) as
// operations on the simulator, which of them are available now, stepping
// a number of instructions, and the hardware return stack.
#pragma once
#include <cstddef>
#include <cstdint>

#include "debugger/debug_target.h"

enum debugger_command_t : int {
  DEBUGGER_RUN = 0,
  DEBUGGER_BREAK = 1,
  DEBUGGER_INTO = 2,
  DEBUGGER_OVER = 3,
  DEBUGGER_OUT = 4,
  DEBUGGER_TO_CURSOR = 5,
  DEBUGGER_TOGGLE = 6,
  DEBUGGER_SWITCH = 7,
  DEBUGGER_SET_PC = 8,
  DEBUGGER_PROFILE = 9,
  DEBUGGER_DEVICE_WATCH = 10
};

enum debugger_mode_t : int { DEBUGGER_MODE_MACHINE = 0, DEBUGGER_MODE_PROGRAM = 1 };

enum { STEP_N_MAX = 100000 };

// Performs a command; true when it was performed. Machine mode: b is a bank
// (low 8 bits) and c a code address (negative: no row selected); program
// mode: b and c are a program position and step number. Commands 7 to 10
// take c as on/off, command 10 b as the device bits.
bool debugger_control(const debug_target_t* target, int mode, int command, int32_t b, int32_t c);
// Bit n set: command n (0 to 7) can be given now.
uint32_t debugger_command_mask(const debug_target_t* target, int mode, bool selection, int flag);
bool debugger_running(const debug_target_t* target, int mode);
// Steps up to n (1 to 100,000) instructions of a stopped machine; the number
// executed, 0 for n out of range or no calculator.
uint32_t debugger_step_n(const debug_target_t* target, int64_t n);
// Entry i (0 the next return) of the hardware return stack as a code address.
uint32_t return_stack_entry(const debug_target_t* target, int i);
// The device breakpoint bits the calculator offers: 1 and 2 with a
// "Phineas clock" chip, 4 and 8 on the Cricket.
uint32_t device_break_mask(const debug_target_t* target);

// The Step N edit text: a decimal number 1 to 100,000 with nothing after it
// (at most 31 characters).
bool step_n_parse_count(const char* text, uint32_t* count);
// "Stepped %u instruction(s); paused".
void step_n_result_text(uint32_t count, char* buffer, size_t size);
