// A Classic simulator for tests, made without a definition: the processor
// of the given variant with a character generator whose entry i is
// CLASSIC_TEST_GLYPH(i), so that display words name the character they show.
#pragma once
#include <cstdint>
#include <vector>

#include "core/classic/classic_state.h"
#include "core/sim/sim.h"

#define CLASSIC_TEST_GLYPH(i) (0x1000u + (uint64_t)(i))

struct classic_fixture_t {
  sim_t* sim;
  classic_state_t* cpu;
  std::vector<std::vector<uint64_t>> displays;  // every display hand-over
};

// Makes the simulator and its processor; the display callback records the
// hand-overs in the fixture.
void classic_fixture_open(classic_fixture_t* fx, uint32_t variant);
void classic_fixture_close(classic_fixture_t* fx);
// Assembles and loads the source; false (with the assembler's message on
// stderr) when that fails.
bool classic_fixture_load(classic_fixture_t* fx, const char* source);
// Runs n instructions through the execute slot.
void classic_fixture_run(classic_fixture_t* fx, int n);
// A digit register from a 14-digit hexadecimal value (digit 13 first).
void classic_set_reg(uint8_t* reg, uint64_t value);
uint64_t classic_get_reg(const uint8_t* reg);
