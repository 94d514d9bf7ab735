// A small processor family for tests of the core: it counts the calls of
// every slot and keeps a little ROM, RAM and a register table, and a
// recording chip whose events go to one shared log.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/digit_reg.h"
#include "core/sim/sim.h"

enum { FAKE_RAM_REGS = 16, FAKE_RAM_PRESENT = 8, FAKE_ROM_WORDS = 0x4000, FAKE_BANKS = 4 };

// Slot numbers of processor_ops_t, for the call counters.
enum fake_slot_t {
  FAKE_NEW, FAKE_FREE, FAKE_PARSE_OBJ, FAKE_PARSE_LIST, FAKE_CYCLE, FAKE_INSTRUCTION, FAKE_BANK_GROUP,
  FAKE_MAX_BANK, FAKE_PAGE_SIZE, FAKE_MAX_ROM, FAKE_CREATE_PAGE, FAKE_DESTROY_PAGE, FAKE_PAGE_INFO,
  FAKE_READ_ROM, FAKE_WRITE_ROM, FAKE_WRITE_ENABLE, FAKE_MAX_RAM, FAKE_CREATE_RAM, FAKE_RAM_PRESENT_SLOT,
  FAKE_READ_RAM, FAKE_WRITE_RAM, FAKE_SET_PC, FAKE_TRANSFER, FAKE_BOUNDARY, FAKE_CODE_ADDRESS,
  FAKE_STACK_DEPTH, FAKE_DISASM, FAKE_PRINT_STATE, FAKE_SLOTS
};

struct fake_cpu_t {
  uint16_t pc;
  uint8_t inst_state;
  uint8_t group;
  uint8_t rom;
  uint8_t active_bank[16];
  digit_reg_t a;
  uint8_t s[16];  // one bit per byte
  uint64_t wide;
  uint8_t refuse_writes;  // the "guarded" register's setter fails while set
  uint8_t guarded;

  int calls[FAKE_SLOTS];
  uint64_t ram[FAKE_RAM_REGS];
  rom_word_t rom_words[FAKE_BANKS][FAKE_ROM_WORDS];
  int last_group;
  uint32_t last_group_address;
  uint8_t last_enable;
  uint16_t breakpoint_stop_at;  // execute_cycle stops the run at this pc (0: never)
};

// The full table (slots 24 and 25 absent) and the state behind a simulator.
const processor_ops_t* fake_processor_ops();
fake_cpu_t* fake_cpu(sim_t* sim);
// A simulator on `ops` (default: the full table) with its processor made.
sim_t* fake_sim_new(const processor_ops_t* ops = nullptr, uint32_t arch = ARCH_NUT);

// The recording chip: descriptor "Recorder", events appended to the log as
// "<tag>:<event>:<arg1>:<arg2>".
struct recording_chip_t {
  char tag[16];
};
extern std::vector<std::string> recording_log;
chip_t* recording_chip_add(sim_t* sim, const char* tag);
