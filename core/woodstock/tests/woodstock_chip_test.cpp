// The ACT as a chip: its register tables and their bounds, its events, the
// external flags and flag sensing, reset and power, and the processor
// table's ROM operations.
#include <gtest/gtest.h>

#include <string>

#include "core/chips/chip.h"
#include "core/testsupport/exit_on_fatal.h"
#include "core/testsupport/fake_processor.h"
#include "core/util/log_text.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"
#include "core/woodstock/woodstock.h"

namespace {

// Holds one open simulator for a test. The destructor closes it, so a failing ASSERT that leaves
// the test early still releases it. The helpers reach registers by name through the simulator's
// register functions, so a test can compare that path with the state fields behind fx.st.
struct chip_fixture_t {
  woodstock_fixture_t fx;
  // The defaults give a one-word program, no variant bits and the woodstock platform. Call it
  // under ASSERT_TRUE, since the other helpers go through fx.st.
  bool open(const char* program = "nop\n", uint32_t variant = 0, const char* platform = "woodstock",
            const std::string& act_xml = "") {
    woodstock_options_t o;
    o.variant = variant;
    o.platform = platform;
    o.act_xml = act_xml;
    return woodstock_open(&fx, program, o);
  }
  ~chip_fixture_t() { woodstock_close(&fx); }
  int reg(const char* name) { return sim_find_chip_register(fx.sim, fx.st->chip, name); }
  // A refused value comes back as false and records no failure here, because tests check refusals
  // as well as successes.
  bool write(const char* name, uint64_t value, int element = 0) {
    return sim_write_register(fx.sim, fx.st->chip, reg(name), element, &value);
  }
  // A failed read is recorded under the register's name but does not stop the test; v starts at 0
  // so that the result is defined even then.
  uint64_t read(const char* name, int element = 0) {
    uint64_t v = 0;
    EXPECT_TRUE(sim_read_register(fx.sim, fx.st->chip, reg(name), element, &v)) << name;
    return v;
  }
};

TEST(WoodstockChip, RegisterTablesByVariant) {
  // The order is checked as well as the names: each row below has these 29 first, and its own
  // registers follow from index 29.
  const char* base[] = {"a", "b", "c", "y", "z", "t", "m1", "m2", "p", "f", "decimal", "carry", "s", "ext_flag",
                        "bank", "pc", "stack", "del_rom_flag", "del_rom", "display_enable", "display_14_digit",
                        "inst_state", "prev_carry", "sp", "p_change", "key_buf", "key_flag", "crc", "ram_addr"};
  struct {
    uint32_t variant;
    const char* platform;
    int count;
    const char* extra[5];
  } cases[] = {
      {0, "woodstock", 29, {}},
      {WS_VARIANT_FOUR_BANKS, "spice", 31, {"bank2", "bank3"}},
      {WS_VARIANT_HP10, "kiss", 32, {"hp10_buffer", "hp10_position", "hp10_lines"}},
  };
  for (const auto& c : cases) {
    chip_fixture_t f;
    ASSERT_TRUE(f.open("nop\n", c.variant, c.platform));
    const chip_descriptor_t* d = f.fx.st->chip->descriptor;
    EXPECT_STREQ(d->name, "ACT");
    EXPECT_EQ(d->kind, CHIP_KIND_ACT);
    // This must be an ASSERT: the loops below index the table up to c.count, so a shorter table
    // would be read past its end.
    ASSERT_EQ(d->register_count, c.count);
    for (int i = 0; i < 29; i++) EXPECT_STREQ(d->registers[i].name, base[i]) << i;
    for (int i = 29; i < c.count; i++) EXPECT_STREQ(d->registers[i].name, c.extra[i - 29]) << i;
  }
}

TEST(WoodstockChip, RegisterReadsGoThroughTheTable) {
  chip_fixture_t f;
  ASSERT_TRUE(f.open());
  ws_set_reg(f.fx.st->c, 0x12345678901234);
  f.fx.st->s[3] = f.fx.st->s[15] = 1;
  f.fx.st->stack[1] = 01234;
  f.fx.st->p_change[2] = -1;
  EXPECT_EQ(f.read("c"), 0x12345678901234u);
  // The status flags read as one packed value, s[n] being bit n: s3 and s15 give 0x0008 + 0x8000 =
  // 0x8008.
  EXPECT_EQ(f.read("s"), 0x8008u);
  EXPECT_EQ(f.read("stack", 1), 01234u);
  // The field holds -1, and the read gives its 32 bits widened with zeros, not a 64-bit -1.
  EXPECT_EQ(f.read("p_change", 2), 0xFFFFFFFFu);
  EXPECT_EQ(f.read("key_buf"), 0xFFFFFFFFu);  // no key since reset
  EXPECT_TRUE(f.write("ext_flag", 1u << 17));
  EXPECT_EQ(f.fx.st->ext_flag[17], 1);
}

// Values that the emulation later uses as indexes are refused outside their
// range and leave the register as it was.
TEST(WoodstockChip, SettersRefuseOutOfRangeValues) {
  // Most rows pair the highest accepted value with the first refused one. The signed registers
  // also take -1, written as 0xFFFFFFFF: for key_buf it means no key, and -2 is already refused.
  struct {
    const char* name;
    int element;
    uint64_t good, bad;
  } cases[] = {
      {"sp", 0, 1, 2},          {"p", 0, 15, 16},           {"pc", 0, 07777, 010000},
      {"stack", 1, 07777, 010000}, {"ram_addr", 0, 255, 256}, {"key_buf", 0, 255, 256},
      {"key_buf", 0, 0xFFFFFFFF, 0xFFFFFFFE}, {"inst_state", 0, 2, 3}, {"del_rom", 0, 15, 16},
      {"f", 0, 15, 16},          {"bank", 0, 1, 2},          {"p_change", 1, 0xFFFFFFFF, 2},
  };
  for (const auto& c : cases) {
    chip_fixture_t f;
    ASSERT_TRUE(f.open());
    // The good value goes in first, so that the read after the refused write can tell an untouched
    // register from one that was cleared or cut to range.
    EXPECT_TRUE(f.write(c.name, c.good, c.element)) << c.name;
    EXPECT_FALSE(f.write(c.name, c.bad, c.element)) << c.name << " " << c.bad;
    EXPECT_EQ(f.read(c.name, c.element), c.good) << c.name;
  }
  chip_fixture_t f;
  ASSERT_TRUE(f.open("nop\n", WS_VARIANT_HP10, "kiss"));
  // The position is 20 before anything is written, one past the last buffer element used below
  // (19), and 20 must survive the refused 21. Buffer elements take codes up to 63.
  EXPECT_FALSE(f.write("hp10_position", 21));
  EXPECT_EQ(f.read("hp10_position"), 20u);
  EXPECT_TRUE(f.write("hp10_position", 0));
  EXPECT_FALSE(f.write("hp10_buffer", 64, 3));
  EXPECT_TRUE(f.write("hp10_buffer", 63, 19));
}

TEST(WoodstockChip, KeyEvents) {
  chip_fixture_t f;
  ASSERT_TRUE(f.open());
  chip_t* act = f.fx.st->chip;
  // The event's last number is 1 for a key going down and 0 for its release.
  sim_event(f.fx.sim, act, EVENT_KEY, 0x43, 1, nullptr);
  EXPECT_EQ(f.fx.st->key_buf, 0x43);
  EXPECT_EQ(f.fx.st->key_flag, 1);
  sim_event(f.fx.sim, act, EVENT_KEY, 0x43, 0, nullptr);
  EXPECT_EQ(f.fx.st->key_buf, 0x43);  // the latch keeps the code
  EXPECT_EQ(f.fx.st->key_flag, 0);
  // A key down shows in s15 at the end of the next word.
  sim_event(f.fx.sim, act, EVENT_KEY, 0x12, 1, nullptr);
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(f.fx.st->s[15], 1);
}

TEST(WoodstockChip, ExternalFlags) {
  chip_fixture_t f;
  ASSERT_TRUE(f.open());
  woodstock_state_t* st = f.fx.st;
  chip_t* act = st->chip;
  for (int n : {1, 2, 4, 5}) {
    sim_event(f.fx.sim, act, EVENT_SET_FLAG, n, 1, nullptr);
    EXPECT_EQ(st->ext_flag[n], 1) << n;
  }
  // Flags from 7 on feed the first key group, flag n setting bit n - 7, so 7 and 11 give 0x01 +
  // 0x10 = 0x11. The second group starts at flag 12, so 13 gives 0x02.
  sim_event(f.fx.sim, act, EVENT_SET_FLAG, 7, 1, nullptr);
  sim_event(f.fx.sim, act, EVENT_SET_FLAG, 11, 1, nullptr);
  sim_event(f.fx.sim, act, EVENT_SET_FLAG, 13, 1, nullptr);
  EXPECT_EQ(st->key_group1, 0x11);
  EXPECT_EQ(st->key_group2, 0x02);
  sim_event(f.fx.sim, act, EVENT_SET_FLAG, 7, 0, nullptr);
  EXPECT_EQ(st->key_group1, 0x10);
  testing::internal::CaptureStdout();
  // Flag 3 cannot be set as a level, only pulsed, so it is reported just like a number past the
  // last flag and stays 0.
  sim_event(f.fx.sim, act, EVENT_SET_FLAG, 3, 1, nullptr);
  sim_event(f.fx.sim, act, EVENT_SET_FLAG, 18, 1, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ACT unknown ext flag 3\nACT unknown ext flag 18\n");
  EXPECT_EQ(st->ext_flag[3], 0);
}

// Pulses set external flag 3 or 6 for one word; an unknown pulse number is
// reported and changes nothing.
TEST(WoodstockChip, Pulses) {
  chip_fixture_t f;
  ASSERT_TRUE(f.open("nop\nnop\nnop\n"));
  woodstock_state_t* st = f.fx.st;
  chip_t* act = st->chip;
  sim_event(f.fx.sim, act, EVENT_EXT_FLAG, 4, 0, nullptr);
  EXPECT_EQ(st->ext_flag[6], 1);
  // One word both senses the pulse, here into s3, and uses it up, so the flag is already 0 when
  // the word ends.
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(st->s[3], 1);
  EXPECT_EQ(st->ext_flag[6], 0);
  // A pulse on flag 3 holds s5 off for that word.
  st->s[5] = 0;
  // The word before left s5 set, since s5 comes on whenever nothing holds it off. It is cleared by
  // hand first, so that a 0 afterwards shows that this word did not set it.
  sim_event(f.fx.sim, act, EVENT_EXT_FLAG, 1, 0, nullptr);
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(st->s[5], 0);
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(st->s[5], 1);
  testing::internal::CaptureStdout();
  // Called through chip_event here for the sake of its return value, -1 for an unknown pulse.
  EXPECT_EQ(chip_event(f.fx.sim, act, EVENT_EXT_FLAG, 2, 0, nullptr), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ACT unknown ext flag 2\n");
}

// On woodstock, s5 comes on unless flag 1 is set, or flag 2 together with s0; s3 comes on with
// flag 4, or with flag 5 together with s0. Without external flags, the spice and kiss rows leave
// both at 0.
TEST(WoodstockChip, FlagSensingByPlatform) {
  struct {
    const char* platform;
    uint32_t variant;
    int flag;  // external flag set before the word (0: none)
    int s0;
    int want_s3, want_s5, want_s15;
  } cases[] = {
      {"woodstock", 0, 0, 0, 0, 1, 0},  {"woodstock", 0, 1, 0, 0, 0, 0},
      {"woodstock", 0, 2, 0, 0, 1, 0},  {"woodstock", 0, 2, 1, 0, 0, 0},
      {"woodstock", 0, 4, 0, 1, 1, 0},  {"woodstock", 0, 5, 0, 0, 1, 0},
      {"woodstock", 0, 5, 1, 1, 1, 0},  {"spice", 0, 0, 0, 0, 0, 0},
      {"kiss", WS_VARIANT_HP10, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    chip_fixture_t f;
    ASSERT_TRUE(f.open("nop\n", c.variant, c.platform));
    woodstock_state_t* st = f.fx.st;
    // With all status bits cleared, a bit found set after the word was set by that word; s0 is
    // then put back as the row's condition.
    for (uint8_t& bit : st->s) bit = 0;
    st->s[0] = (uint8_t)c.s0;
    if (c.flag) sim_event(f.fx.sim, st->chip, EVENT_SET_FLAG, c.flag, 1, nullptr);
    sim_event(f.fx.sim, st->chip, EVENT_KEY, 5, 1, nullptr);
    woodstock_run(&f.fx, 1);
    EXPECT_EQ(st->s[3], c.want_s3) << c.platform << " flag " << c.flag << " s0 " << c.s0;
    EXPECT_EQ(st->s[5], c.want_s5) << c.platform << " flag " << c.flag << " s0 " << c.s0;
    EXPECT_EQ(st->s[15], c.variant ? 0 : 1) << c.platform;
  }
}

// With the key scanner reporting keys as flags, the return lines make the
// key code; group 2 counts only while s0 is set.
TEST(WoodstockChip, KeysAsFlags) {
  chip_fixture_t f;
  ASSERT_TRUE(f.open("nop\nnop\nnop\n", 0, "woodstock", "<key_scanner as_flags=\"1\"/>"));
  woodstock_state_t* st = f.fx.st;
  // Flag 16 is bit 4 of the second group, which starts at flag 12.
  EXPECT_EQ(st->key_group2, 0x10);  // external flag 16 is set from the start
  sim_event(f.fx.sim, st->chip, EVENT_SET_FLAG, 7, 1, nullptr);  // line 0
  sim_event(f.fx.sim, st->chip, EVENT_SET_FLAG, 9, 1, nullptr);  // line 2
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(st->key_buf, 4 | 2);
  EXPECT_EQ(st->key_flag, 1);
  sim_event(f.fx.sim, st->chip, EVENT_SET_FLAG, 7, 0, nullptr);
  sim_event(f.fx.sim, st->chip, EVENT_SET_FLAG, 9, 0, nullptr);
  sim_event(f.fx.sim, st->chip, EVENT_SET_FLAG, 13, 1, nullptr);  // group 2 line 1
  // Flag 13 is set but s0 is clear, so no line counts. Unlike a key event, whose code stays
  // latched after the release, the code here falls back to 0.
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(st->key_buf, 0);
  EXPECT_EQ(st->key_flag, 0);
  // No new event is sent: the lines are looked at again in each word, so setting s0 is enough to
  // let flag 13 through.
  st->s[0] = 1;
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(st->key_buf, 3);
  EXPECT_EQ(st->key_flag, 1);
}

TEST(WoodstockChip, ResetKeepsMemoriesAndStack) {
  chip_fixture_t f;
  ASSERT_TRUE(f.open("display toggle\nbinary\njsb 010\n"));
  woodstock_state_t* st = f.fx.st;
  // The three words move the state away from its reset values: display on, binary mode, and a
  // return address on the stack.
  woodstock_run(&f.fx, 3);
  ws_set_reg(st->a, 1);
  ws_set_reg(st->t, 2);
  ws_set_reg(st->m1, 3);
  ws_set_reg(st->m2, 4);
  st->f = 5;
  st->p = 6;
  st->s[9] = 1;
  sim_event(f.fx.sim, st->chip, EVENT_KEY, 9, 1, nullptr);
  sim_reset(f.fx.sim);
  EXPECT_EQ(st->pc, 0);
  EXPECT_EQ(st->sp, 0);
  EXPECT_EQ(st->p, 0);
  EXPECT_EQ(st->decimal, 1);
  EXPECT_EQ(st->display_enable, 0);
  EXPECT_EQ(st->key_buf, -1);
  EXPECT_EQ(st->key_flag, 0);
  EXPECT_EQ(st->s[9], 0);
  // The OR is 0 only if both registers are 0.
  EXPECT_EQ(ws_get_reg(st->a) | ws_get_reg(st->t), 0u);
  EXPECT_EQ(ws_get_reg(st->m1), 3u);
  EXPECT_EQ(ws_get_reg(st->m2), 4u);
  EXPECT_EQ(st->f, 5);
  // The jsb at address 2 stored 3 as its return address. Reset puts sp back to 0 but leaves the
  // stored entry.
  EXPECT_EQ(st->stack[0], 3);
  EXPECT_EQ(f.fx.sim->cycle_count, 0u);
}

// Power off stops the processor and blanks the display; power on resets the
// ACT and the chips beside it.
TEST(WoodstockChip, PowerFlag) {
  chip_fixture_t f;
  ASSERT_TRUE(f.open("display toggle\nnop\nnop\n"));
  woodstock_state_t* st = f.fx.st;
  ws_set_reg(st->a, 0x12345678901234);
  woodstock_run(&f.fx, 2);
  // The program has already handed over displays of its own, so the checks below count from here.
  // Power off must add exactly one more, with all 15 words blank.
  int shown = f.fx.display_count;
  sim_event(f.fx.sim, st->chip, EVENT_SET_FLAG, WS_EXT_POWER_OFF, 1, nullptr);
  EXPECT_EQ(f.fx.display_count, shown + 1);
  ASSERT_EQ(f.fx.display.size(), 15u);
  for (uint64_t w : f.fx.display) EXPECT_EQ(w, 0u);
  uint64_t cycles = f.fx.sim->cycle_count;
  // While the power is off a cycle returns false and leaves the cycle count alone.
  EXPECT_FALSE(f.fx.sim->ops->execute_cycle(f.fx.sim));
  EXPECT_EQ(f.fx.sim->cycle_count, cycles);
  sim_event(f.fx.sim, st->chip, EVENT_SET_FLAG, WS_EXT_POWER_OFF, 1, nullptr);
  EXPECT_EQ(f.fx.display_count, shown + 1);  // no change, nothing happens
  sim_event(f.fx.sim, st->chip, EVENT_SET_FLAG, WS_EXT_POWER_OFF, 0, nullptr);
  EXPECT_EQ(st->pc, 0);
  EXPECT_EQ(ws_get_reg(st->a), 0u);
  EXPECT_TRUE(f.fx.sim->ops->execute_cycle(f.fx.sim));
}

TEST(WoodstockChip, RomOperations) {
  chip_fixture_t f;
  ASSERT_TRUE(f.open(".org 0100\nreturn\n.bank 1\n.org 02000\nnop\n"));
  const processor_ops_t* ops = f.fx.sim->ops;
  sim_t* sim = f.fx.sim;
  rom_word_t w = 0;
  EXPECT_TRUE(ops->read_rom(sim, 0, 0100, &w));
  EXPECT_EQ(w, 01020);
  // Addresses run from 0 to 4095, four pages of 1024 words, so 4096 is the first one refused.
  EXPECT_FALSE(ops->read_rom(sim, 0, 4096, &w));
  EXPECT_FALSE(ops->read_rom(sim, 1, 0100, &w));  // bank 1 has no ROM in page 0
  EXPECT_FALSE(ops->read_rom(sim, 4, 0100, &w));
  EXPECT_FALSE(ops->write_rom(sim, 0, 4096, &w));
  EXPECT_FALSE(ops->write_rom(sim, 4, 0, &w));
  // The outputs start with values that the call must replace; starting from null and false, a call
  // that wrote nothing would pass too.
  plugged_module_t* module = (plugged_module_t*)1;
  bool ram = true, we = true;
  EXPECT_TRUE(ops->get_page_info(sim, 1, 1, &module, &ram, &we));
  EXPECT_EQ(module, nullptr);
  EXPECT_FALSE(ram);
  EXPECT_FALSE(we);
  // Bank 1 was loaded at 02000 only, which is page 1, so its page 0 does not exist. Page 4 lies
  // past the end in any bank.
  EXPECT_FALSE(ops->get_page_info(sim, 1, 0, &module, &ram, &we));
  EXPECT_FALSE(ops->get_page_info(sim, 0, 4, &module, &ram, &we));
  EXPECT_EQ(ops->get_max_rom_bank(sim), 2);
  EXPECT_EQ(ops->get_rom_page_size(sim), 1024);
  EXPECT_EQ(ops->get_max_rom_addr(sim), 4096);
  // A pending delayed select shows in the transfer target; setting the
  // program counter drops it.
  f.fx.st->del_rom_flag = 1;
  f.fx.st->del_rom = 3;
  f.fx.st->a[2] = 1;
  f.fx.st->a[1] = 2;
  uint32_t target;
  // The target is the selected ROM's base plus a byte made of A's digits 2 and 1: 3 * 0400 =
  // 01400, and 0x12 = 022, which makes 01422.
  ASSERT_TRUE(ops->get_transfer_target(sim, 00220, &target));
  EXPECT_EQ(target, 01422u);
  // A return under a pending select lands in the selected ROM too.
  f.fx.st->stack[1] = 02345;
  // With sp at 0 the return steps back around the two-entry stack to entry 1. Only the low eight
  // bits of 02345 count, 0345, and ROM 3 makes that 01745. The select is still pending, so asking
  // for a target does not use it up.
  f.fx.st->sp = 0;
  ASSERT_TRUE(ops->get_transfer_target(sim, 01020, &target));
  EXPECT_EQ(target, 01745u);
  // A nop transfers nowhere, so there is no target to give.
  EXPECT_FALSE(ops->get_transfer_target(sim, 00000, &target));
  ops->set_pc(sim, 0100);
  EXPECT_EQ(f.fx.st->del_rom_flag, 0);
  EXPECT_TRUE(ops->at_instruction_boundary(sim));
}

TEST(WoodstockChip, ChipTypesAndArchitectureChecks) {
  EXPECT_EQ(chip_type_lookup(9)->create, woodstock_act_create);
  // The ACT has no add function, because it comes with the processor and is not plugged in
  // afterwards.
  EXPECT_EQ(chip_type_lookup(9)->add, nullptr);
  EXPECT_EQ(chip_type_lookup(15)->create, pick_create);
  EXPECT_EQ(chip_type_lookup(16)->create, crc_create);
  EXPECT_NE(chip_type_lookup(15)->add, nullptr);
  EXPECT_NE(chip_type_lookup(16)->add, nullptr);
  chip_fixture_t f;
  ASSERT_TRUE(f.open());
  // The definition's "act" chip is the processor chip.
  EXPECT_EQ(sim_add_chip_plain(f.fx.sim, nullptr, 9, 0, 0), f.fx.st->chip);

  // A simulator of another architecture: each create function must return null and print its own
  // line, in the order of the calls. It lies outside the fixture, so the test ends it itself.
  sim_t* nut = fake_sim_new();
  testing::internal::CaptureStderr();
  EXPECT_EQ(pick_create(nut, nullptr, 15, 0, 0), nullptr);
  EXPECT_EQ(crc_create(nut, nullptr, 16, 0, 0), nullptr);
  EXPECT_EQ(woodstock_act_create(nut, nullptr, 9, 0, 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "PICK only supports Woodstock architecture\nCRC only supports Woodstock architecture\n"
            "ACT only supports Woodstock architecture\n");
  sim_quit(nut);
}

// A platform the display cannot drive ends the program (definitions cannot
// name one; a simulator made by hand can).
TEST(WoodstockChipDeathTest, UnknownDisplayPlatform) {
  // The block runs in a child process, so the exit does not end the test program. The platform
  // must be changed before new_processor, the call expected to fail; the message is matched
  // against the child's stderr.
  EXPECT_EXIT(
      {
        exit_on_fatal();
        sim_t* sim = sim_alloc(ARCH_WOODSTOCK, woodstock_processor_ops());
        sim->platform = PLATFORM_COCONUT;
        sim->ops->new_processor(sim);
      },
      testing::ExitedWithCode(2), "fatal error: Woodstock arch doesn't know how to handle display for platform coconut");
}

TEST(WoodstockChip, PrintStateText) {
  chip_fixture_t f;
  ASSERT_TRUE(f.open("nop\nload constant 5\n"));
  std::string text;
  // The lambda captures nothing, so it can serve as a plain callback; the string reaches it
  // through the data pointer.
  sim_set_text_callback(f.fx.sim, [](void* data, const char* t) { *(std::string*)data += t; }, &text);
  woodstock_run(&f.fx, 1);
  f.fx.st->s[2] = f.fx.st->s[11] = 1;
  f.fx.st->p = 3;
  ws_set_reg(f.fx.st->a, 0x12345678901234);
  // The last line names the word that ran last, not the next one: after one cycle it still shows
  // address 00000. Registers are printed with digit 13 first.
  f.fx.sim->ops->print_state(f.fx.sim);
  EXPECT_EQ(text,
            "radix=10  p=3  f=0  stat: 2 5 11\n"  // s5 from flag sensing
            "a:  12345678901234\n"
            "b:  00000000000000\n"
            "c:  00000000000000\n"
            "m1: 00000000000000\n"
            "m2: 00000000000000\n"
            "cycle 1\n"
            "pc=00000: nop\n");
  // Debug flag bit 0 prints it before every word.
  text.clear();
  sim_set_debug_flag(f.fx.sim, 0, true);
  // This runs the word at address 1. The text is searched, not compared whole, since only the line
  // naming that word matters here.
  woodstock_run(&f.fx, 1);
  EXPECT_NE(text.find("pc=00001: load constant 5\n"), std::string::npos) << text;
}

}  // namespace
