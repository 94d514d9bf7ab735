// A PIC16F1 (enhanced mid-range) microcontroller core: 14-bit instruction
// words, banked and linear data memory, the return stack, interrupts with
// shadow registers, and the peripherals the LP board uses (timers 0, 1 and 2,
// CCP PWM, MSSP SPI master, EUSART transmitter, converter, interrupt-on-change).
// The board's devices sit behind the callbacks.
#pragma once
#include <cstdint>

#include "core/lp_board/pic16f1_sfr.h"

enum {
  PIC16F1_PROGRAM_WORDS = 32768,
  PIC16F1_DATA_BYTES = 4096,
  PIC16F1_STACK_DEPTH = 31,
  PIC16F1_CYCLES_PER_SECOND = 4000000,
  PIC16F1_ADC_CYCLES = 96,
};

struct pic16f1_t;

// What the microcontroller's pins and serial ports are wired to.
struct pic16f1_io_t {
  void* user;
  // After a write to a TRIS or LAT register, T2CON, CCP1CON, CCP2CON, and
  // after each change of the PWM outputs.
  void (*port_write)(void* user, pic16f1_t* pic);
  // One SPI byte out; the byte clocked in.
  uint8_t (*spi_exchange)(void* user, uint8_t out);
  // The 10-bit conversion of an analog channel.
  uint16_t (*convert)(void* user, int channel);
  // A serial byte has gone out.
  void (*transmit_done)(void* user, uint8_t byte);
  // Called with pc before each instruction when set.
  void (*instruction_hook)(void* user, uint32_t pc);
};

enum : uint8_t {
  PIC16F1_FLAG_ASLEEP = 0x01,
  PIC16F1_FLAG_SPI = 0x02,
  PIC16F1_FLAG_ADC = 0x04,
  PIC16F1_FLAG_TX = 0x08,
  PIC16F1_FLAG_HOOK = 0x10,  // an instruction hook is installed
  PIC16F1_FLAG_STATE = 0x0F,  // the bits a state file keeps
};

struct pic16f1_t {
  uint16_t program[PIC16F1_PROGRAM_WORDS];
  uint8_t mem[PIC16F1_DATA_BYTES];
  uint32_t pc;
  uint64_t cycle;
  uint8_t pins[5];
  uint8_t pwm[2];
  uint16_t stack[PIC16F1_STACK_DEPTH];
  uint8_t flags;  // PIC16F1_FLAG_*: asleep, the pending completions, the hook

  uint8_t ssp_tx;
  uint8_t adc_channel;
  uint8_t tx_byte;
  uint64_t ssp_done;
  uint64_t adc_done;
  uint64_t tx_done;
  uint32_t tx_frame;

  uint32_t t0_presc;
  uint32_t t1_presc;
  uint32_t t2_presc;
  uint32_t t2_postsc;
  uint16_t duty[2];

  uint32_t t1cki_hz;
  uint64_t t1cki_phase;  // t1cki_hz per cycle; an edge at each 4,000,000
  int64_t balance;

  uint8_t extra_cycles;  // program memory reached through an FSR, PCL written
  // Timer 0 and timer 1 on the instruction clock count by schedule: their
  // registers and prescalers hold the counts up to cycle `timers_at`, and are
  // brought up to date when the program reads or writes them, at their next
  // overflow and when a run or step returns. Timer 2 (with its PWM edges) and
  // timer 1 on its external clock count on every step.
  uint8_t timers;           // which of timers 1 and 2 count on every step (bits 1, 2)
  uint8_t counted_timers;   // which of timers 0 and 1 count by schedule (bits 0, 1)
  uint64_t timers_at;
  uint64_t next_overflow;   // the first cycle at which a scheduled timer overflows
  uint64_t next_completion;
  uint64_t next_event;  // 0 while a timer counts on every step, else the nearer of the two

  pic16f1_io_t io;
  double supply_volts;
  double temperature_c;
};

// Clears the whole record (program memory included), installs the wiring,
// sets port C pin 7 high and the default supply, and resets.
void pic16f1_build(pic16f1_t* pic, const pic16f1_io_t* io);
// The reset of the RESET instruction and the MCLR pin: RAM outside the
// cleared register ranges keeps its contents.
void pic16f1_reset(pic16f1_t* pic);
// Adds n cycles to the balance and runs while it is positive.
void pic16f1_run(pic16f1_t* pic, int64_t n);
// One instruction, one interrupt entry or one sleeping stretch of at most
// `limit` cycles; returns the cycles it took.
int64_t pic16f1_step(pic16f1_t* pic, int64_t limit);
// Pin levels of port 0..4 (A..E): new = old AND NOT mask OR (value AND mask).
void pic16f1_set_pins(pic16f1_t* pic, int port, uint8_t value, uint8_t mask);
bool pic16f1_interrupt_pending(const pic16f1_t* pic);

// Data memory as the instructions see it (full 12-bit address); reads and
// writes have the registers' side effects.
uint8_t pic16f1_read(pic16f1_t* pic, uint32_t address);
void pic16f1_write(pic16f1_t* pic, uint32_t address, uint8_t value);
// The stack entry TOSL and TOSH show for the stack pointer: the one a pop
// would read (30 for an empty pointer of 0 or 31).
inline uint32_t pic16f1_top_index(const pic16f1_t* pic) {
  uint32_t sp = pic->mem[PIC_STKPTR];
  return sp == 0 || sp >= PIC16F1_STACK_DEPTH ? PIC16F1_STACK_DEPTH - 1 : sp - 1;
}
// TOSL and TOSH from the top entry, after a push, a pop or a STKPTR write.
inline void pic16f1_load_tos(pic16f1_t* pic) {
  uint16_t top = pic->stack[pic16f1_top_index(pic)];
  pic->mem[PIC_TOSL] = static_cast<uint8_t>(top);
  pic->mem[PIC_TOSH] = static_cast<uint8_t>((top >> 8) & 0x3F);
}

// A byte through an FSR value (linear and program memory included).
uint8_t pic16f1_read_fsr(pic16f1_t* pic, uint32_t fsr);
void pic16f1_write_fsr(pic16f1_t* pic, uint32_t fsr, uint8_t value);

// Which timers run and when the next completion is due, after any change of
// their control registers or pending transfers.
void pic16f1_update_schedule(pic16f1_t* pic);
// Advances the timers and completions by the cycles of one step.
void pic16f1_advance(pic16f1_t* pic, uint32_t cycles);
// Brings the scheduled timers up to the current cycle (before their
// registers are read or written, or their control changes).
void pic16f1_timers_catch_up(pic16f1_t* pic);
// The scheduled timers hold their counts as of now (after the state was
// changed from outside a run).
void pic16f1_timers_resume(pic16f1_t* pic);
// The PWM outputs from the CCP modules and timer 2; tells port_write on a change.
void pic16f1_update_pwm(pic16f1_t* pic);
// Asleep: lets up to `limit` cycles pass (timer 1 on its external clock
// counts and may wake the core); returns the cycles passed.
int64_t pic16f1_sleep_stretch(pic16f1_t* pic, int64_t limit);
