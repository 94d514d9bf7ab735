// HP-75 machines for tests, built without a ROM folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct sim_t;
struct hp75_machine_t;
struct capricorn_program_t;

// A bare machine (no simulator) with an empty system ROM installed and the
// machine up; PC 0, SP 9000. Free with free().
hp75_machine_t* hp75_test_bare();
// Assembles the source at origin into the machine's memory (system ROM
// below 6000, RAM from 8000) and sets PC there; false with a gtest failure.
bool hp75_test_load(hp75_machine_t* m, const std::string& source, uint32_t origin = 0x1000,
                    capricorn_program_t* program = nullptr);
// A 32 KB system ROM image with the program assembled into it (addresses
// 0000-5FFF and E000-FFFF).
bool hp75_test_rom(const std::string& source, std::vector<uint8_t>* image, capricorn_program_t* program = nullptr);
// A capricorn simulator (no definition, no ROM folder) with the image
// installed as its system ROM and reset; free with sim_quit.
sim_t* hp75_test_sim(const std::vector<uint8_t>& image, double instruction_rate_us = 0.0768);
