// The HP-41's HP-IL controller chip: the registers as the firmware writes and
// reads them (literal peripheral and register-write words), sending with and
// without a link, the frame a link brings back in each mode, controller mode
// with its RFC, the status lines into the flag inputs, the wake-up and the
// IDY poll; and the port operations the links use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/hpil/hpil_port.h"
#include "core/nut/hpil_controller.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "core/calcdef/testsupport/vcd_builder.h"

namespace {

struct test_link_t {
  bool takes = true;
  std::vector<hpil_frame_t> sent;
};

bool link_frame(void* context, hpil_frame_t frame) {
  test_link_t* link = (test_link_t*)context;
  link->sent.push_back(frame);
  return link->takes;
}

// An HP-41 with the chip added by its definition and a program of literal
// words at 0.
struct defined_t {
  sim_t* sim = nullptr;
  chip_t* chip = nullptr;
  hpil_chip_t* h = nullptr;
  nut_cpu_t* cpu = nullptr;
  explicit defined_t(const std::vector<uint16_t>& words, double clock_hz = 56000.0) {
    nut_program_t program;
    for (size_t i = 0; i < words.size(); i++) program.words[(uint32_t)i] = words[i];
    vcd_builder_t b;
    nut_test_definition(&b, "coconut", "41cx", clock_hz, program, 0);
    vcd_chip(&b, "nut_grapenuts", "hpil");
    std::string text = vcd_text(&b);
    sim = sim_init_memory("hpil.vcd", text.data(), text.size(), nullptr, nullptr);
    EXPECT_NE(sim, nullptr) << calcdef_last_error();
    if (!sim) return;
    chip = sim_find_chip(sim, "HP-IL controller");
    h = hpil_chip_of(chip);
    cpu = nut_cpu_of_sim(sim);
  }
  ~defined_t() {
    if (sim) sim_quit(sim);
  }
};

TEST(HpilController, TheFirmwareSendsAFrameAndReadsItBackWithoutALink) {
  defined_t d({
      0x130, 0x020,  // LDI 020: C = 20
      0x240,         // HP-IL register 1 = C (the latch)
      0x130, 0x041,  // LDI 041
      0x280,         // HP-IL register 2 = C: frame 141 goes out
      0x0A4, 0x03B,  // selpf 2; read into C
      0x0E4, 0x101,  // selpf 3; write 40 hex (the word shifted right by 2)
  });
  ASSERT_NE(d.h, nullptr);
  ASSERT_TRUE(nut_test_run_to(d.sim, 3, 10));
  EXPECT_EQ(d.h->reg[HPIL_CHIP_LATCH], 0x20);
  ASSERT_TRUE(nut_test_run_to(d.sim, 6, 10));
  EXPECT_EQ(d.h->reg[2], 0x41);
  EXPECT_EQ(d.h->reg[1], 0x25);  // control bits 001, frame and output register available
  EXPECT_EQ(d.h->mode, HPIL_MODE_IDLE);
  EXPECT_EQ(d.h->loop_closed, 1);
  ASSERT_TRUE(nut_test_run_to(d.sim, 8, 10));
  EXPECT_EQ(nut_test_digits(d.cpu->c), 0x41u);
  EXPECT_EQ(d.h->reg[1], 0x21);  // the read cleared bit 2
  ASSERT_TRUE(nut_test_run_to(d.sim, 10, 10));
  EXPECT_EQ(d.h->reg[3], 0x40);
}

TEST(HpilController, OnePerNutAndNoneElsewhere) {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  chip_t* chip = hpil_chip_create(sim, nullptr, CHIP_KIND_HPIL, 0, 0);
  ASSERT_NE(chip, nullptr);
  EXPECT_EQ(hpil_chip_create(sim, nullptr, CHIP_KIND_HPIL, 0, 0), nullptr);
  const chip_descriptor_t* desc = sim_get_chip_descriptor(sim, chip);
  EXPECT_STREQ(desc->name, "HP-IL controller");
  EXPECT_EQ(desc->kind, 28);
  const char* names[] = {"register", "mode", "last_frame", "last_command", "idy_cycles", "loop_closed", "auto_idy"};
  EXPECT_EQ(sim_get_register_count(sim, chip), 7);
  for (int i = 0; i < 7; i++) EXPECT_EQ(sim_find_chip_register(sim, chip, names[i]), i) << names[i];
  EXPECT_EQ(sim_get_register_info(sim, chip, 0)->element_count, 9);
  hpil_chip_t* h = hpil_chip_of(chip);
  EXPECT_EQ(h->reg[0], 0x81);
  EXPECT_EQ(h->reg[4] + h->reg[5] + h->reg[6], 3);
  EXPECT_EQ(h->auto_idy, 1);
  sim_quit(sim);
  EXPECT_EQ(hpil_chip_create(nullptr, nullptr, CHIP_KIND_HPIL, 0, 0), nullptr);
}

class HpilChip : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = nut_test_sim(PLATFORM_COCONUT);
    cpu = nut_cpu_of_sim(sim);
    chip = hpil_chip_create(sim, nullptr, CHIP_KIND_HPIL, 0, 0);
    ASSERT_NE(chip, nullptr);
    h = hpil_chip_of(chip);
  }
  void TearDown() override { sim_quit(sim); }
  uint8_t flags() {
    uint8_t s = 0;
    for (int bit = 0; bit < 5; bit++) s |= (uint8_t)(cpu->ext_flag[10 - bit] << bit);
    return s;
  }
  sim_t* sim = nullptr;
  nut_cpu_t* cpu = nullptr;
  chip_t* chip = nullptr;
  hpil_chip_t* h = nullptr;
};

TEST_F(HpilChip, WithALinkTheFrameWaitsForItsAnswer) {
  test_link_t link;
  EXPECT_TRUE(hpil_port_attach(chip, link_frame, &link));
  EXPECT_TRUE(hpil_port_attached(chip, link_frame, &link));
  EXPECT_FALSE(is_hp75_cpu_chip(chip));
  h->reg[1] = 0x07;
  hpil_chip_write(sim, chip, 1, 0x00);
  hpil_chip_write(sim, chip, 2, 0x41);
  EXPECT_EQ(link.sent, std::vector<hpil_frame_t>{0x041});
  EXPECT_TRUE(hpil_port_busy(chip));
  EXPECT_EQ(h->reg[1], 0x00);
  EXPECT_EQ(h->last_frame, 0x041);
  hpil_chip_write(sim, chip, 2, 0x42);  // dropped: a frame is out
  hpil_chip_send(sim, chip, 0x623);     // the one frame that goes anyway
  EXPECT_EQ(link.sent, (std::vector<hpil_frame_t>{0x041, 0x623}));
  hpil_port_receive(sim, chip, 0x800);  // no frame: ignored
  EXPECT_TRUE(hpil_port_busy(chip));
  hpil_port_receive(sim, chip, 0x7FF);
  EXPECT_FALSE(hpil_port_busy(chip));
  // A link that does not take the frame: it comes back at once.
  link.takes = false;
  hpil_chip_write(sim, chip, 2, 0x43);
  EXPECT_EQ(h->reg[2], 0x43);
  EXPECT_EQ(h->loop_closed, 1);
  EXPECT_FALSE(hpil_port_busy(chip));
}

TEST_F(HpilChip, TheFrameALinkBringsBackSetsTheStatus) {
  test_link_t link;
  hpil_port_attach(chip, link_frame, &link);
  struct row_t {
    uint8_t r0;
    hpil_frame_t sent, back;
    uint8_t r1;
  } rows[] = {
      {0x00, 0x6C0, 0x6C0, 0x01}, {0x30, 0x6C0, 0x7C0, 0xED},  // IDY
      {0x00, 0x501, 0x501, 0x01}, {0x00, 0x501, 0x502, 0xA3},  // RDY (RFC is not noted as sent)
      {0x00, 0x560, 0x540, 0xA5}, {0x00, 0x420, 0x420, 0x01},  // ETO; CMD
      {0x00, 0x420, 0x421, 0x83}, {0x30, 0x420, 0x420, 0x85},
      {0x00, 0x490, 0x490, 0x11},                               // IFC
      {0x10, 0x041, 0x141, 0x2D},                               // listener
      {0x20, 0x041, 0x241, 0x01}, {0x20, 0x041, 0x042, 0x03},  // talker
  };
  for (const row_t& r : rows) {
    chip_event(sim, chip, EVENT_RESET, 0, 0, nullptr);
    h->reg[0] = r.r0;
    h->reg[HPIL_CHIP_LATCH] = (uint8_t)((r.sent >> 3) & 0xE0);
    hpil_chip_write(sim, chip, 2, (uint8_t)r.sent);
    hpil_port_receive(sim, chip, r.back);
    EXPECT_EQ(h->reg[1], r.r1) << std::hex << "R0 " << (int)r.r0 << " back " << r.back;
  }
  // Neither mode: a data frame is passed on.
  chip_event(sim, chip, EVENT_RESET, 0, 0, nullptr);
  link.sent.clear();
  hpil_port_receive(sim, chip, 0x055);
  EXPECT_EQ(link.sent, std::vector<hpil_frame_t>{0x055});
}

TEST_F(HpilChip, InControllerModeACommandWaitsForItsRfc) {
  test_link_t link;
  hpil_port_attach(chip, link_frame, &link);
  hpil_chip_write(sim, chip, 0, 0x40);
  h->reg[2] = 0;
  hpil_port_receive(sim, chip, 0x423);
  EXPECT_EQ(link.sent, std::vector<hpil_frame_t>{0x500});
  EXPECT_EQ(h->last_command, 0x423);
  EXPECT_EQ(h->reg[2], 0);
  hpil_port_receive(sim, chip, 0x500);
  EXPECT_EQ(h->reg[2], 0x23);
  EXPECT_EQ(h->reg[1] & 0xE0, 0x80);
  // Not controller: the command is taken at once.
  hpil_chip_write(sim, chip, 0, 0x00);
  link.sent.clear();
  hpil_port_receive(sim, chip, 0x424);
  EXPECT_TRUE(link.sent.empty());
  EXPECT_EQ(h->reg[2], 0x24);
}

TEST_F(HpilChip, StatusLinesFollowR1OnlyWhileTheLatchEnablesThem) {
  h->reg[1] = 0x1F;
  hpil_chip_write(sim, chip, 1, 0x00);
  EXPECT_EQ(flags(), 0);
  for (uint8_t r1 : {0x01, 0x02, 0x04, 0x08, 0x10, 0x1F, 0xE0}) {
    h->reg[1] = r1;
    hpil_chip_write(sim, chip, 1, 0x01);
    EXPECT_EQ(flags(), r1 & 0x1F) << std::hex << (int)r1;
    hpil_chip_write(sim, chip, 1, 0xFE);
    EXPECT_EQ(flags(), 0) << std::hex << (int)r1;
  }
  EXPECT_EQ(cpu->ext_flag[5] + cpu->ext_flag[11], 0);
}

TEST_F(HpilChip, IfcSetsR1Bit4AndR0Bit1ClearsIt) {
  test_link_t link;
  hpil_port_attach(chip, link_frame, &link);
  hpil_port_receive(sim, chip, 0x490);
  EXPECT_TRUE(h->reg[1] & 0x10);
  hpil_chip_write(sim, chip, 0, 0x00);
  EXPECT_TRUE(h->reg[1] & 0x10);
  hpil_chip_write(sim, chip, 0, 0xF2);
  EXPECT_FALSE(h->reg[1] & 0x10);
  EXPECT_EQ(h->reg[0], 0xF0);  // bits 1 and 2 are not kept
  // Master clear: R1 keeps its control bits, the latch its upper bits.
  h->reg[1] = 0xFE;
  hpil_chip_write(sim, chip, 1, 0x21);
  hpil_chip_write(sim, chip, 0, 0x01);
  EXPECT_EQ(h->reg[1], 0xE1);
  EXPECT_EQ(h->reg[HPIL_CHIP_LATCH], 0x20);
}

TEST_F(HpilChip, AFrameWakesALightlySleepingHp41WhenR3Allows) {
  test_link_t link;
  hpil_port_attach(chip, link_frame, &link);
  struct row_t {
    uint8_t r0, r3;
    bool display_on;
    hpil_frame_t back;
    bool wakes;
  } rows[] = {
      {0x10, 0x40, true, 0x041, true},    // frame taken
      {0x10, 0x00, true, 0x041, false},   // R3 bit 6 clear
      {0x10, 0x40, false, 0x041, false},  // deep sleep
      {0x00, 0x40, true, 0x490, true},    // IFC
      {0x40, 0x40, true, 0x6C0, false},   // controller: only a service request wakes
      {0x40, 0x40, true, 0x7C0, true},
  };
  for (const row_t& r : rows) {
    chip_event(sim, chip, EVENT_RESET, 0, 0, nullptr);
    h->reg[0] = r.r0;
    h->reg[3] = r.r3;
    cpu->awake = 0;
    cpu->display_on = r.display_on;
    hpil_port_receive(sim, chip, r.back);
    EXPECT_EQ(cpu->awake != 0, r.wakes) << std::hex << (int)r.r0 << " " << r.back;
  }
}

TEST(HpilControllerIdy, PollsAtClockOver5600OnlyInLightSleep) {
  struct row_t {
    double hz;
    int period;
  } rows[] = {{56000.0, 10}, {55999.0, 9}};
  for (const row_t& r : rows) {
    defined_t d({0x000}, r.hz);
    ASSERT_NE(d.h, nullptr);
    test_link_t link;
    link.takes = false;
    hpil_port_attach(d.chip, link_frame, &link);
    d.h->reg[0] = 0x40;
    d.h->reg[3] = 0x40;
    d.cpu->display_on = true;
    auto tick = [&](int n) {
      for (int i = 0; i < n; i++) chip_event(d.sim, d.chip, EVENT_CYCLE, 0, 0, nullptr);
    };
    d.cpu->awake = 1;
    tick(100);
    EXPECT_TRUE(link.sent.empty());  // awake: never
    d.cpu->awake = 0;
    d.cpu->display_on = false;
    tick(100);
    EXPECT_TRUE(link.sent.empty());  // deep sleep: never
    d.cpu->display_on = true;
    tick(1);
    EXPECT_EQ(link.sent, std::vector<hpil_frame_t>{0x6C0});
    EXPECT_EQ(d.h->idy_cycles, r.period);
    tick(r.period - 1);
    EXPECT_EQ(link.sent.size(), 1u);
    tick(1);
    EXPECT_EQ(link.sent.size(), 2u);
    hpil_port_set_auto_idy(d.chip, false);
    EXPECT_FALSE(hpil_port_auto_idy(d.chip));
    EXPECT_EQ(d.h->idy_cycles, 0);
    tick(100);
    EXPECT_EQ(link.sent.size(), 2u);
  }
}

TEST(HpilControllerIdy, ALightlySleepingHp41PollsAndAServiceRequestWakesIt) {
  defined_t d({
      0x130, 0x040,  // LDI 040
      0x2C0,         // R3 = 40: wake-up and poll allowed
      0x200,         // R0 = 40: controller
      0x060, 0x000,  // power off
  });
  ASSERT_NE(d.h, nullptr);
  test_link_t link;
  link.takes = false;
  hpil_port_attach(d.chip, link_frame, &link);
  d.cpu->display_on = true;  // the display stays on: light sleep
  for (int i = 0; i < 20 && d.cpu->awake; i++) d.sim->ops->execute_cycle(d.sim);
  ASSERT_FALSE(d.cpu->awake);
  EXPECT_EQ(d.h->reg[0], 0x40);
  EXPECT_EQ(d.h->reg[3], 0x40);
  link.sent.clear();
  for (int i = 0; i < 100; i++) d.sim->ops->execute_cycle(d.sim);
  EXPECT_EQ(link.sent, std::vector<hpil_frame_t>(10, 0x6C0));  // every 56000 / 5600 steps
  // The next poll goes out on the link; its answer with a service request wakes the HP-41.
  link.takes = true;
  for (int i = 0; i < 10 && !hpil_port_busy(d.chip); i++) d.sim->ops->execute_cycle(d.sim);
  ASSERT_TRUE(hpil_port_busy(d.chip));
  hpil_port_receive(d.sim, d.chip, 0x6C0);
  EXPECT_FALSE(d.cpu->awake);
  for (int i = 0; i < 10 && !hpil_port_busy(d.chip); i++) d.sim->ops->execute_cycle(d.sim);
  hpil_port_receive(d.sim, d.chip, 0x7C0);
  EXPECT_TRUE(d.cpu->awake);
}

}  // namespace
