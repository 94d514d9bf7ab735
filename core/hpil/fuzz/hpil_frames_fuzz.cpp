// libFuzzer harness of the frames a link brings back: the input is a
// settings byte and then 16-bit little-endian values, which go through
// hpil_port_receive into an HP-41 HP-IL controller and an HP-75 with four
// virtual devices on its loop, and are also written to both chips' registers
// as the firmware would. Every value is accepted or ignored without harm.
#include <cstdint>
#include <cstdlib>

#include "core/capricorn/hp75_loop.h"
#include "core/capricorn/hp75_machine.h"
#include "core/chips/chip.h"
#include "core/hpil/hpil_device.h"
#include "core/hpil/hpil_port.h"
#include "core/nut/hpil_controller.h"
#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

namespace {

struct link_t {
  bool takes;
  int sent;
};

bool link_frame(void* context, hpil_frame_t) {
  link_t* link = (link_t*)context;
  link->sent++;
  return link->takes;
}

const hpil_device_ops_t quiet_ops{.status_bytes = 2};

int32_t device_frame(void* user, hpil_frame_t frame) {
  return hpil_device_frame((hpil_device_t*)user, &quiet_ops, nullptr, frame);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  uint8_t settings = data[0];

  sim_t* sim = sim_alloc(ARCH_NUT, nut_processor_ops());
  sim->ops->new_processor(sim);
  chip_t* chip = hpil_chip_create(sim, nullptr, CHIP_KIND_HPIL, 0, 0);
  if (!chip) abort();
  link_t link41{(settings & 1) != 0, 0};
  hpil_port_attach(chip, link_frame, &link41);

  hp75_machine_t* m = (hp75_machine_t*)alloc_zeroed(sizeof(hp75_machine_t));
  hp75_hpil_reset(m);
  hpil_device_t devices[4];
  for (int i = 0; i < 4; i++) {
    hpil_device_init(&devices[i], (uint8_t)i, 0x20, i & 1 ? "DEV" : "");
    devices[i].extended = (settings >> 4) & 1;
    hp75_loop_add_hook(m, true, device_frame, &devices[i]);
  }
  link_t link75{(settings & 2) != 0, 0};
  hp75_port_attach(m, link_frame, &link75);
  m->hpil[0] = (uint8_t)(settings & 0x70);

  for (size_t i = 1; i + 1 < size; i += 2) {
    uint16_t value = (uint16_t)(data[i] | data[i + 1] << 8);
    if (value & 0x8000) {
      // A register write of either chip: bits 10-8 the register, 7-0 the byte.
      int r = (value >> 8) & 7;
      hpil_chip_write(sim, chip, r, (uint8_t)value);
      hp75_hpil_write(m, r, (uint8_t)value);
      if (value & 0x4000) {
        hpil_chip_read(sim, chip, r);
        hp75_hpil_read(m, r);
      }
      continue;
    }
    hpil_port_receive(sim, chip, value);
    hp75_port_deliver(m, hpil_frame_valid(value) ? value : HPIL_FRAME_LIMIT - 1);
    if (value & 0x4000) chip_event(sim, chip, EVENT_CYCLE, 0, 0, nullptr);
  }
  free(m);
  sim_quit(sim);
  return 0;
}
