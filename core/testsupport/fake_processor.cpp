/*
 * Implements a processor table whose slots work on one plain state record, so core code can be
 * tested without a real calculator. The state hangs on the simulator's first chip; new_processor
 * puts it there, and nearly all other slots reach it through that chip. Most slots count their
 * calls before they check arguments, so refused calls are counted too. A second, recording chip
 * writes the events it receives to a log shared by all simulators.
 */
#include "core/testsupport/fake_processor.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "core/chips/chip.h"
#include "core/util/diagnostics.h"
#include "core/util/log_text.h"

// Nothing here empties the log, so entries from earlier tests stay until a test clears it.
std::vector<std::string> recording_log;

// Does not check the chip, so the processor must have been made and must stay first in the chip
// list.
fake_cpu_t* fake_cpu(sim_t* sim) { return (fake_cpu_t*)sim->first_chip->data; }

// Stores the low byte only, whatever the size: 0x1FF becomes 0xFF. A refused write leaves the
// element unchanged.
static bool guarded_set(sim_t* sim, chip_t* chip, void* element, size_t size, uint64_t value, int count) {
  if (((fake_cpu_t*)chip->data)->refuse_writes) return false;
  *(uint8_t*)element = (uint8_t)value;
  return true;
}

// The offsets tie the rows to fake_cpu_t, and the chip descriptor takes its count from this table.
// "guarded" has a setter but no getter, so a write can be made to fail while a read still works.
static const register_descriptor_t fake_registers[] = {
    {"pc", 16, 1, 8, offsetof(fake_cpu_t, pc), 2, nullptr, nullptr, 0},
    {"inst_state", 1, 1, 2, offsetof(fake_cpu_t, inst_state), 1, nullptr, nullptr, 0},
    {"group", 1, 1, 8, offsetof(fake_cpu_t, group), 1, nullptr, nullptr, 0},
    {"rom", 3, 1, 8, offsetof(fake_cpu_t, rom), 1, nullptr, nullptr, 0},
    {"active_bank", 2, 16, 16, offsetof(fake_cpu_t, active_bank), 1, nullptr, nullptr, 0},
    {"a", 56, 1, 16, offsetof(fake_cpu_t, a), 14, digits_get, digits_set, 14},
    {"s", 16, 1, 2, offsetof(fake_cpu_t, s), 16, bits_get, bits_set, 16},
    {"wide", 64, 1, 16, offsetof(fake_cpu_t, wide), 8, nullptr, nullptr, 0},
    {"guarded", 8, 1, 16, offsetof(fake_cpu_t, guarded), 1, nullptr, guarded_set, 0},
};

static const chip_descriptor_t fake_cpu_descriptor = {
    .name = "Fake CPU",
    .kind = CHIP_KIND_NUT,
    .register_count = (int32_t)(sizeof fake_registers / sizeof fake_registers[0]),
    .registers = fake_registers};

// Needs the state record in place, because the counters live inside it.
#define COUNT(sim, slot) (fake_cpu(sim)->calls[slot]++)

// Counts only after the install, since the counter is part of the record being installed; zeroed
// memory starts all counters at 0.
static bool fake_new(sim_t* sim) {
  fake_cpu_t* cpu = (fake_cpu_t*)alloc_zeroed(sizeof(fake_cpu_t));
  install_chip_record(sim, nullptr, &fake_cpu_descriptor, cpu);
  COUNT(sim, FAKE_NEW);
  return true;
}

// A simulator from sim_alloc alone has no chip and so no counter to raise. The state itself is not
// freed here.
static void fake_free(sim_t* sim) {
  if (sim->first_chip) COUNT(sim, FAKE_FREE);
}

// True means the instruction is complete. Nothing here changes inst_state, so a test that sets it
// to nonzero gets false from every cycle until it clears it.
static bool fake_cycle(sim_t* sim) {
  COUNT(sim, FAKE_CYCLE);
  fake_cpu_t* cpu = fake_cpu(sim);
  sim->cycle_count++;
  cpu->pc++;
  return cpu->inst_state == 0;
}

// Always completes, whatever inst_state holds, and costs one cycle.
static bool fake_instruction(sim_t* sim) {
  COUNT(sim, FAKE_INSTRUCTION);
  sim->cycle_count++;
  fake_cpu(sim)->pc++;
  return true;
}

// The arguments are recorded even when a negative group is refused.
static bool fake_bank_group(sim_t* sim, int group, uint32_t address) {
  COUNT(sim, FAKE_BANK_GROUP);
  fake_cpu(sim)->last_group = group;
  fake_cpu(sim)->last_group_address = address;
  return group >= 0;
}

// This and the next two slots are not counted. The result is one more than the highest bank
// accepted, which is 3.
static uint8_t fake_max_bank(sim_t* sim) { return FAKE_BANKS; }
static int fake_page_size(sim_t* sim) { return 1024; }
static int fake_max_rom(sim_t* sim) { return FAKE_ROM_WORDS; }

// When it refuses, the caller's word is left untouched.
static bool fake_read_rom(sim_t* sim, uint8_t bank, uint32_t address, rom_word_t* word) {
  COUNT(sim, FAKE_READ_ROM);
  if (bank >= FAKE_BANKS || address >= FAKE_ROM_WORDS) return false;
  *word = fake_cpu(sim)->rom_words[bank][address];
  return true;
}

static bool fake_write_rom(sim_t* sim, uint8_t bank, uint32_t address, const rom_word_t* word) {
  COUNT(sim, FAKE_WRITE_ROM);
  if (bank >= FAKE_BANKS || address >= FAKE_ROM_WORDS) return false;
  fake_cpu(sim)->rom_words[bank][address] = *word;
  return true;
}

// Only records the request: fake_write_rom does not look at it, so ROM writes succeed either way.
static bool fake_write_enable(sim_t* sim, uint8_t bank, uint32_t address, bool enable) {
  COUNT(sim, FAKE_WRITE_ENABLE);
  fake_cpu(sim)->last_enable = enable;
  return bank < FAKE_BANKS;
}

static int fake_max_ram(sim_t* sim) { return FAKE_RAM_REGS; }

// Registers 8 to 15 can be read and written though they are reported absent, so a test can tell
// the presence check from the range check.
static bool fake_ram_present(sim_t* sim, int address) {
  COUNT(sim, FAKE_RAM_PRESENT_SLOT);
  return address >= 0 && address < FAKE_RAM_PRESENT;
}

static bool fake_read_ram(sim_t* sim, int address, uint64_t* value) {
  COUNT(sim, FAKE_READ_RAM);
  if (address < 0 || address >= FAKE_RAM_REGS) return false;
  *value = fake_cpu(sim)->ram[address];
  return true;
}

static bool fake_write_ram(sim_t* sim, int address, const uint64_t* value) {
  COUNT(sim, FAKE_WRITE_RAM);
  if (address < 0 || address >= FAKE_RAM_REGS) return false;
  fake_cpu(sim)->ram[address] = *value;
  return true;
}

// Keeps 16 bits: 0x12345 becomes 0x2345.
static void fake_set_pc(sim_t* sim, uint32_t address) {
  COUNT(sim, FAKE_SET_PC);
  fake_cpu(sim)->pc = (uint16_t)address;
}

// A zero word is no transfer and leaves the target alone; any other goes to word + 1, so 5 gives
// 6.
static bool fake_transfer(sim_t* sim, uint32_t word, uint32_t* target) {
  COUNT(sim, FAKE_TRANSFER);
  if (!word) return false;
  *target = word + 1;
  return true;
}

static bool fake_boundary(sim_t* sim) {
  COUNT(sim, FAKE_BOUNDARY);
  return fake_cpu(sim)->inst_state == 0;
}

// Moves the address on by one, so repeated calls with the same arguments walk through the code.
static bool fake_disasm(sim_t* sim, disasm_args_t* args, char* buf, size_t len) {
  COUNT(sim, FAKE_DISASM);
  snprintf(buf, len, "word@%o", args->address);
  args->address++;
  return true;
}

static void fake_print_state(sim_t* sim) {
  COUNT(sim, FAKE_PRINT_STATE);
  log_printf(sim, "pc=%05o\n", fake_cpu(sim)->pc);
  log_send(sim);
}

// Bits 12 to 15 pick the entry: 0x3005 uses entry 3. The mask keeps larger addresses inside the 16
// entries.
static int fake_effective_bank(sim_t* sim, uint32_t address) {
  return fake_cpu(sim)->active_bank[(address >> 12) & 15];
}

// Slots not named here are null.
static const processor_ops_t fake_ops = {
    .new_processor = fake_new,
    .free_processor = fake_free,
    .execute_cycle = fake_cycle,
    .execute_instruction = fake_instruction,
    .set_bank_group = fake_bank_group,
    .get_max_rom_bank = fake_max_bank,
    .get_rom_page_size = fake_page_size,
    .get_max_rom_addr = fake_max_rom,
    .read_rom = fake_read_rom,
    .write_rom = fake_write_rom,
    .set_rom_write_enable = fake_write_enable,
    .get_max_ram_addr = fake_max_ram,
    .get_ram_address_present = fake_ram_present,
    .read_ram = fake_read_ram,
    .write_ram = fake_write_ram,
    .set_pc = fake_set_pc,
    .get_transfer_target = fake_transfer,
    .at_instruction_boundary = fake_boundary,
    .disassemble = fake_disasm,
    .print_state = fake_print_state,
    .effective_bank = fake_effective_bank,
};

const processor_ops_t* fake_processor_ops() { return &fake_ops; }

// Any table passed in must have a new_processor slot, as it is called without a check.
sim_t* fake_sim_new(const processor_ops_t* ops, uint32_t arch) {
  sim_t* sim = sim_alloc(arch, ops ? ops : &fake_ops);
  sim->ops->new_processor(sim);
  return sim;
}

// The log entry is built first because EVENT_REMOVING frees the record that holds the tag;
// clearing the pointer leaves nothing dangling. The result, event + 1000, lets a test see that the
// chip's answer came back.
static int recording_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data) {
  recording_chip_t* rc = (recording_chip_t*)chip->data;
  recording_log.push_back(std::string(rc->tag) + ":" + std::to_string(event) + ":" + std::to_string(arg1) + ":" +
                          std::to_string(arg2));
  if (event == EVENT_REMOVING) {
    free(rc);
    chip->data = nullptr;
  }
  return event + 1000;
}

static const chip_descriptor_t recording_descriptor = {
    .name = "Recorder", .kind = CHIP_KIND_UNKNOWN, .register_count = 0, .event = recording_event};

// Tags longer than 15 characters are cut. The record belongs to the chip and is freed by its
// removal event.
chip_t* recording_chip_add(sim_t* sim, const char* tag) {
  recording_chip_t* rc = (recording_chip_t*)alloc_zeroed(sizeof(recording_chip_t));
  snprintf(rc->tag, sizeof rc->tag, "%s", tag);
  return install_chip_record(sim, nullptr, &recording_descriptor, rc);
}
