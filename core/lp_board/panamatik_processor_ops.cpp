// The Panamatik LP board's processor table: the Woodstock family's, with the
// slots the board takes over. The board runs its own microcontroller in
// place of the ACT, so the emulated machine has no program counter to set
// or follow and every step ends on a boundary.
#include "core/lp_board/panamatik_board.h"
#include "core/sim/processor_ops.h"

namespace {

void panamatik_set_pc(sim_t*, uint32_t) {}
bool panamatik_transfer_target(sim_t*, uint32_t, uint32_t*) { return false; }
bool panamatik_at_boundary(sim_t*) { return true; }

}  // namespace

bool panamatik_processor_ops(processor_ops_t* ops) {
  const processor_ops_t* woodstock = woodstock_processor_ops();
  if (!woodstock) return false;
  *ops = *woodstock;
  ops->free_processor = panamatik_free;
  ops->execute_cycle = panamatik_execute;
  ops->execute_instruction = panamatik_execute;
  ops->set_pc = panamatik_set_pc;
  ops->get_transfer_target = panamatik_transfer_target;
  ops->at_instruction_boundary = panamatik_at_boundary;
  // The ACT's burst would run the processor the board replaces.
  ops->run_burst = nullptr;
  return true;
}
