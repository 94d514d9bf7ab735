// A copy of a calculator's memory: its slide switches, every element of
// every chip register and every present RAM register, read between the
// chips' save events and written back between their restore events.
#pragma once
#include <cstdint>
#include <vector>

struct sim_t;

struct memory_snapshot_t {
  uint8_t switches[4];  // 255: not readable
  std::vector<uint64_t> registers;  // chip by chip, register by register, element by element
  std::vector<int> ram_addresses;
  std::vector<uint64_t> ram_values;
};

// False when a chip register or a present RAM register cannot be read.
bool memory_snapshot_take(sim_t* sim, memory_snapshot_t* snapshot);
// Writes everything back (switches read as 255 stay); false when any write failed.
bool memory_snapshot_restore(sim_t* sim, const memory_snapshot_t* snapshot);

// Copies the RAM registers of one simulator into another (a register that
// cannot be read is skipped) and, with chip_registers, every element of every
// chip register, chip by chip in list order, between the restore events on
// the target. False when a chip register cannot be read or a write fails.
bool memory_copy(sim_t* from, sim_t* to, bool chip_registers);
