// The sim_* functions: each fills one request (or calls one processor slot)
// and reads its result.
#include <cstdlib>

#include "core/calcdef/calcdef.h"
#include "core/debug/sim_recorder.h"
#include "core/modules/plugged_module.h"
#include "core/sim/sim.h"
#include "core/sim/sim_ops.h"

// Offers the simulator as plain calls over two routes. Most of them zero a message, fill in the
// fields for its kind, pass it to sim_handle_message and read back the status, flag or value.
// Others take a slot from sim_ops and answer 0 or false when the slot is empty; a few use the
// sim's own fields directly. Successful register, ROM and RAM writes are also reported to the
// recorder, except for unchecked RAM writes.
static sim_msg_t request(uint32_t kind) {
  sim_msg_t m{};
  m.kind = kind;
  return m;
}

// Performs a request; true when it was done.
static bool perform(sim_t* sim, sim_msg_t* m) {
  sim_handle_message(sim, m);
  return m->status == MSG_STATUS_DONE;
}

// The handler hands the new chip back in the message, so the output callback can be attached only
// once the request is done. On refusal the result is null and the callback is not attached.
chip_t* sim_add_chip(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2,
                     chip_output_fn output, void* output_data) {
  sim_msg_t m = request(MSG_ADD_CHIP);
  m.module = module;
  m.chip_type = (uint32_t)type;
  m.arg1 = arg1;
  m.arg2 = arg2;
  if (!perform(sim, &m)) return nullptr;
  chip_set_output(m.chip, output, output_data);
  return m.chip;
}

chip_t* sim_add_chip_plain(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2) {
  return sim_add_chip(sim, module, type, arg1, arg2, nullptr, nullptr);
}

bool sim_remove_chip(sim_t* sim, chip_t* chip) {
  sim_msg_t m = request(MSG_REMOVE_CHIP);
  m.chip = chip;
  return perform(sim, &m);
}

// Returns the raw message status, not a bool. Reset and clear-memory events are noted before the
// request goes out, whatever status it then gets.
int sim_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data) {
  if (event == EVENT_RESET || event == EVENT_CLEAR_MEMORY) sim_recorder_note(sim, "Reset");
  sim_msg_t m = request(MSG_CHIP_EVENT);
  m.chip = chip;
  m.event = (uint32_t)event;
  m.arg1 = arg1;
  m.arg2 = arg2;
  m.data = data;
  sim_handle_message(sim, &m);
  return m.status;
}

// Both flags are dropped before the event goes out, so its handler already finds them false and a
// pass armed by sim_defer_break_continue does not outlive the reset.
void sim_reset(sim_t* sim) {
  sim->run_to_flag = false;
  sim->pass_once_flag = false;
  sim_event(sim, nullptr, EVENT_RESET, 0, 0, nullptr);
}

void sim_clear_memory(sim_t* sim) { sim_event(sim, nullptr, EVENT_CLEAR_MEMORY, 0, 0, nullptr); }

bool sim_get_hold(sim_t* sim) {
  sim_msg_t m = request(MSG_GET_HOLD);
  sim_handle_message(sim, &m);
  return m.flag != 0;
}

void sim_set_hold(sim_t* sim, bool hold) {
  sim_msg_t m = request(MSG_SET_HOLD);
  m.flag = hold;
  sim_handle_message(sim, &m);
}

// The null test comes first so that the register count is asked only for a real chip. With a count
// of 8, numbers 0 to 7 pass, while 8 and -1 are refused without a message.
static bool register_index_valid(sim_t* sim, chip_t* chip, int reg) {
  return chip && reg >= 0 && reg < sim_get_register_count(sim, chip);
}

bool sim_write_register(sim_t* sim, chip_t* chip, int reg, int element, const uint64_t* value) {
  if (!register_index_valid(sim, chip, reg)) return false;
  sim_msg_t m = request(MSG_WRITE_REGISTER);
  m.chip = chip;
  m.arg1 = reg;
  m.arg2 = element;
  // The message has one data pointer for reads and writes alike, so the const is cast away; the
  // handler gets the caller's own address.
  m.data = (void*)value;
  if (!perform(sim, &m)) return false;
  sim_recorder_note(sim, "Register write");
  return true;
}

// The result is set to 0 before any test, so a null chip or a bad register number leaves 0 and not
// the caller's old contents. The value pointer must not be null.
bool sim_read_register(sim_t* sim, chip_t* chip, int reg, int element, uint64_t* value) {
  *value = 0;
  if (!register_index_valid(sim, chip, reg)) return false;
  sim_msg_t m = request(MSG_READ_REGISTER);
  m.chip = chip;
  m.arg1 = reg;
  m.arg2 = element;
  m.data = value;
  return perform(sim, &m);
}

bool sim_set_bank_group(sim_t* sim, int group, uint32_t address) {
  sim_msg_t m = request(MSG_SET_BANK_GROUP);
  m.arg1 = group;
  m.address = address;
  return perform(sim, &m);
}

bool sim_write_rom(sim_t* sim, uint8_t bank, uint32_t address, const rom_word_t* word) {
  sim_msg_t m = request(MSG_WRITE_ROM);
  m.arg1 = bank;
  m.address = address;
  m.data = (void*)word;
  if (!perform(sim, &m)) return false;
  sim_recorder_touch(sim, "ROM changed");
  return true;
}

bool sim_read_rom(sim_t* sim, uint8_t bank, uint32_t address, rom_word_t* word) {
  const processor_ops_t* ops = sim_ops(sim);
  return ops->read_rom && ops->read_rom(sim, bank, address, word);
}

bool sim_set_rom_write_enable(sim_t* sim, uint8_t bank, uint32_t address, bool enable) {
  sim_msg_t m = request(MSG_WRITE_ENABLE);
  m.arg1 = bank;
  m.address = address;
  m.flag = enable;
  return perform(sim, &m);
}

// Common path of the four RAM calls: kind picks read or write, and force travels in the message
// flag. The address is cast to unsigned, so -1 goes out as 0xFFFFFFFF; no range is tested here.
bool access_ram(sim_t* sim, int address, uint64_t* data, uint32_t kind, bool force) {
  sim_msg_t m = request(kind);
  m.address = (uint32_t)address;
  m.data = data;
  m.flag = force;
  return perform(sim, &m);
}

bool sim_write_ram_logged(sim_t* sim, int address, const uint64_t* value) {
  if (!access_ram(sim, address, (uint64_t*)value, MSG_WRITE_RAM, false)) return false;
  sim_recorder_note(sim, "RAM write");
  return true;
}

bool sim_write_unchecked_ram(sim_t* sim, int address, const uint64_t* value) {
  return access_ram(sim, address, (uint64_t*)value, MSG_WRITE_RAM, true);
}

bool sim_read_ram(sim_t* sim, int address, uint64_t* value) {
  return access_ram(sim, address, value, MSG_READ_RAM, false);
}

bool sim_read_unchecked_ram(sim_t* sim, int address, uint64_t* value) {
  return access_ram(sim, address, value, MSG_READ_RAM, true);
}

// A failed read gives 0 too; use sim_read_ram where a stored 0 must be told from a refusal.
uint64_t sim_ram_value(sim_t* sim, int n) {
  uint64_t value = 0;
  return sim_read_ram(sim, n, &value) ? value : 0;
}

uint64_t sim_ram_value_of(sim_t** sim, int n) { return sim && *sim ? sim_ram_value(*sim, n) : 0; }

uint64_t sim_get_cycle_count(sim_t* sim) {
  sim_msg_t m = request(MSG_GET_CYCLE_COUNT);
  sim_handle_message(sim, &m);
  return m.value;
}

void sim_set_cycle_count(sim_t* sim, uint64_t count) {
  sim_msg_t m = request(MSG_SET_CYCLE_COUNT);
  m.value = count;
  sim_handle_message(sim, &m);
}

static void run_request(sim_t* sim, bool run) {
  sim_msg_t m = request(MSG_RUN);
  m.flag = run;
  sim_handle_message(sim, &m);
}

void sim_start(sim_t* sim) { run_request(sim, true); }
void sim_stop(sim_t* sim) { run_request(sim, false); }

bool sim_running(sim_t* sim) {
  sim_msg_t m = request(MSG_RUNNING);
  sim_handle_message(sim, &m);
  return m.flag != 0;
}

// Passes on what sim_handle_message itself returns, not the status that perform looks at.
bool sim_single_cycle(sim_t* sim) {
  sim_msg_t m = request(MSG_DEFER_STEP);
  return sim_handle_message(sim, &m);
}

bool sim_single_instruction(sim_t* sim) {
  sim_msg_t m = request(MSG_DEFER_INSTRUCTION);
  return sim_handle_message(sim, &m);
}

void sim_set_debug_flag(sim_t* sim, int bit, bool value) {
  sim_msg_t m = request(MSG_SET_DEBUG_FLAG);
  m.arg1 = bit;
  m.flag = value;
  sim_handle_message(sim, &m);
}

bool sim_get_debug_flag(sim_t* sim, int bit) {
  sim_msg_t m = request(MSG_GET_DEBUG_FLAG);
  m.arg1 = bit;
  sim_handle_message(sim, &m);
  return m.flag != 0;
}

void sim_request_display(sim_t* sim) {
  sim_msg_t m = request(MSG_DISPLAY);
  sim_handle_message(sim, &m);
}

int sim_get_max_ram(sim_t* sim) {
  const processor_ops_t* ops = sim_ops(sim);
  return ops->get_max_ram_addr ? ops->get_max_ram_addr(sim) : 0;
}

int sim_get_max_rom(sim_t* sim) {
  const processor_ops_t* ops = sim_ops(sim);
  return ops->get_max_rom_addr ? ops->get_max_rom_addr(sim) : 0;
}

int sim_get_max_rom_bank(sim_t* sim) {
  const processor_ops_t* ops = sim_ops(sim);
  // The cast keeps the low byte, so the answer fits the uint8_t bank that the ROM and page calls
  // take.
  return ops->get_max_rom_bank ? (uint8_t)ops->get_max_rom_bank(sim) : 0;
}

int sim_get_rom_page_size(sim_t* sim) {
  const processor_ops_t* ops = sim_ops(sim);
  return ops->get_rom_page_size ? ops->get_rom_page_size(sim) : 0;
}

bool sim_create_page(sim_t* sim, uint8_t bank, uint8_t page, bool ram, plugged_module_t* module) {
  const processor_ops_t* ops = sim_ops(sim);
  return ops->create_page && ops->create_page(sim, bank, page, ram, module);
}

bool sim_delete_page(sim_t* sim, uint8_t bank, uint8_t page) {
  const processor_ops_t* ops = sim_ops(sim);
  return ops->destroy_page && ops->destroy_page(sim, bank, page);
}

bool sim_get_page_info(sim_t* sim, uint8_t bank, uint8_t page, plugged_module_t** module, bool* ram,
                       bool* write_enable) {
  const processor_ops_t* ops = sim_ops(sim);
  return ops->get_page_info && ops->get_page_info(sim, bank, page, module, ram, write_enable);
}

bool sim_create_ram(sim_t* sim, int base, int count) {
  const processor_ops_t* ops = sim_ops(sim);
  return ops->create_ram && ops->create_ram(sim, base, count);
}

bool sim_disassemble(sim_t* sim, disasm_args_t* args, char* buf, size_t len) {
  const processor_ops_t* ops = sim_ops(sim);
  return ops->disassemble && ops->disassemble(sim, args, buf, len);
}

calcdef_t* sim_get_calcdef(sim_t* sim) { return sim->calcdef; }
const char* sim_get_definition_path(sim_t* sim) { return sim->definition_path; }

// Null starts the walk at the first module; passing each result back in follows the list until
// null comes out.
plugged_module_t* sim_get_next_module(sim_t* sim, plugged_module_t* module) {
  return module ? module->next : sim->first_module;
}

bool sim_get_switch(sim_t* sim, int n, uint8_t* position) {
  if (n < 0 || n >= SIM_SWITCHES) return false;
  *position = sim->switches[n];
  return true;
}

bool sim_set_switch(sim_t* sim, int n, uint8_t position) {
  if (n < 0 || n >= SIM_SWITCHES || position > 2) return false;
  // Stored before the calls below, so their handlers already find the new position.
  sim->switches[n] = position;
  // A board handler that returns true has dealt with the switch. Without one, or when it returns
  // false, the targets in the calculator definition are used.
  if (sim->board_ops && sim->board_ops->set_switch(sim, n, position)) return true;
  chip_t* chip;
  int number, value;
  // Targets are numbered from 0 and the first failed lookup ends the list, so one position can set
  // several flags. A target without a chip goes to the first chip.
  for (int i = 0; calcdef_get_switch_target(sim->calcdef, n, position, i, &chip, &number, &value); i++)
    sim_event(sim, chip ? chip : sim->first_chip, EVENT_SET_FLAG, number, value, nullptr);
  return true;
}

bool sim_current_pc(sim_t* sim, uint32_t* address) {
  int32_t a = breakpoint_current_address(sim);
  // A negative address means there is no current one; the caller's variable is then left
  // untouched.
  if (a < 0) return false;
  *address = (uint32_t)a;
  return true;
}

int sim_effective_bank(sim_t* sim, uint32_t address) {
  const processor_ops_t* ops = sim_ops(sim);
  return ops->effective_bank ? ops->effective_bank(sim, address) : 0;
}

bool sim_decode_at_pc(sim_t* sim, uint32_t* target) {
  const processor_ops_t* ops = sim_ops(sim);
  // Tested before anything is fetched: away from an instruction boundary, the word at the counter
  // need not be the start of an instruction.
  if (sim->run_flag || !ops->at_instruction_boundary || !ops->at_instruction_boundary(sim)) return false;
  uint32_t pc;
  if (!sim_current_pc(sim, &pc)) return false;
  rom_word_t word;
  if (!sim_read_rom(sim, (uint8_t)sim_effective_bank(sim, pc), pc, &word)) return false;
  return ops->get_transfer_target && ops->get_transfer_target(sim, word, target);
}

void sim_defer_break_continue(sim_t* sim) {
  sim_cancel_stepping(sim);
  sim_recorder_t* rec = sim->recorder;
  // A pass is armed only when the recorder or a breakpoint caused the stop. Address and bank are
  // saved together, as one address can exist in several banks, and before sim_start, so the run
  // finds them in place.
  if ((rec && rec->stop_pending) || sim_breakpoint_hit(sim)) {
    uint32_t pc;
    if (sim_current_pc(sim, &pc)) {
      sim->pass_once_flag = true;
      sim->pass_once_address = pc;
      sim->pass_once_bank = sim_effective_bank(sim, pc);
    }
    // Cleared even when no current address was found, so this stop cannot arm another pass at the
    // next continue.
    if (rec) rec->stop_pending = 0;
  }
  sim_start(sim);
}
