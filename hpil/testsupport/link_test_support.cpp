/*
 * The clock object installs a copy of the platform link layer with its own time function and puts
 * the earlier layer back when destroyed. The machine object builds a simulator with both chips and
 * ends it in its destructor.
 */
#include "hpil/testsupport/link_test_support.h"

#include "core/chips/chip.h"
#include "core/sim/arch.h"
#include "core/nut/helios_printer.h"
#include "core/nut/hpil_controller.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"

// Shared by all clock objects, so time carries over between tests.
uint64_t link_test_clock_t::now = 1000000;

namespace {
uint64_t test_now() { return link_test_clock_t::now; }
}  // namespace

link_test_clock_t::link_test_clock_t() : io(*link_io_platform()), previous(nullptr) {
  io.now_ms = test_now;
  previous = link_io_use(&io);
}

link_test_clock_t::~link_test_clock_t() { link_io_use(previous == link_io_platform() ? nullptr : previous); }

link_test_hp41_t::link_test_hp41_t() {
  sim = nut_test_sim(PLATFORM_COCONUT);
  hpil = hpil_chip_create(sim, nullptr, CHIP_KIND_HPIL, 0, 0);
  printer = helios_create(sim, nullptr, CHIP_KIND_HELIOS, 0, 0);
  hpil_chip_write(sim, hpil, 0, 0x10);
}

link_test_hp41_t::~link_test_hp41_t() { sim_quit(sim); }
