/*
 * Builds the table through which the program memory tools reach a calculator. The tools call plain
 * function pointers with an untyped owner, and each adapter turns that owner back into the calc_t
 * and forwards the request. The operation tables are constant and shared by all calculators, so
 * only the owner tells them apart.
 */
#include "instance/calc_program_calc.h"

#include "instance/calc.h"
#include "instance/calc_card.h"
#include "instance/calc_key_calc.h"
#include "instance/calc_state.h"

namespace {

calc_t* of(void* owner) { return (calc_t*)owner; }

void op_release(void* owner) { calc_release_all_keys(of(owner)); }
// Queued key presses count as held too, even when no key is down at the moment.
bool op_key_held(void* owner) { return of(owner)->key_down != CALC_NO_KEY || of(owner)->key_queue_length > 0; }
void op_memory_changed(void* owner) { of(owner)->repaint = 1; }
bool op_save(void* owner, const char* path) { return state_save(of(owner), path); }
bool op_load(void* owner, const char* path) { return state_load(of(owner), path); }
bool op_hp65_load(void* owner, const char* text, char* message, size_t size) {
  return hp65_prog_listing_load(of(owner), text, message, size);
}

const hp41_host_ops_t hp41_ops = {
    .release_all_keys = op_release,
    .key_held = op_key_held,
    .memory_changed = op_memory_changed,
};

const program_calc_ops_t program_ops = {
    .state_save = op_save,
    .state_load = op_load,
    .hp65_load = op_hp65_load,
};

}  // namespace

program_calc_t calc_program_calc(calc_t* calc) {
  program_calc_t out;
  out.keys = calc_key_calc(calc);
  // A null calculator still gives a table, but with no simulator and a null owner.
  out.hp41 = hp41_calc_t{calc ? calc->sim : nullptr, calc, &hp41_ops};
  out.owner = calc;
  out.ops = &program_ops;
  return out;
}
