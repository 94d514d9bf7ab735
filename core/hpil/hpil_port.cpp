// The port operations, each sent to the body of the chip it is given: the
// HP-75's processor chip or the HP-41's HP-IL controller chip.
#include "core/hpil/hpil_port.h"

#include "core/capricorn/hp75_loop.h"
#include "core/chips/chip.h"
#include "core/nut/hpil_controller.h"

namespace {

// Gives null unless the descriptor says the chip is the HP-75's processor; the cast of data rests
// on that kind alone. The operations below treat null as the HP-41 case.
hp75_machine_t* hp75_of(chip_t* port) {
  if (!port || !port->descriptor || port->descriptor->kind != CHIP_KIND_CAPRICORN_CPU) return nullptr;
  return (hp75_machine_t*)port->data;
}

}  // namespace

bool is_hp75_cpu_chip(chip_t* port) { return hp75_of(port) != nullptr; }

bool hpil_port_attach(chip_t* port, hpil_frame_callback_t callback, void* context) {
  if (hp75_machine_t* m = hp75_of(port)) {
    hp75_port_attach(m, callback, context);
    return true;
  }
  // A chip that hpil_chip_of does not recognise is refused before anything is attached.
  if (!hpil_chip_of(port)) return false;
  hpil_chip_attach(port, callback, context);
  return true;
}

bool hpil_port_attached(chip_t* port, hpil_frame_callback_t callback, void* context) {
  if (hp75_machine_t* m = hp75_of(port)) return hp75_port_attached(m, callback, context);
  return hpil_chip_attached(port, callback, context);
}

void hpil_port_receive(sim_t* sim, chip_t* port, uint32_t frame) {
  // The full 32-bit value is checked before it is narrowed: 10540 hex would otherwise arrive as
  // frame 540.
  if (!hpil_frame_valid(frame)) return;
  if (is_hp75_cpu_chip(port))
    hp75_port_receive(port, frame);
  else
    hpil_chip_receive(sim, port, (hpil_frame_t)frame);
}

bool hpil_port_busy(chip_t* port) {
  if (hp75_machine_t* m = hp75_of(port)) return hp75_port_busy(m);
  return hpil_chip_busy(port);
}

void hpil_port_set_auto_idy(chip_t* port, bool on) {
  // On an HP-75 the setting is dropped, which agrees with the false that hpil_port_auto_idy gives
  // for it.
  if (!hp75_of(port)) hpil_chip_set_auto_idy(port, on);
}

bool hpil_port_auto_idy(chip_t* port) { return !hp75_of(port) && hpil_chip_auto_idy(port); }
