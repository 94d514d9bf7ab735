// Woodstock simulators for tests, made from a definition text that the test
// writes: the ACT with an assembled program, RAM, a display character
// generator whose patterns tests can tell apart, and optionally the PICK and
// the CRC. Display hand-overs, printed lines and cards that leave the reader
// are recorded in the fixture.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/cards/card_image.h"
#include "core/sim/sim.h"
#include "core/woodstock/woodstock_state.h"

// Patterns of the test character generator: seven-segment digits 0 to 9
// (bit 0 segment a ... bit 6 segment g), 0x200 + d for d = 10 to 15, and the
// comma, minus and point patterns below.
enum : uint64_t { WS_GLYPH_COMMA = 0x100, WS_GLYPH_MINUS = 0x40, WS_GLYPH_POINT = 0x80 };
uint64_t ws_test_glyph(int index);

struct woodstock_options_t {
  const char* platform = "woodstock";
  const char* model = "test";
  uint32_t variant = 0;
  int ram = 16;  // registers from 0; 0 for none
  bool pick = false;
  bool crc = false;
  std::string pick_chargen;  // chargen element of the PICK (none: an empty one)
  std::string act_xml;       // more elements inside the ACT chip (key_scanner ...)
  std::string calcdef_xml;   // more elements inside calcdef (keyboard ...)
};

struct woodstock_fixture_t {
  sim_t* sim = nullptr;
  woodstock_state_t* st = nullptr;
  chip_t* pick = nullptr;
  chip_t* crc = nullptr;
  int display_count = 0;            // display hand-overs
  std::vector<uint64_t> display;    // the last one
  std::vector<std::vector<uint8_t>> lines;  // dot columns of every printed line
  std::vector<card_image_t> cards;          // cards that left the reader
  std::string definition;
};

// Assembles the source and opens the simulator; false (with the reason on
// stderr) when either fails.
bool woodstock_open(woodstock_fixture_t* fx, const char* source, const woodstock_options_t& options = {});
void woodstock_close(woodstock_fixture_t* fx);
// Runs n instructions through the execute-instruction slot.
void woodstock_run(woodstock_fixture_t* fx, int n);
// Runs until the program counter reaches `address` at an instruction
// boundary, at most `limit` instructions; false when it never does.
bool woodstock_run_to(woodstock_fixture_t* fx, int address, int limit = 100000);

// A digit register from a 14-digit hexadecimal value (digit 13 first), and back.
void ws_set_reg(uint8_t* reg, uint64_t value);
uint64_t ws_get_reg(const uint8_t* reg);
