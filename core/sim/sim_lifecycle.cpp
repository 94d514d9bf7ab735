// Allocation and release of a simulator, its idle-loop rows and clock rate.
#include <cstdlib>
#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/debug/sim_recorder.h"
#include "core/modules/plugged_module.h"
#include "core/sim/sim.h"
#include "core/sim/sim_display_change.h"
#include "core/util/diagnostics.h"
#include "core/util/strings.h"

// Starts from zeroed memory and then sets the fields whose neutral value is not zero. Indexes and
// banks use -1 for "none" because 0 can be a real one.
sim_t* sim_alloc(uint32_t arch, const processor_ops_t* ops) {
  sim_t* sim = (sim_t*)alloc_zeroed(sizeof(sim_t));
  sim->time_record = (uint64_t*)alloc_zeroed(sizeof(uint64_t));
  sim->arch = arch;
  sim->ops = ops;
  sim->chip_types = chip_type_lookup;
  sim->reg_index_pc = sim->reg_index_inst_state = sim->reg_index_group = -1;
  sim->reg_index_rom = sim->reg_index_active_bank = -1;
  sim->run_to_bank = -1;
  sim->display_changed = SIM_DISPLAY_UNKNOWN;
  sim->pass_once_bank = -1;
  // Without a model this only resets the idle fields to "none"; sim_init_from applies the real row
  // once the definition is attached.
  sim_apply_idle_rows(sim, nullptr);
  return sim;
}

struct idle_row_t {
  const char* model;
  int32_t address;
  uint8_t bank;
  int32_t window;
};

// Names are compared whole, ignoring case, and the first match wins, so "25" does not match "25c".
// The window is measured in counts of cycle_count.
static const idle_row_t idle_rows[] = {
    {"25", 192, 0, 4},        {"25c", 192, 0, 4},
    {"19c", 3062, 0, 2},      {"29c", 3062, 0, 2},
    {"33e", 1474, 0, 2},      {"33c", 1474, 0, 2},
    {"34c", 1800, 1, 2},      {"38e", 3401, 0, 2},
    {"38c", 2031, 1, 2},      {"67", 179, 0, 24},
    {"97", 164, 0, 24},       {"95c", 160, 0, 20},
    {"41c", 412, 0, 96},      {"41cv", 412, 0, 96},
    {"41cx", 412, 0, 96},     {"10c", 3081, 0, 2},
    {"11c", 3348, 0, 2},      {"12c", 3482, 0, 2},
    {"12c-improved", 3482, 0, 2}, {"15c", 3452, 0, 2},
    {"15c-ce", 3452, 0, 2},   {"15c-192", 3452, 0, 2},
    {"16c", 3181, 0, 2},      {"16c-plus", 3181, 0, 2},
    {"16c-extended", 3181, 0, 2},
};

// Resets every idle field before looking for a row, so nothing of an earlier model remains when
// the new one has none.
void sim_apply_idle_rows(sim_t* sim, const char* model) {
  sim->idle_address = -1;
  sim->idle_bank = 0;
  sim->idle_window = -1;
  sim->idle_seen_at = -1;
  sim->quiet_until = 0;
  sim->idle_address2 = -1;
  sim->idle_address2_flag = false;
  if (!model) return;
  for (const idle_row_t& row : idle_rows) {
    if (str_equal_nocase(row.model, model)) {
      sim->idle_address = row.address;
      sim->idle_bank = row.bank;
      sim->idle_window = row.window;
      break;
    }
  }
  // A prefix test, so a model beginning with "41c" gets the second address even without a row in
  // the table.
  if (str_starts_with_nocase(model, "41c")) {
    sim->idle_address2 = 2975;
    sim->idle_address2_flag = true;
  }
}

double instruction_rate(sim_t* sim) {
  // An architecture out of range falls back to entry 0, and an entry without a cycle count yields
  // a rate of 0 instead of a division by zero.
  int cycles = get_arch_info(sim->arch < ARCH_COUNT ? sim->arch : 0)->cycles_per_word;
  if (!cycles) return 0;
  return calcdef_get_clock_frequency(sim->calcdef) / cycles;
}

// Also the way out for a simulator that sim_init_from could only partly build, so members may
// still be null here. The processor is released first, while the chips, modules and definition
// still exist.
void sim_quit(sim_t* sim) {
  if (!sim) return;
  sim_msg_t msg{};
  msg.kind = MSG_QUIT;
  sim_handle_message(sim, &msg);
  if (sim->ops && sim->ops->free_processor) sim->ops->free_processor(sim);
  sim_recorder_destroy(sim);
  // Ends only because chip_record_free takes the chip off the list and so moves first_chip on. The
  // chip's data goes first, while the record still points to it.
  while (chip_t* chip = sim->first_chip) {
    free(chip->data);
    chip_record_free(chip);
  }
  calcdef_free(sim->calcdef);
  for (plugged_module_t* m = sim->first_module; m;) {
    // Read before the module is freed, as its link is gone afterwards.
    plugged_module_t* next = m->next;
    plugged_module_free(m);
    m = next;
  }
  for (size_t i = 0; i < sim->listing_line_count; i++) free(sim->listing_lines[i]);
  free(sim->listing_lines);
  free(sim->definition_path);
  free(sim->time_record);
  free(sim->text_buffer);
  free(sim->breakpoint_map);
  free(sim);
}
