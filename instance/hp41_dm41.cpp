/*
 * Moves an HP-41's memory to and from DM41 dump files; an import is parsed in full before the
 * running machine is touched.
 */
#include <cstdlib>
#include <memory>

#include "core/sim/sim.h"
#include "core/util/file_read.h"
#include "core/util/save_temp.h"
#include "core/util/strbuf.h"
#include "instance/calc.h"
#include "instance/hp41_exchange.h"
#include "peripherals/modules/dm41_dump.h"
#include "peripherals/modules/xmem_regions.h"

bool dm41_export(calc_t* calc, const char* path) {
  if (!calc || !hp41_xmem_capable(calc->sim) || !path) return false;
  strbuf_t text{};
  text.ok = 1;
  const bool formatted = dm41_format(calc->sim, &text);
  const bool ok = formatted && save_file_atomic(path, text.data, (size_t)text.len);
  free(text.data);
  return ok;
}

bool dm41_import(calc_t* calc, const char* path) {
  if (!calc || !hp41_xmem_capable(calc->sim) || !path) return false;
  char* data = nullptr;
  size_t size = 0;
  if (file_read_all(path, DM41_FILE_MAX, &data, &size) != FILE_READ_OK) return false;
  auto dump = std::make_unique<dm41_dump_t>();
  const bool parsed = dm41_parse(data, size, dump.get());
  free(data);
  if (!parsed) return false;
  sim_t* sim = calc->sim;
  const int needed = dm41_regions_needed(sim, dump.get());
  // A dump that asks for memory the machine cannot get is refused here, before keys are released
  // and the reset clears the way.
  if (needed < 0 || !xmem_ensure(sim, needed)) return false;
  calc_release_all_keys(calc);
  const bool was_running = sim_running(sim);
  sim_stop(sim);
  // The dump goes into a stopped, freshly reset machine; one that was stopped before stays
  // stopped.
  sim_reset(sim);
  dm41_write(sim, dump.get());
  if (was_running) sim_start(sim);
  calc->repaint = 1;
  return true;
}
