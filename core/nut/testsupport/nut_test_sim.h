// Test simulators of the Nut family built without a definition file.
#pragma once
#include <cstdint>
#include <string>

struct sim_t;
struct nut_cpu_t;
struct nut_program_t;
struct vcd_builder_t;

// A Nut simulator of the platform (PLATFORM_COCONUT, PLATFORM_VOYAGER) with
// its processor made; free with sim_quit.
sim_t* nut_test_sim(int32_t platform, uint32_t arch_variant = 0);

// Starts a Nut definition whose processor chip holds the program in a
// 4096-word ROM at 0 and `ram` data registers from 0; the caller adds its
// chips and takes the text (vcd_text).
void nut_test_definition(vcd_builder_t* b, const char* platform, const char* model, double clock_hz,
                         const nut_program_t& program, uint32_t ram);

// The Coconut LCD with a character generator "coconut_lcd_0" that gives
// code k the segment pattern nut_test_lcd_pattern(k): k itself, the blank 0.
void nut_test_lcd_chip(vcd_builder_t* b);
uint64_t nut_test_lcd_pattern(int code);

// Assembles `source` at `origin` into bank 0 and sets the program counter
// there; false (with a gtest failure) when the source does not assemble.
bool nut_test_load(sim_t* sim, const std::string& source, uint32_t origin = 0);

// Runs whole instructions until the program counter reaches `address` at an
// instruction boundary, at most `limit` instructions; false when it never did.
bool nut_test_run_to(sim_t* sim, uint32_t address, int limit = 10000);

// Sends the bytes to the printer on peripheral 9 with a program of
// "ldi b; selpf 9; send" per byte, and runs it; false when it did not load.
bool nut_test_print(sim_t* sim, const std::string& bytes);

// Runs `count` whole instructions.
void nut_test_run(sim_t* sim, int count);

// A 14-digit register as a number (digit 13 most significant), and back.
uint64_t nut_test_digits(const uint8_t* digits, int count = 14);
void nut_test_set_digits(uint8_t* digits, uint64_t value, int count = 14);
