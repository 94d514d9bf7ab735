/*
 * Falls back to one shared record of defaults, so the result is never null.
 */
#include "core/debug/debug_facts.h"

#include "core/sim/processor_ops.h"
#include "core/sim/sim.h"

const debug_facts_t* debug_facts_of(const sim_t* sim) {
  static const debug_facts_t none = {};
  return sim && sim->ops && sim->ops->debug ? sim->ops->debug : &none;
}
