// A synthetic HP-41 for the program tools' tests: a Coconut simulator with
// the status registers and 320 registers of main memory, whose program
// memory the tests lay out byte by byte, and a RAM write that can be made
// to fail at a chosen register.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/sim/processor_ops.h"
#include "programs/hp41/hp41_memory.h"

struct hp41_test_machine_t {
  hp41_test_machine_t();
  ~hp41_test_machine_t();
  hp41_test_machine_t(const hp41_test_machine_t&) = delete;
  hp41_test_machine_t& operator=(const hp41_test_machine_t&) = delete;

  sim_t* sim = nullptr;
  hp41_calc_t calc;
  hp41_host_ops_t host;
  bool key_held = false;
  int memory_changes = 0;
  int key_releases = 0;
  processor_ops_t ops;  // the Nut table with a RAM write that may fail

  // Sets register r (byte 0 lowest).
  void set(int reg, uint64_t value);
  uint64_t get(int reg) const;
  // Program memory from the byte below the curtain down: the stream's
  // length must be a multiple of 7 and end in the .END. (bytes 2-0 of its
  // register); registers 13 gets the .END. and the curtain.
  void set_stream(int curtain, const std::vector<uint8_t>& stream);
  // Only the .END. in the register below the curtain.
  void set_empty(int curtain);
  // Every RAM register's value, to compare images.
  std::vector<uint64_t> image() const;
  // Writes to this register fail from now on (-1: none).
  void fail_writes_at(int reg);
};

// The bytes of text "AB CD ..." (hex pairs).
std::vector<uint8_t> hp41_hex(const std::string& text);
