// The request dispatcher: every operation on a simulator is one request.
#include <cstdio>

#include "core/debug/sim_recorder.h"
#include "core/sim/sim.h"
#include "core/sim/sim_ops.h"
#include "core/util/clock.h"
#include "core/util/diagnostics.h"

// Value-initialised, so each function slot is null and the slot tests in the dispatcher work
// without a table. The extern declaration in sim_ops.h gives this constant external linkage;
// without it a namespace-scope const would be private to its own translation unit.
const processor_ops_t sim_no_ops{};

// Moves the time record to the present. sim_run_realtime counts due steps from that record, so
// stamping it on each run, stop or hold request keeps earlier time from being turned into steps.
static void note_time(sim_t* sim) {
  if (sim->time_record) *sim->time_record = get_microseconds();
}

static int32_t add_chip(sim_t* sim, sim_msg_t* msg) {
  // The range test comes before the lookup, which therefore never sees a type of CHIP_TYPE_COUNT
  // or more.
  const chip_type_t* type = msg->chip_type < CHIP_TYPE_COUNT ? sim->chip_types((int)msg->chip_type) : nullptr;
  if (!type || !type->create) {
    // Definitions name only types that can be made; anything else is refused.
    report_warning("don't know how to add chip of type %d\n", (int)msg->chip_type);
    return MSG_STATUS_FAILED;
  }
  // The new chip goes back to the caller in the request itself; a null chip is what marks the
  // failure.
  msg->chip = type->create(sim, msg->module, (int)msg->chip_type, msg->arg1, msg->arg2);
  return msg->chip ? MSG_STATUS_DONE : MSG_STATUS_FAILED;
}

static int32_t run_or_stop(sim_t* sim, bool run) {
  sim_recorder_t* rec = sim->recorder;
  if (run) {
    // Only a change from stopped to running clears the old stop state; a repeated run request
    // leaves it alone. A step-out armed while stopped is therefore disarmed by the run request
    // that follows, so it has to be armed after it.
    if (rec && !sim->run_flag) {
      sim_stopwatch_start(sim);
      rec->step_out_armed = 0;
      rec->stop_reason = nullptr;
      rec->device_fired = 0;
      rec->device_stop_pending = 0;
    }
  } else {
    sim_stopwatch_stop(sim);
    sim_cancel_stepping(sim);
    sim->pass_once_flag = false;
  }
  // Set after the test above, which needs the previous value to recognise a fresh start.
  sim->run_flag = run;
  note_time(sim);
  return MSG_STATUS_DONE;
}

// RAM requests: unless forced, a family with a presence test must accept the address.
static int32_t ram_access(sim_t* sim, sim_msg_t* msg, bool write) {
  const processor_ops_t* ops = sim_ops(sim);
  int address = (int)msg->address;
  if (!msg->flag && ops->get_ram_address_present && !ops->get_ram_address_present(sim, address))
    return MSG_STATUS_FAILED;
  // A missing slot counts as a refusal and fails the request, unlike the ROM and bank requests,
  // which stay pending when the family has no slot for them.
  bool ok = write ? ops->write_ram && ops->write_ram(sim, address, (const uint64_t*)msg->data)
                  : ops->read_ram && ops->read_ram(sim, address, (uint64_t*)msg->data);
  return ok ? MSG_STATUS_DONE : MSG_STATUS_FAILED;
}

static int32_t status_of(bool ok) { return ok ? MSG_STATUS_DONE : MSG_STATUS_FAILED; }

// Carries out one request, then any deferred step. The outcome of the request is in msg->status;
// the return value is only what the execute slot returned, and false when nothing was executed.
bool sim_handle_message(sim_t* sim, sim_msg_t* msg) {
  const processor_ops_t* ops = sim_ops(sim);
  // This status survives for MSG_NOTHING and for requests whose optional slot the family leaves
  // empty.
  msg->status = MSG_STATUS_PENDING;
  switch (msg->kind) {
    case MSG_ADD_CHIP:
      msg->status = add_chip(sim, msg);
      break;
    case MSG_REMOVE_CHIP:
      if (!msg->chip) {
        msg->status = MSG_STATUS_FAILED;
        break;
      }
      // The chip hears of its removal while its record still exists. The result is ignored, so a
      // chip cannot refuse here as it can with MSG_CHIP_EVENT.
      chip_event(sim, msg->chip, EVENT_REMOVING, 0, 0, nullptr);
      chip_record_free(msg->chip);
      msg->status = MSG_STATUS_DONE;
      break;
    case MSG_CHIP_EVENT:
      // A chip that refuses the event (a card reader that holds a card) fails the request.
      msg->status = chip_event(sim, msg->chip, (int)msg->event, msg->arg1, msg->arg2, msg->data) == 0 ? MSG_STATUS_DONE
                                                                                                  : MSG_STATUS_FAILED;
      break;
    case MSG_QUIT:
      // Only raises the flag; the memory is released by sim_quit, which sends this request first.
      sim->quit_flag = 1;
      msg->status = MSG_STATUS_DONE;
      break;
    case MSG_GET_HOLD:
      msg->flag = sim->hold_flag;
      msg->status = MSG_STATUS_DONE;
      break;
    case MSG_SET_HOLD:
      sim->hold_flag = msg->flag ? 1 : 0;
      note_time(sim);
      msg->status = MSG_STATUS_DONE;
      break;
    case MSG_WRITE_REGISTER:
      // The tests run left to right, so the register is touched only with both a chip and a value
      // buffer present.
      msg->status = status_of(msg->data && msg->chip &&
                              chip_register_set(sim, msg->chip, msg->arg1, msg->arg2, *(const uint64_t*)msg->data));
      break;
    case MSG_READ_REGISTER:
      msg->status = status_of(msg->data && msg->chip &&
                              chip_register_get(sim, msg->chip, msg->arg1, msg->arg2, (uint64_t*)msg->data));
      break;
    case MSG_SET_BANK_GROUP:
      if (ops->set_bank_group) msg->status = status_of(ops->set_bank_group(sim, msg->arg1, msg->address));
      break;
    case MSG_WRITE_ROM:
      if (ops->write_rom)
        msg->status = status_of(ops->write_rom(sim, (uint8_t)msg->arg1, msg->address, (const rom_word_t*)msg->data));
      break;
    case MSG_READ_ROM:
      if (ops->read_rom)
        msg->status = status_of(ops->read_rom(sim, (uint8_t)msg->arg1, msg->address, (rom_word_t*)msg->data));
      break;
    case MSG_WRITE_ENABLE:
      if (ops->set_rom_write_enable)
        msg->status = status_of(ops->set_rom_write_enable(sim, (uint8_t)msg->arg1, msg->address, msg->flag != 0));
      break;
    case MSG_WRITE_RAM:
      msg->status = ram_access(sim, msg, true);
      break;
    case MSG_READ_RAM:
      msg->status = ram_access(sim, msg, false);
      break;
    case MSG_GET_CYCLE_COUNT:
      msg->value = sim->cycle_count;
      msg->status = MSG_STATUS_DONE;
      break;
    case MSG_SET_CYCLE_COUNT:
      sim->cycle_count = msg->value;
      msg->status = MSG_STATUS_DONE;
      break;
    case MSG_RUN:
      msg->status = run_or_stop(sim, msg->flag != 0);
      break;
    case MSG_RUNNING:
      msg->flag = sim->run_flag;
      msg->status = MSG_STATUS_DONE;
      break;
    case MSG_SET_DEBUG_FLAG:
      // The flags fill 32 bits, and a shift by a negative count or by 32 or more is undefined, so
      // such numbers are refused.
      if (msg->arg1 < 0 || msg->arg1 > 31) {
        msg->status = MSG_STATUS_FAILED;
        break;
      }
      // The work is done unsigned so that bit 31 can be set without shifting into a sign bit. Flag
      // 3 uses the mask 8: setting it turns 1 into 9, clearing it turns 9 back into 1.
      if (msg->flag)
        sim->debug_flags = (int32_t)((uint32_t)sim->debug_flags | (1u << msg->arg1));
      else
        sim->debug_flags = (int32_t)((uint32_t)sim->debug_flags & ~(1u << msg->arg1));
      msg->status = MSG_STATUS_DONE;
      break;
    case MSG_GET_DEBUG_FLAG:
      if (msg->arg1 < 0 || msg->arg1 > 31) {
        msg->status = MSG_STATUS_FAILED;
        break;
      }
      msg->flag = ((uint32_t)sim->debug_flags >> msg->arg1) & 1;
      msg->status = MSG_STATUS_DONE;
      break;
    case MSG_DEFER_STEP:
      // Only marks the step; it runs below the switch, still within this call.
      sim->deferred_step = 1;
      msg->status = MSG_STATUS_DONE;
      break;
    case MSG_DEFER_INSTRUCTION:
      sim->deferred_instruction = 1;
      msg->status = MSG_STATUS_DONE;
      break;
    case MSG_NOTHING:
      break;
    case MSG_DISPLAY:
      sim_send_display(sim);
      msg->status = MSG_STATUS_DONE;
      break;
    default:
      msg->status = MSG_STATUS_UNKNOWN_KIND;
      break;
  }
  bool result = false;
  // Counts one slice per request, even when both a step and an instruction are due.
  if (sim->deferred_step || sim->deferred_instruction) sim->run_slices++;
  if (sim->deferred_step) {
    // Cleared before the call, so a request sent from inside the step does not start it a second
    // time.
    sim->deferred_step = 0;
    if (ops->execute_cycle) result = ops->execute_cycle(sim);
  }
  if (sim->deferred_instruction) {
    sim->deferred_instruction = 0;
    // When both were deferred, this result replaces that of the single step.
    if (ops->execute_instruction) result = ops->execute_instruction(sim);
  }
  return result;
}
