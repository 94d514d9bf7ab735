// Frames per second round an HP-75 loop of four virtual devices: each write
// of R2 sends a data frame through the four devices' common frame handling
// and the chip takes it back in as listener.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/capricorn/hp75_loop.h"
#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "core/hpil/hpil_device.h"

namespace {

const hpil_device_ops_t quiet_ops{};

int32_t device_frame(void* user, hpil_frame_t frame) {
  return hpil_device_frame((hpil_device_t*)user, &quiet_ops, nullptr, frame);
}

void BM_FramesRoundALoopOfFour(benchmark::State& state) {
  hp75_machine_t* m = hp75_test_bare();
  hp75_hpil_reset(m);
  hpil_device_t devices[4];
  for (hpil_device_t& d : devices) {
    hpil_device_init(&d, 0, 0x20, "DEV");
    hp75_loop_add_hook(m, true, device_frame, &d);
  }
  hp75_hpil_write(m, 0, 0x10);  // listener: every frame is taken as it comes back
  uint8_t byte = 0;
  for (auto _ : state) {
    hp75_hpil_write(m, 2, byte++);
    benchmark::DoNotOptimize(m->hpil[2]);
  }
  state.SetItemsProcessed(state.iterations());
  free(m);
}
BENCHMARK(BM_FramesRoundALoopOfFour);

}  // namespace
