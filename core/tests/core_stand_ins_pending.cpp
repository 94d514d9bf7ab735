// Stand-ins for the core's simulator and chip-list functions, so the
// definition tests link before the core is built. Every definition is weak:
// the core's own functions replace them as soon as they exist. This file
// goes away when the core is in place.
#include <cstdlib>
#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"

// The linker accepts a weak definition beside an ordinary one of the same name without a
// duplicate-symbol error, so each function below that the core also defines must carry this mark.
#define STAND_IN __attribute__((weak))

// calloc leaves the members not set here at zero or null, including the chip list. The simulator
// owns time_record, which sim_quit releases.
STAND_IN sim_t* sim_alloc(uint32_t arch, const processor_ops_t* ops) {
  sim_t* sim = (sim_t*)calloc(1, sizeof(sim_t));
  sim->time_record = (uint64_t*)calloc(1, sizeof(uint64_t));
  sim->arch = arch;
  sim->ops = ops;
  // Zero is a usable address and register index, so these start at -1 instead of keeping the zero
  // from calloc.
  sim->idle_address = -1;
  sim->idle_window = -1;
  sim->idle_seen_at = -1;
  sim->idle_address2 = -1;
  sim->reg_index_pc = sim->reg_index_inst_state = sim->reg_index_group = -1;
  sim->reg_index_rom = sim->reg_index_active_bank = -1;
  return sim;
}

// Tears down in order of dependence: the processor's own cleanup runs while the chips and the
// simulator still exist, then the chip records and the definition go, and the simulator itself
// goes last. The pointer is invalid afterwards.
STAND_IN void sim_quit(sim_t* sim) {
  sim->quit_flag = 1;
  if (sim->ops->free_processor) sim->ops->free_processor(sim);
  for (chip_t* chip = sim->first_chip; chip;) {
    // The link must be read before its chip is freed.
    chip_t* next = chip->next;
    free(chip);
    chip = next;
  }
  calcdef_free(sim->calcdef);
  free(sim->time_record);
  free(sim);
}

STAND_IN void sim_apply_idle_rows(sim_t*, const char*) {}

// With a chip, the event goes to that chip's handler and its result is returned, or 0 if it has no
// descriptor or handler. With null, every chip in the list gets the event in list order, the
// results are dropped, and 0 is returned. The recursion is one level deep, since the inner calls
// pass a chip.
STAND_IN int chip_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data) {
  if (chip) return chip->descriptor && chip->descriptor->event ? chip->descriptor->event(sim, chip, event, arg1, arg2, data) : 0;
  for (chip_t* c = sim->first_chip; c; c = c->next) chip_event(sim, c, event, arg1, arg2, data);
  return 0;
}

STAND_IN bool sim_create_ram(sim_t* sim, int base, int count) { return sim->ops->create_ram(sim, base, count); }

STAND_IN bool sim_write_rom(sim_t* sim, uint8_t bank, uint32_t address, const rom_word_t* word) {
  return sim->ops->write_rom(sim, bank, address, word);
}

STAND_IN bool sim_read_rom(sim_t* sim, uint8_t bank, uint32_t address, rom_word_t* word) {
  return sim->ops->read_rom(sim, bank, address, word);
}

STAND_IN bool sim_set_bank_group(sim_t* sim, int group, uint32_t address) {
  // This operation is optional in a family's table, and a family without it reports false. The RAM
  // and ROM forwarders above call theirs without such a test, so a family must supply them.
  return sim->ops->set_bank_group && sim->ops->set_bank_group(sim, group, address);
}

STAND_IN chip_t* sim_add_chip(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2,
                              chip_output_fn, void*) {
  return chip_type_lookup(type)->create(sim, module, type, arg1, arg2);
}

// The position of a row is its chip type number: row 9 is woodstock_act and row 20 is nut_cpu.
// Inserting or moving a row therefore renumbers those after it. The rows carry names alone, with
// both pointers null.
static const chip_type_t stand_in_chip_types[CHIP_TYPE_COUNT] = {
    {"unknown", nullptr, nullptr},
    {"classic_ctc", nullptr, nullptr},
    {"classic_arc", nullptr, nullptr},
    {"classic_clock_driver", nullptr, nullptr},
    {"classic_cathode_driver", nullptr, nullptr},
    {"classic_anode_driver", nullptr, nullptr},
    {"classic_rom", nullptr, nullptr},
    {"classic_ram", nullptr, nullptr},
    {"classic_program_memory", nullptr, nullptr},
    {"woodstock_act", nullptr, nullptr},
    {"woodstock_cathode_driver_12", nullptr, nullptr},
    {"woodstock_cathode_driver_14", nullptr, nullptr},
    {"woodstock_anode_driver", nullptr, nullptr},
    {"woodstock_ram", nullptr, nullptr},
    {"woodstock_rom_ram", nullptr, nullptr},
    {"woodstock_pick", nullptr, nullptr},
    {"woodstock_crc", nullptr, nullptr},
    {"cricket_act", nullptr, nullptr},
    {"cricket_rom", nullptr, nullptr},
    {"spice_act", nullptr, nullptr},
    {"nut_cpu", nullptr, nullptr},
    {"nut_rom", nullptr, nullptr},
    {"nut_ram", nullptr, nullptr},
    {"coconut_lcd", nullptr, nullptr},
    {"nut_phineas", nullptr, nullptr},
    {"nut_helios", nullptr, nullptr},
    {"nut_hyster", nullptr, nullptr},
    {"nut_cheshire", nullptr, nullptr},
    {"nut_grapenuts", nullptr, nullptr},
    {"nut_blinky", nullptr, nullptr},
    {"nut_hepax", nullptr, nullptr},
    {"voyager_r2d2", nullptr, nullptr},
    {"panamatik_lp", nullptr, nullptr},
    {"capricorn_cpu", nullptr, nullptr},
};

// n indexes the table directly, so it must lie from 0 to CHIP_TYPE_COUNT - 1.
STAND_IN const chip_type_t* chip_type_lookup(int n) { return &stand_in_chip_types[n]; }

STAND_IN bool panamatik_create(sim_t*) { return false; }
