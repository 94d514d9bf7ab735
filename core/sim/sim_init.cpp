// sim_init: a simulator made from a calculator definition.
#include "core/sim/sim_init.h"

#include "core/calcdef/calcdef_record.h"
#include "core/lp_board/panamatik.h"
#include "core/util/clock.h"
#include "core/util/strings.h"

// Takes ownership of the definition: on failure it is freed here, on success it belongs to the
// simulator. A null definition gives a null simulator.
static sim_t* sim_init_from(calcdef_t* calcdef, const char* path, const processor_ops_t* ops,
                            sim_display_fn display, void* display_data) {
  timer_init();
  if (!calcdef) return nullptr;
  uint32_t arch = calcdef->arch;
  if (arch < ARCH_CLASSIC || arch > ARCH_SATURN) {
    calcdef_set_error(calcdef, "unknown processor architecture %u", arch);
    calcdef_free(calcdef);
    return nullptr;
  }
  // A table supplied by the caller wins; the family's own is looked up only without one.
  if (!ops) ops = sim_lookup_processor(arch);
  if (!ops) {
    calcdef_set_error(calcdef, "no processor emulation for the %s architecture", get_arch_info(arch)->name);
    calcdef_free(calcdef);
    return nullptr;
  }
  sim_t* sim = sim_alloc(arch, ops);
  // Owned by the simulator and freed in sim_quit; it stays null without a path.
  sim->definition_path = path ? new_string(path) : nullptr;
  sim->display_callback = display;
  sim->display_data = display_data;
  // From here on sim_quit releases the definition too, so the failure paths below must not call
  // calcdef_free themselves.
  sim->calcdef = calcdef;
  calcdef->sim = sim;
  sim->platform = calcdef->platform;
  sim->arch_variant = calcdef->arch_variant;
  sim_apply_idle_rows(sim, calcdef->model);

  // Instructions per microsecond, the unit sim_run_realtime multiplies by. A clock of 196000 Hz
  // with 56 cycles per word gives 196000 / 56000000 = 0.0035.
  sim->instruction_rate_us = calcdef->clock_frequency / (get_arch_info(arch)->cycles_per_word * 1e6);
  if (!ops->new_processor(sim)) {
    // The error has to be recorded before sim_quit, which frees the definition that holds it.
    calcdef_set_error(calcdef, "cannot create the %s processor", get_arch_info(arch)->name);
    sim_quit(sim);
    return nullptr;
  }
  sim->cycle_count = 0;

  if (!calcdef_init_memory(calcdef)) {
    sim_quit(sim);
    return nullptr;
  }
  // The board is fitted only when the definition's variant shares a bit with the family's mask; a
  // mask of zero rules it out.
  if ((calcdef->arch_variant & ops->lp_board_variant) && !panamatik_create(sim)) {
    calcdef_set_error(calcdef, "cannot fit the Panamatik LP board");
    sim_quit(sim);
    return nullptr;
  }
  if (ops->finish_init && !ops->finish_init(sim)) {
    sim_quit(sim);
    return nullptr;
  }
  return sim;
}

// A null from the loader is passed straight on, since sim_init_from accepts it. The null table
// selects the family's own.
sim_t* sim_init(const char* definition_path, sim_display_fn display, void* display_data) {
  return sim_init_from(calcdef_load(nullptr, definition_path), definition_path, nullptr, display, display_data);
}

sim_t* sim_init_with_ops(const char* definition_path, const processor_ops_t* ops, sim_display_fn display,
                         void* display_data) {
  return sim_init_from(calcdef_load(nullptr, definition_path), definition_path, ops, display, display_data);
}

sim_t* sim_init_memory(const char* path, const char* data, size_t len, sim_display_fn display, void* display_data) {
  return sim_init_from(calcdef_load_memory(nullptr, path, data, len), path, nullptr, display, display_data);
}

sim_t* sim_init_memory_with_ops(const char* path, const char* data, size_t len, const processor_ops_t* ops,
                                sim_display_fn display, void* display_data) {
  return sim_init_from(calcdef_load_memory(nullptr, path, data, len), path, ops, display, display_data);
}
