/*
 * Picks the table of machine callbacks for a simulator or calculator; a null pointer, or a
 * calculator without a table, gets the shared default, so callers need to test just the slot.
 */
#include "instance/machine_services.h"

#include "core/sim/processor_ops.h"
#include "core/sim/sim_ops.h"
#include "instance/calc.h"

namespace {

const machine_services_t default_services = {};

}  // namespace

const machine_services_t* default_machine_services() { return &default_services; }

const machine_services_t* machine_services_for(const sim_t* sim) {
  return sim && sim_ops(sim)->hp75_machine ? hp75_machine_services() : &default_services;
}

const machine_services_t* calc_machine(const calc_t* calc) {
  return calc && calc->machine ? calc->machine : &default_services;
}
