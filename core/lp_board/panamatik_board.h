// The Panamatik LP board record and the pieces its files share: the family
// images, the SPI flash and clock, display capture, keys, infrared and buzzer.
#pragma once
#include <cstdint>

#include "core/lp_board/pic16f1.h"
#include "core/sim/processor_ops.h"

struct sim_t;
struct chip_t;

enum {
  PANAMATIK_FLASH_BYTES = 0x80000,
  PANAMATIK_PROGRAM_BYTES = 65536,
  PANAMATIK_FLASH_IMAGE_BYTES = 458753,
  PANAMATIK_IMAGE_BYTES = PANAMATIK_PROGRAM_BYTES + PANAMATIK_FLASH_IMAGE_BYTES,
  PANAMATIK_FAMILIES = 2,
  PANAMATIK_DIGITS = 12,
  PANAMATIK_KEY_ROWS = 13,
  PANAMATIK_IR_LINE = 48,
  PANAMATIK_MODEL_BYTE = 0x6F003,
  PANAMATIK_SLEEP_VARIABLE = 0x4D0,
  PANAMATIK_MODEL_VARIABLE = 0x4D3,
};

typedef void (*panamatik_output_fn)(void* user, uint8_t byte);

// One board family's firmware and what the program keeps for it.
struct panamatik_family_t {
  bool loaded;
  uint16_t program[PIC16F1_PROGRAM_WORDS];
  uint8_t* flash;  // PANAMATIK_FLASH_BYTES: 0xFF, then the flash image
  uint64_t generation;
  char sha256[65];  // of the image file, lower-case hex
  char path[512];   // the image file it came from
  uint8_t rtc[32];
  double rtc_offset;
  bool rtc_saved;
  struct panamatik_t* rtc_owner;
  pic16f1_t* pristine;  // a freshly reset microcontroller of the family
};

struct panamatik_t {
  sim_t* sim;
  chip_t* chip;
  pic16f1_t pic;
  int family;
  uint64_t generation;
  uint8_t switched_on;
  uint8_t model;
  uint8_t key_map[256];  // key code -> row x 16 + column, 0: not on the board
  uint8_t rtc[32];
  double rtc_offset;  // seconds
  uint32_t cycles_per_step;  // 16.16 fixed point
  uint32_t fraction;
  uint16_t display_words[PANAMATIK_DIGITS];
  int32_t tone_request;
  uint8_t sleep_forced;
  panamatik_output_fn output;
  void* output_data;

  // Board inputs and outputs.
  uint8_t type;
  uint8_t keys[PANAMATIK_KEY_ROWS];  // pressed columns (bits 1..5) by row
  uint8_t ts;
  uint8_t run;

  // Serial flash.
  uint8_t sst_selected;
  uint16_t sst_pos;
  uint8_t sst_command;
  uint8_t sst_status;
  uint16_t sst_count;
  uint32_t sst_address;
  uint8_t sst_data[256];
  uint64_t sst_busy_until;
  uint64_t fast_until;
  uint32_t writes;

  // Real-time clock.
  uint8_t clk_selected;
  uint8_t clk_read;
  uint8_t clk_pos;
  uint8_t clk_address;
  uint8_t clk_start;
  int32_t last_second;

  // Display capture.
  uint8_t segments[PANAMATIK_DIGITS];
  uint16_t comma;
  uint8_t slot;
  uint16_t pattern;
  uint64_t since;
  uint8_t row;
  uint8_t lata;
  uint8_t latd;
  uint8_t fresh;
  uint64_t driven;

  // Infrared output and the buzzer.
  uint8_t ir_active;
  uint8_t ir_buzzer;
  uint8_t ir_level;
  uint64_t ir_start;
  uint64_t ir_edge;
  uint32_t ir_slots;
  uint8_t ir_line[PANAMATIK_IR_LINE];
  uint8_t ir_length;
  uint32_t buzzer_hz;

  processor_ops_t ops;
  uint8_t flash[PANAMATIK_FLASH_BYTES];
};

// --- families (panamatik_family.cpp) ---
// The family record with its images loaded; none (with a message) when the
// image file is missing or has the wrong size.
panamatik_family_t* panamatik_family(int family, const char* definition_path, char* error, int error_size);
// The family record once panamatik_family has loaded it, else none.
panamatik_family_t* panamatik_loaded_family(int family);
const char* panamatik_image_file_name(int family);
void panamatik_set_image_folder(const char* folder);
// Drops the loaded images (tests install other ones).
void panamatik_forget_images();

// --- SPI devices (panamatik_flash.cpp, panamatik_rtc.cpp) ---
uint8_t panamatik_flash_exchange(panamatik_t* board, uint8_t out);
void panamatik_flash_deselect(panamatik_t* board);
bool panamatik_flash_protected(uint8_t status, uint32_t address);
uint8_t panamatik_rtc_exchange(panamatik_t* board, uint8_t out);
void panamatik_rtc_deselect(panamatik_t* board);
void panamatik_rtc_refresh_offset(panamatik_t* board);
// The clock registers were written: the family keeps the new offset.
void panamatik_rtc_refresh_saved(panamatik_t* board);
// The buzzer service: a tone while on, none when off or at 0 Hz.
void panamatik_buzzer(panamatik_t* board, bool on, double hz);
void panamatik_ir_byte(panamatik_t* board, uint8_t byte);
void panamatik_rtc_tick(panamatik_t* board);
void panamatik_rtc_power(panamatik_t* board, bool on);
uint32_t panamatik_rtc_square_wave(const panamatik_t* board);
double panamatik_host_time();

// --- ports (panamatik_ports.cpp) ---
void panamatik_port_write(void* user, pic16f1_t* pic);
void panamatik_refresh_keys(panamatik_t* board);
void panamatik_read_display(const panamatik_t* board, uint16_t* words);
void panamatik_ir_check(panamatik_t* board);
uint16_t panamatik_convert(void* user, int channel);
uint16_t panamatik_reference_reading(double volts, double temperature);
uint16_t panamatik_temperature_reading(double temperature, uint16_t reference);

// --- processor table (panamatik_processor_ops.cpp, panamatik.cpp) ---
// The board's table: the Woodstock family's with the board's step, end and
// program-counter slots; false without the Woodstock table.
bool panamatik_processor_ops(processor_ops_t* ops);
// One board step (the microcontroller's share of a processor step); false
// while it sleeps.
bool panamatik_execute(sim_t* sim);
// The Woodstock processor's end, then the board's; the family keeps its clock.
void panamatik_free(sim_t* sim);

// The microcontroller reset of the board (also at creation).
void panamatik_reset_pic(panamatik_t* board);
