// The HP-75's HP-IL interface chip: its registers, the frame a write of R2
// sends round the hook chains and over a link, how the frame that comes back
// is taken in, the bound on a frame that keeps circling, the interrupt
// request; and the machine's port and loop configuration that the links and
// the device settings use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <pthread.h>
#include <string>
#include <vector>

#include "core/capricorn/hp75_loop.h"
#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/hp75_run.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "core/hpil/hpil_port.h"
#include "core/hpil/testsupport/hpil_test_device.h"
#include "core/sim/sim.h"

namespace {

// A link for the tests: records what it was sent; takes frames only when told.
struct test_link_t {
  bool takes = false;
  std::vector<hpil_frame_t> sent;
};

bool link_frame(void* context, hpil_frame_t frame) {
  test_link_t* link = (test_link_t*)context;
  link->sent.push_back(frame);
  return link->takes;
}

// A hook that turns every frame into a fixed one.
int32_t replace_frame(void* user, hpil_frame_t) { return *(hpil_frame_t*)user; }

class Hp75Hpil : public ::testing::Test {
 protected:
  void SetUp() override {
    m = hp75_test_bare();
    hp75_hpil_reset(m);
  }
  void TearDown() override { free(m); }
  hp75_machine_t* m = nullptr;
};

TEST_F(Hp75Hpil, ResetAndTheRegisterWrites) {
  EXPECT_EQ(m->hpil[0], 0x81);
  EXPECT_EQ(m->hpil[1], 0x01);
  hpil_test_device_t seen;
  hpil_test_device_init(&seen);
  seen.passive = true;
  hp75_loop_add_hook(m, true, hpil_test_device_hook, &seen);
  m->hpil[0] = 0x10;  // listener: the frame that comes back is taken
  hp75_hpil_write(m, 1, 0x20);
  EXPECT_EQ(m->hpil[1], 0x01);  // the latch takes it, R1 stays
  EXPECT_EQ(m->hpil[8], 0x20);
  hp75_hpil_write(m, 2, 0x41);
  EXPECT_EQ(seen.seen, std::vector<hpil_frame_t>{0x141});
  EXPECT_EQ(m->hpil[9], 0x41);
  EXPECT_EQ(m->hpil[2], 0x41);
  EXPECT_EQ(m->hpil[1], 0x2D);  // control bits 001, bit 8 into bit 3, frame available
  // Reading R2 clears bits 1 and 2 and gives the latch R1's control bits.
  m->hpil[8] = 0x1F;
  EXPECT_EQ(hp75_hpil_read(m, 2), 0x41);
  EXPECT_EQ(m->hpil[1], 0x29);
  EXPECT_EQ(m->hpil[8], 0x3F);
  EXPECT_EQ(hp75_hpil_read(m, 2), 0x41);
  EXPECT_EQ(m->hpil[8], 0x3F);
  // R0: bit 0 clears the latch's low bits and R1 but for its control bits;
  // bit 1 clears R1 bit 4 and is not kept.
  m->hpil[1] = 0xF6;
  hp75_hpil_write(m, 0, 0x03);
  EXPECT_EQ(m->hpil[8], 0x20);
  EXPECT_EQ(m->hpil[1], 0xE1);
  EXPECT_EQ(m->hpil[0], 0x01);
  m->hpil[1] = 0x1F;
  hp75_hpil_write(m, 0, 0x02);
  EXPECT_EQ(m->hpil[1], 0x0F);
  hp75_hpil_write(m, 5, 0x5A);
  EXPECT_EQ(hp75_hpil_read(m, 5), 0x5A);
}

TEST_F(Hp75Hpil, TheRegistersAreAtFF10) {
  uint8_t byte = 0x20;
  hp75_write(m, 0xFF11, &byte, 1);
  EXPECT_EQ(m->hpil[8], 0x20);
  byte = 0x33;
  hp75_write(m, 0xFF13, &byte, 1);
  uint8_t read[2] = {};
  hp75_read(m, 0xFF12, read, 2);
  EXPECT_EQ(read[1], 0x33);
}

TEST_F(Hp75Hpil, AnAbsorbingDeviceLeavesNothingReceived) {
  hpil_test_device_t absorbing;
  hpil_test_device_init(&absorbing);
  absorbing.absorb = true;
  hp75_loop_add_hook(m, true, hpil_test_device_hook, &absorbing);
  m->hpil[0] = 0x10;
  m->hpil[1] = 0x07;
  m->hpil[2] = 0x99;
  hp75_hpil_write(m, 2, 0x41);
  EXPECT_EQ(m->hpil[1], 0x00);
  EXPECT_EQ(m->hpil[2], 0x99);
  EXPECT_EQ(absorbing.seen.size(), 1u);
}

TEST_F(Hp75Hpil, TheFrameThatComesBackSetsTheStatus) {
  struct row_t {
    uint8_t r0;
    hpil_frame_t sent, back;
    uint8_t r1;  // after, from R1 = 0
  } rows[] = {
      {0x00, 0x6C0, 0x6C0, 0x01},  // IDY
      {0x30, 0x6C0, 0x7C0, 0xED},  // IDY with service request, both modes: taken
      {0x00, 0x500, 0x500, 0x01},  // RDY as sent
      {0x00, 0x500, 0x501, 0xA3},  // RDY changed: taken
      {0x00, 0x560, 0x540, 0xA5},  // ETO and the like: taken
      {0x30, 0x500, 0x500, 0xA5},
      {0x00, 0x420, 0x420, 0x01},  // CMD as sent
      {0x00, 0x420, 0x421, 0x83},
      {0x30, 0x420, 0x420, 0x85},
      {0x00, 0x490, 0x490, 0x11},  // IFC
      {0x10, 0x041, 0x041, 0x05},  // data to a listener
      {0x10, 0x041, 0x141, 0x2D},  // ... bit 8 into R1 bit 3
      {0x20, 0x041, 0x041, 0x01},  // talker, byte as sent
      {0x20, 0x041, 0x241, 0x01},  // talker: only the low eight bits count
      {0x20, 0x041, 0x042, 0x03},  // talker, byte changed
  };
  for (const row_t& r : rows) {
    hp75_hpil_reset(m);
    hp75_loop_clear_hooks(m);
    hpil_frame_t back = r.back;
    hp75_loop_add_hook(m, true, replace_frame, &back);
    m->hpil[0] = r.r0;
    m->hpil[1] = 0;
    m->hpil[8] = (uint8_t)((r.sent >> 3) & 0xE0);
    hp75_hpil_write(m, 2, (uint8_t)r.sent);
    EXPECT_EQ(m->hpil[1], r.r1) << std::hex << "R0 " << (int)r.r0 << " back " << r.back;
    if (r.r1 & 6) {
      EXPECT_EQ(m->hpil[2], (uint8_t)r.back);
    }
  }
}

TEST_F(Hp75Hpil, TheInterruptRequestIsStatusUnderTheLatch) {
  m->hpil[1] = 0x04;
  m->hpil[8] = 0xE0;
  EXPECT_FALSE(hp75_hpil_interrupt(m));
  m->hpil[8] = 0x04;
  EXPECT_TRUE(hp75_hpil_interrupt(m));
  m->hpil[1] = 0xE0;
  m->hpil[8] = 0xFF;
  EXPECT_FALSE(hp75_hpil_interrupt(m));
}

// A data frame that keeps coming back while the chip is neither talker nor
// listener, run on a small stack: the passes must not nest.
struct circling_t {
  hp75_machine_t* m;
  hpil_test_device_t* counter;
};

void* send_circling(void* arg) {
  circling_t* c = (circling_t*)arg;
  c->m->hpil[0] = 0x00;
  hp75_hpil_write(c->m, 2, 0x41);
  return nullptr;
}

void run_on_small_stack(circling_t* c) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, send_circling, c), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST_F(Hp75Hpil, ACirclingDataFrameIsTakenAfter1999Passes) {
  hpil_test_device_t counter;
  hpil_test_device_init(&counter);
  counter.passive = true;
  hp75_loop_add_hook(m, true, hpil_test_device_hook, &counter);
  circling_t c{m, &counter};

  run_on_small_stack(&c);
  EXPECT_EQ(counter.seen.size(), 2000u);  // the first trip and 1999 passes
  EXPECT_EQ(m->hpil[1] & 0x07, 0);        // taken with no new status bits

  // A link that is attached but does not take frames: the same bound.
  test_link_t refusing;
  hp75_port_attach(m, link_frame, &refusing);
  counter.seen.clear();
  run_on_small_stack(&c);
  EXPECT_EQ(counter.seen.size(), 2000u);
  EXPECT_EQ(refusing.sent.size(), 2000u);
  EXPECT_FALSE(m->hpil_in_flight);

  // Keys waiting stop the passing at once, without a link.
  hp75_port_attach(m, nullptr, nullptr);
  hp75_fifo_push(m, 'A');
  counter.seen.clear();
  run_on_small_stack(&c);
  EXPECT_EQ(counter.seen.size(), 1u);
}

TEST_F(Hp75Hpil, ALinkThatTakesTheFrameEndsThePassing) {
  hpil_test_device_t counter;
  hpil_test_device_init(&counter);
  counter.passive = true;
  hp75_loop_add_hook(m, true, hpil_test_device_hook, &counter);
  test_link_t link;
  link.takes = true;
  hp75_port_attach(m, link_frame, &link);
  m->batch_countdown = 300;
  hp75_hpil_write(m, 2, 0x41);
  EXPECT_EQ(link.sent, std::vector<hpil_frame_t>{0x041});
  EXPECT_TRUE(hp75_port_busy(m));
  EXPECT_EQ(m->batch_countdown, 0);  // the next instruction runs the service step
  // The answer passes on again, and the link takes it once more.
  hp75_port_deliver(m, 0x041);
  EXPECT_EQ(link.sent.size(), 2u);
  EXPECT_EQ(counter.seen.size(), 2u);
  // Listener now: the answer is taken.
  m->hpil[0] = 0x10;
  hp75_port_deliver(m, 0x842);  // the low 11 bits count
  EXPECT_FALSE(hp75_port_busy(m));
  EXPECT_EQ(m->hpil[2], 0x42);
  EXPECT_EQ(m->hpil[1] & 0x07, 0x05);
  // Nothing in flight: a delivered frame goes nowhere.
  m->hpil[2] = 0;
  hp75_port_deliver(m, 0x043);
  EXPECT_EQ(m->hpil[2], 0);
  EXPECT_EQ(link.sent.size(), 2u);
}

TEST(Hp75HpilPort, TheLinksReachTheMachineThroughItsProcessorChip) {
  std::vector<uint8_t> image;
  ASSERT_TRUE(hp75_test_rom(R"(
      .org 0
      .word start
      .org 0x100
start: LDB R22,=10H ; STBD R22,=0FF10H
      LDB R22,=41H ; STBD R22,=0FF12H
stop: JMP stop
)",
                            &image));
  sim_t* sim = hp75_test_sim(image);
  hp75_machine_t* m = capricorn_machine(sim);
  ASSERT_NE(m, nullptr);
  chip_t* port = m->chip;
  EXPECT_TRUE(is_hp75_cpu_chip(port));
  test_link_t link;
  link.takes = true;
  EXPECT_TRUE(hpil_port_attach(port, link_frame, &link));
  EXPECT_TRUE(hpil_port_attached(port, link_frame, &link));
  EXPECT_FALSE(hpil_port_attached(port, link_frame, nullptr));
  hpil_port_set_auto_idy(port, true);
  EXPECT_FALSE(hpil_port_auto_idy(port));
  for (int i = 0; i < 50 && link.sent.empty(); i++) sim->ops->execute_cycle(sim);
  ASSERT_EQ(link.sent, std::vector<hpil_frame_t>{0x041});
  EXPECT_TRUE(hpil_port_busy(port));
  // While the frame is out a batch stops after its first instruction.
  uint64_t before = m->instructions;
  for (int i = 0; i < 2000; i++) sim->ops->execute_cycle(sim);
  EXPECT_LE(m->instructions - before, 5u);
  hpil_port_receive(sim, port, 0x800);  // no frame: ignored
  EXPECT_TRUE(hpil_port_busy(port));
  hpil_port_receive(sim, port, 0x042);
  EXPECT_FALSE(hpil_port_busy(port));
  EXPECT_EQ(m->hpil[2], 0x42);
  before = m->instructions;
  for (int i = 0; i < 2000; i++) sim->ops->execute_cycle(sim);
  EXPECT_GT(m->instructions - before, 100u);
  EXPECT_TRUE(hpil_port_attach(port, nullptr, nullptr));
  EXPECT_FALSE(hpil_port_busy(port));
  sim_quit(sim);
}

// The HP-75's loop configured over test devices in every slot.
class Hp75Loop : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<uint8_t> image;
    ASSERT_TRUE(hp75_test_rom(".org 0\n.word start\n.org 0x100\nstart: JMP start\n", &image));
    sim = hp75_test_sim(image);
    m = capricorn_machine(sim);
    ASSERT_NE(m, nullptr);
    for (int slot = 0; slot < HP75_LOOP_SLOTS; slot++) {
      hpil_test_device_init(&devices[slot]);
      devices[slot].block.state = 0;
    }
    for (int slot = 0; slot < HP75_LOOP_SWITCHED; slot++)
      hp75_loop_install(m, (hp75_loop_slot_t)slot, hpil_test_loop_ops(), &devices[slot]);
  }
  void TearDown() override { sim_quit(sim); }
  // The devices of the outgoing chain, by slot.
  std::vector<int> chain() {
    std::vector<int> slots;
    for (int i = 0; i < m->hpil_outgoing.count; i++)
      for (int slot = 0; slot < HP75_LOOP_SLOTS; slot++)
        if (m->hpil_outgoing.hooks[i].user == &devices[slot]) slots.push_back(slot);
    return slots;
  }
  sim_t* sim = nullptr;
  hp75_machine_t* m = nullptr;
  hpil_test_device_t devices[HP75_LOOP_SLOTS];
  hp75_loop_config_t all_on{{true, true}, {"a.dat", "b.dat"}, {false, true}, true, true, "in.txt", "out.txt"};
};

TEST_F(Hp75Loop, ConfigurationBuildsTheChainInLoopOrder) {
  hp75_loop_configure(sim, &all_on);
  EXPECT_EQ(chain(), (std::vector<int>{HP75_LOOP_HDRIVE1, HP75_LOOP_HDRIVE2, HP75_LOOP_PRINTER, HP75_LOOP_DOSLINK}));
  EXPECT_EQ(m->hpil_incoming.count, 0);
  for (int slot = 0; slot < HP75_LOOP_SWITCHED; slot++) EXPECT_EQ(devices[slot].inits, 1) << slot;
  EXPECT_EQ(devices[HP75_LOOP_HDRIVE1].path[0], "a.dat");
  EXPECT_FALSE(devices[HP75_LOOP_HDRIVE1].read_only);
  EXPECT_TRUE(devices[HP75_LOOP_HDRIVE2].read_only);
  EXPECT_EQ(devices[HP75_LOOP_DOSLINK].path[0], "in.txt");
  EXPECT_EQ(devices[HP75_LOOP_DOSLINK].path[1], "out.txt");
  EXPECT_EQ(devices[HP75_LOOP_PRINTER].binds, 1);

  // The video interface first, the loader drive last, while installed.
  hp75_loop_install(m, HP75_LOOP_VIDEO, hpil_test_loop_ops(), &devices[HP75_LOOP_VIDEO]);
  hp75_loop_install(m, HP75_LOOP_LOADER, hpil_test_loop_ops(), &devices[HP75_LOOP_LOADER]);
  hp75_loop_rebuild(m);
  EXPECT_EQ(chain(), (std::vector<int>{HP75_LOOP_VIDEO, HP75_LOOP_HDRIVE1, HP75_LOOP_HDRIVE2, HP75_LOOP_PRINTER,
                                       HP75_LOOP_DOSLINK, HP75_LOOP_LOADER}));
  hp75_loop_install(m, HP75_LOOP_LOADER, nullptr, nullptr);
  hp75_loop_rebuild(m);
  EXPECT_EQ(chain().back(), HP75_LOOP_DOSLINK);
}

TEST_F(Hp75Loop, TheSameConfigurationTwiceRemountsNothing) {
  hp75_loop_configure(sim, &all_on);
  hp75_loop_configure(sim, &all_on);
  for (int slot = 0; slot < HP75_LOOP_SWITCHED; slot++) EXPECT_EQ(devices[slot].inits, 1) << slot;
  EXPECT_EQ(devices[HP75_LOOP_HDRIVE1].path_sets, 1);
  EXPECT_EQ(devices[HP75_LOOP_DOSLINK].path_sets, 2);
  // A changed read-only flag alone remounts.
  hp75_loop_config_t c = all_on;
  c.drive_read_only[0] = true;
  hp75_loop_configure(sim, &c);
  EXPECT_EQ(devices[HP75_LOOP_HDRIVE1].path_sets, 2);
  EXPECT_EQ(devices[HP75_LOOP_HDRIVE2].path_sets, 1);
}

TEST_F(Hp75Loop, DevicesTurnedOffLeaveTheChainAndDoslinkClosesItsFiles) {
  hp75_loop_configure(sim, &all_on);
  hp75_loop_config_t c = all_on;
  c.drive_on[0] = false;
  c.printer_on = false;
  c.doslink_on = false;
  int closes = devices[HP75_LOOP_DOSLINK].closes;
  hp75_loop_configure(sim, &c);
  EXPECT_EQ(chain(), std::vector<int>{HP75_LOOP_HDRIVE2});
  EXPECT_EQ(devices[HP75_LOOP_DOSLINK].closes, closes + 1);
  // Back on: a device that was off starts fresh.
  hp75_loop_configure(sim, &all_on);
  EXPECT_EQ(devices[HP75_LOOP_HDRIVE1].inits, 2);
  EXPECT_EQ(devices[HP75_LOOP_HDRIVE2].inits, 1);
}

TEST_F(Hp75Loop, ARestoredDeviceKeepsItsStateTheFirstTime) {
  m->hpil_restored = HP75_RESTORED_HDRIVE1 | HP75_RESTORED_DOSLINK;
  hp75_loop_configure(sim, &all_on);
  EXPECT_EQ(devices[HP75_LOOP_HDRIVE1].inits, 0);
  EXPECT_EQ(devices[HP75_LOOP_DOSLINK].inits, 0);
  EXPECT_EQ(devices[HP75_LOOP_HDRIVE2].inits, 1);
  EXPECT_EQ(m->hpil_restored, 0);
  EXPECT_FALSE(hp75_loop_device_fresh(m, true, HP75_RESTORED_PRINTER));
  EXPECT_TRUE(hp75_loop_device_fresh(m, false, HP75_RESTORED_PRINTER));
}

TEST_F(Hp75Loop, AutoAddressingRoundTheHp75Loop) {
  hp75_loop_config_t c = all_on;
  c.doslink_on = false;
  hp75_loop_install(m, HP75_LOOP_VIDEO, hpil_test_loop_ops(), &devices[HP75_LOOP_VIDEO]);
  hp75_loop_configure(sim, &c);
  m->hpil[0] = 0x30;
  hp75_hpil_write(m, 1, 0xA0);  // control bits 101: ready
  hp75_hpil_write(m, 2, 0x81);  // AAD 1
  EXPECT_EQ(devices[HP75_LOOP_VIDEO].block.primary, 0x81);
  EXPECT_EQ(devices[HP75_LOOP_HDRIVE1].block.primary, 0x82);
  EXPECT_EQ(devices[HP75_LOOP_HDRIVE2].block.primary, 0x83);
  EXPECT_EQ(devices[HP75_LOOP_PRINTER].block.primary, 0x84);
  EXPECT_EQ(m->hpil[2], 0x85);  // AAD 5 came back
  EXPECT_EQ(m->hpil[1], 0xA5);
}

TEST(Hp75LoopNone, ConfiguringAnotherSimulatorDoesNothing) {
  hp75_loop_config_t c{};
  hp75_loop_configure(nullptr, &c);
}

}  // namespace
