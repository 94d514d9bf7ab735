// Type-00 words and program flow: subroutines, ROM selects, p, status bits,
// key jumps, the ROM checksum and the bank rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/testsupport/fake_processor.h"
#include "core/woodstock/testsupport/woodstock_asm.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"
#include "core/woodstock/woodstock.h"

namespace {

struct flow_fixture_t {
  woodstock_fixture_t fx;
  bool open(const char* program, uint32_t variant = 0, const char* platform = "woodstock") {
    woodstock_options_t o;
    o.variant = variant;
    o.platform = platform;
    return woodstock_open(&fx, program, o);
  }
  ~flow_fixture_t() { woodstock_close(&fx); }
};

// Two calls nest; a third overwrites the oldest return address, so the last
// return goes back to the caller of the third call.
TEST(WoodstockFlow, TwoSlotReturnStack) {
  const char* program =
      "      jsb a1\n"  // 0
      "      nop\n"     // 1
      "a1:   jsb a2\n"  // 2
      "      return\n"  // 3
      "a2:   jsb a3\n"  // 4
      "      return\n"  // 5
      "a3:   return\n";  // 6
  flow_fixture_t f;
  ASSERT_TRUE(f.open(program));
  const int trail[] = {2, 4, 6, 5, 3, 5};
  for (int pc : trail) {
    woodstock_run(&f.fx, 1);
    EXPECT_EQ(f.fx.st->pc, pc);
  }
  uint32_t target;
  ASSERT_TRUE(f.fx.sim->ops->get_transfer_target(f.fx.sim, 01020, &target));
  EXPECT_EQ(target, 3u);  // the slot the next return takes
}

TEST(WoodstockFlow, RomSelects) {
  struct {
    const char* program;
    int instructions;
    int pc;
  } cases[] = {
      {".org 0100\nselect rom 3\n", 1, 01501},
      {".org 0100\ndelayed rom 2\ngo to 050\n", 2, 01050},
      {".org 0100\ndelayed rom 2\nnop\n", 2, 01102},
      {".org 0100\ndelayed rom 2\njsb 060\n", 2, 01060},
  };
  for (const auto& c : cases) {
    flow_fixture_t f;
    ASSERT_TRUE(f.open(c.program));
    f.fx.sim->ops->set_pc(f.fx.sim, 0100);
    woodstock_run(&f.fx, c.instructions);
    EXPECT_EQ(f.fx.st->pc, c.pc) << c.program;
  }
}

TEST(WoodstockFlow, PointerWords) {
  struct {
    const char* text;
    int p_before, p_after;
    int change;
  } cases[] = {
      {"p - 1 -> p", 0, 13, -1}, {"p - 1 -> p", 5, 4, -1}, {"p + 1 -> p", 13, 0, 1},
      {"p + 1 -> p", 14, 15, 1}, {"p <- 7", 0, 7, 0},       {"p <- 0", 9, 0, 0},
      {"p <- 14", 0, 14, 0},     {"load constant 6", 0, 13, 0}, {"load constant 6", 14, 13, 0},
  };
  for (const auto& c : cases) {
    flow_fixture_t f;
    ASSERT_TRUE(f.open(c.text));
    f.fx.st->p = (uint8_t)c.p_before;
    testing::internal::CaptureStdout();
    woodstock_run(&f.fx, 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(f.fx.st->p, c.p_after) << c.text << " from " << c.p_before;
    EXPECT_EQ(f.fx.st->p_change[0], c.change) << c.text;
    std::string want_out;
    if (strcmp(c.text, "p <- 14") == 0) want_out = "invalid set p, operand encoding is 00\n";
    if (strncmp(c.text, "load", 4) == 0) {
      if (c.p_before < 14)
        EXPECT_EQ(f.fx.st->c[c.p_before], 6);
      else
        want_out = "load constant w/ p >= WSIZE at 00000\n";
    }
    EXPECT_EQ(out, want_out) << c.text;
  }
}

TEST(WoodstockFlow, PointerTests) {
  struct {
    const char* text;
    int p;
    int carry;
  } cases[] = {
      {"if p = 4", 4, 0}, {"if p = 4", 5, 1}, {"if p # 4", 5, 0}, {"if p # 4", 4, 1},
      {"if p = 13", 13, 0}, {"if p = 0", 0, 0}, {"if p = 0", 1, 1},
  };
  for (const auto& c : cases) {
    flow_fixture_t f;
    ASSERT_TRUE(f.open(c.text));
    f.fx.st->p = (uint8_t)c.p;
    f.fx.sim->ops->execute_cycle(f.fx.sim);
    EXPECT_EQ(f.fx.st->carry, c.carry) << c.text << " p=" << c.p;
    EXPECT_EQ(f.fx.st->inst_state, 1) << c.text;
  }
}

// "if p = 0" right after two increments: at the firmware's three places the
// test also takes p = 1, and at 05217 turns it into 0; elsewhere it says so
// and tests as usual.
TEST(WoodstockFlow, PointerTestAfterDoubleIncrement) {
  struct {
    int address;
    int p_start;
    int carry, p_after;
    bool message;
  } cases[] = {
      {06100, 13, 0, 1, false}, {06130, 13, 0, 1, false}, {05215, 13, 0, 0, false},
      {06100, 12, 0, 0, false}, {06100, 1, 1, 3, false},  {00100, 13, 1, 1, true},
  };
  for (const auto& c : cases) {
    char program[128];
    snprintf(program, sizeof program, ".org 0%o\np + 1 -> p\np + 1 -> p\nif p = 0\n", c.address);
    flow_fixture_t f;
    ASSERT_TRUE(f.open(program));
    f.fx.sim->ops->set_pc(f.fx.sim, (uint32_t)c.address);
    f.fx.st->p = (uint8_t)c.p_start;
    testing::internal::CaptureStdout();
    woodstock_run(&f.fx, 2);
    f.fx.sim->ops->execute_cycle(f.fx.sim);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(f.fx.st->carry, c.carry) << std::oct << c.address << " p " << c.p_start;
    EXPECT_EQ(f.fx.st->p, c.p_after) << std::oct << c.address;
    if (c.message) {
      char want[100];
      snprintf(want, sizeof want, "addr %04o: unpexected test P equal 0 after double increment, P=1\n", c.address + 2);
      EXPECT_EQ(out, want);
    } else {
      EXPECT_EQ(out, "");
    }
  }
}

TEST(WoodstockFlow, StatusBits) {
  flow_fixture_t f;
  ASSERT_TRUE(f.open("1 -> s 0\n1 -> s 0\n0 -> s 0\nif s 7 = 1\nthen go to 040\nif 0 = s 7\nthen go to 050\n",
                     0, "spice"));
  recording_log.clear();
  recording_chip_add(f.fx.sim, "r");
  woodstock_run(&f.fx, 3);
  // Event 256 only when s0 changes, with the new value; the chip also sees
  // event 6 before every word.
  std::vector<std::string> changes;
  for (const std::string& e : recording_log)
    if (e.compare(0, 6, "r:256:") == 0) changes.push_back(e);
  EXPECT_EQ(std::count(recording_log.begin(), recording_log.end(), "r:6:0:0"), 3);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0], "r:256:1:0");
  EXPECT_EQ(changes[1], "r:256:0:0");
  f.fx.st->s[7] = 1;
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(f.fx.st->pc, 040);
  f.fx.sim->ops->set_pc(f.fx.sim, 5);
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(f.fx.st->pc, 7);
}

TEST(WoodstockFlow, ClearStatusKeepsS1S2S15) {
  for (uint32_t variant : {0u, (uint32_t)WS_VARIANT_HP10}) {
    flow_fixture_t f;
    ASSERT_TRUE(f.open("clear status\n", variant, variant ? "kiss" : "spice"));
    for (uint8_t& bit : f.fx.st->s) bit = 1;
    f.fx.sim->ops->execute_cycle(f.fx.sim);
    for (int i = 0; i < 16; i++) {
      bool kept = i == 1 || i == 2 || i == 15 || (i == 5 && !variant);
      EXPECT_EQ(f.fx.st->s[i], kept ? 1 : 0) << "s" << i << " variant " << variant;
    }
  }
}

TEST(WoodstockFlow, KeyAndRegisterJumps) {
  flow_fixture_t f;
  ASSERT_TRUE(f.open(".org 01000\nkeys -> rom address\nkeys -> a\na -> rom address\n"));
  sim_event(f.fx.sim, f.fx.st->chip, EVENT_KEY, 0x25, 1, nullptr);
  f.fx.sim->ops->set_pc(f.fx.sim, 01000);
  uint32_t target;
  ASSERT_TRUE(f.fx.sim->ops->get_transfer_target(f.fx.sim, 00020, &target));
  EXPECT_EQ(target, 01045u);
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(f.fx.st->pc, 01045);

  f.fx.sim->ops->set_pc(f.fx.sim, 01001);
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(f.fx.st->a[2], 2);
  EXPECT_EQ(f.fx.st->a[1], 5);
  f.fx.st->a[2] = 0xF;
  f.fx.st->a[1] = 0xE;
  ASSERT_TRUE(f.fx.sim->ops->get_transfer_target(f.fx.sim, 00220, &target));
  EXPECT_EQ(target, 01376u);
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(f.fx.st->pc, 01376);

  // Without a key since reset both read 0 and say so.
  sim_reset(f.fx.sim);
  f.fx.sim->ops->set_pc(f.fx.sim, 01000);
  testing::internal::CaptureStdout();
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(f.fx.st->pc, 01000);
  f.fx.sim->ops->set_pc(f.fx.sim, 01001);
  f.fx.st->a[1] = 7;
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "keys->rom address with no key pressed, pc = 01000\nkeys->a with no key pressed, pc = 01001\n");
  EXPECT_EQ(f.fx.st->a[1], 0);
}

// Key codes index the ROM page: a code the latch cannot hold never gets in,
// and the largest one stays inside the ROM.
TEST(WoodstockFlow, KeyCodesStayInsideTheRom) {
  flow_fixture_t f;
  ASSERT_TRUE(f.open(".org 07400\nkeys -> rom address\n"));
  testing::internal::CaptureStdout();
  EXPECT_EQ(chip_event(f.fx.sim, f.fx.st->chip, EVENT_KEY, 256, 1, nullptr), -1);
  EXPECT_EQ(chip_event(f.fx.sim, f.fx.st->chip, EVENT_KEY, -2, 1, nullptr), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ACT key code 256 out of range\nACT key code -2 out of range\n");
  EXPECT_EQ(f.fx.st->key_buf, -1);
  EXPECT_EQ(f.fx.st->key_flag, 0);
  sim_event(f.fx.sim, f.fx.st->chip, EVENT_KEY, 255, 1, nullptr);
  f.fx.sim->ops->set_pc(f.fx.sim, 07400);
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(f.fx.st->pc, 07777);
  // Setting the program counter keeps it to twelve bits.
  f.fx.sim->ops->set_pc(f.fx.sim, 010001);
  EXPECT_EQ(f.fx.st->pc, 1);
}

TEST(WoodstockFlow, RegisterMoves) {
  struct {
    const char* text;
    void (*check)(const woodstock_state_t* st);
  } cases[] = {
      {"clear regs", [](const woodstock_state_t* st) {
         EXPECT_EQ(ws_get_reg(st->a) | ws_get_reg(st->b) | ws_get_reg(st->c) | ws_get_reg(st->y) |
                       ws_get_reg(st->z) | ws_get_reg(st->t),
                   0u);
         EXPECT_EQ(ws_get_reg(st->m1), 0x7u);
       }},
      {"m1 exchange c", [](const woodstock_state_t* st) {
         EXPECT_EQ(ws_get_reg(st->m1), 0x3u);
         EXPECT_EQ(ws_get_reg(st->c), 0x7u);
       }},
      {"m1 -> c", [](const woodstock_state_t* st) { EXPECT_EQ(ws_get_reg(st->c), 0x7u); }},
      {"m2 exchange c", [](const woodstock_state_t* st) {
         EXPECT_EQ(ws_get_reg(st->m2), 0x3u);
         EXPECT_EQ(ws_get_reg(st->c), 0x8u);
       }},
      {"m2 -> c", [](const woodstock_state_t* st) { EXPECT_EQ(ws_get_reg(st->c), 0x8u); }},
      {"stack -> a", [](const woodstock_state_t* st) {
         EXPECT_EQ(ws_get_reg(st->a), 0x4u);
         EXPECT_EQ(ws_get_reg(st->y), 0x5u);
         EXPECT_EQ(ws_get_reg(st->z), 0x6u);
         EXPECT_EQ(ws_get_reg(st->t), 0x6u);
       }},
      {"down rotate", [](const woodstock_state_t* st) {
         EXPECT_EQ(ws_get_reg(st->c), 0x4u);
         EXPECT_EQ(ws_get_reg(st->y), 0x5u);
         EXPECT_EQ(ws_get_reg(st->z), 0x6u);
         EXPECT_EQ(ws_get_reg(st->t), 0x3u);
       }},
      {"y -> a", [](const woodstock_state_t* st) { EXPECT_EQ(ws_get_reg(st->a), 0x4u); }},
      {"c -> stack", [](const woodstock_state_t* st) {
         EXPECT_EQ(ws_get_reg(st->y), 0x3u);
         EXPECT_EQ(ws_get_reg(st->z), 0x4u);
         EXPECT_EQ(ws_get_reg(st->t), 0x5u);
       }},
      {"f -> a[x]", [](const woodstock_state_t* st) { EXPECT_EQ(ws_get_reg(st->a), 0x12345678901239u); }},
      {"f exchange a[x]", [](const woodstock_state_t* st) {
         EXPECT_EQ(ws_get_reg(st->a), 0x12345678901239u);
         EXPECT_EQ(st->f, 4);
       }},
      {"rotate left a", [](const woodstock_state_t* st) { EXPECT_EQ(ws_get_reg(st->a), 0x23456789012341u); }},
      {"binary", [](const woodstock_state_t* st) { EXPECT_EQ(st->decimal, 0); }},
      {"display toggle", [](const woodstock_state_t* st) { EXPECT_EQ(st->display_enable, 1); }},
      {"display off", [](const woodstock_state_t* st) { EXPECT_EQ(st->display_enable, 0); }},
  };
  for (const auto& c : cases) {
    flow_fixture_t f;
    ASSERT_TRUE(f.open(c.text));
    woodstock_state_t* st = f.fx.st;
    ws_set_reg(st->a, 0x12345678901234);
    ws_set_reg(st->c, 0x3);
    ws_set_reg(st->y, 0x4);
    ws_set_reg(st->z, 0x5);
    ws_set_reg(st->t, 0x6);
    ws_set_reg(st->m1, 0x7);
    ws_set_reg(st->m2, 0x8);
    st->f = 9;
    woodstock_run(&f.fx, 1);
    c.check(st);
  }
}

TEST(WoodstockFlow, IllegalOpcodeSaysWhere) {
  flow_fixture_t f;
  ASSERT_TRUE(f.open(".org 0123\npick key?\n"));  // no PICK on this machine
  f.fx.sim->ops->set_pc(f.fx.sim, 0123);
  testing::internal::CaptureStdout();
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "illegal opcode 1320 at 00123\n");
  EXPECT_EQ(f.fx.st->pc, 0124);
}

// The checksum of the ten-bit words, as the ROM test computes it.
int reference_checksum(const uint16_t* words, int count) {
  int crc = 1023;
  for (int i = 0; i < count; i++)
    for (int bit = 0; bit < 10; bit++) {
      int x = ((words[i] >> bit) ^ crc) & 1;
      crc >>= 1;
      if (x) crc ^= 0x331;
    }
  return crc;
}

// The checksum runs over the whole 1K block of the instruction and returns to
// the caller; s5 is set unless the block sums to 0x78.
TEST(WoodstockFlow, RomChecksum) {
  uint16_t block[1024] = {};
  block[0] = (uint16_t)woodstock_encode("jsb 010");
  block[010] = (uint16_t)woodstock_encode("rom checksum");
  int good = -1;
  for (int w = 0; w < 1024 && good < 0; w++) {
    block[01777] = (uint16_t)w;
    if (reference_checksum(block, 1024) == 0x78) good = w;
  }
  ASSERT_GE(good, 0);
  for (int last : {good, good ^ 1}) {
    char program[160];
    snprintf(program, sizeof program, ".org 02000\njsb 010\n.org 02010\nrom checksum\n.org 03777\n.word 0%o\n", last);
    flow_fixture_t f;
    ASSERT_TRUE(f.open(program, 0, "spice"));  // no flag sensing of s5 on the spice platform
    f.fx.sim->ops->set_pc(f.fx.sim, 02000);
    woodstock_run(&f.fx, 1);
    f.fx.sim->ops->execute_cycle(f.fx.sim);
    EXPECT_EQ(f.fx.st->inst_state, 2);
    EXPECT_EQ(f.fx.st->pc, 02000);
    woodstock_run(&f.fx, 1);  // the whole block is one instruction
    EXPECT_EQ(f.fx.st->inst_state, 0);
    EXPECT_EQ(f.fx.st->pc, 02001);
    EXPECT_EQ(f.fx.st->s[5], last == good ? 0 : 1) << last;
    EXPECT_EQ(f.fx.sim->cycle_count, 2u + 1024u);
  }
}

TEST(WoodstockFlow, BankRules) {
  // The ROM in bank 1 of page 1 (words 02000-03777) holds other words.
  const char* program =
      ".org 02000\n"
      "bank toggle\n"   // 02000
      "nop\n"           // 02001: bank 1 from here
      ".bank 1\n"
      ".org 02002\n"
      "select rom 010\n"  // 02002 in bank 1: to 04003
      ".bank 0\n"
      ".org 02002\n"
      "nop\n";
  for (uint32_t variant : {0u, (uint32_t)WS_VARIANT_BANK_2K}) {
    flow_fixture_t f;
    ASSERT_TRUE(f.open(program, variant));
    f.fx.sim->ops->set_pc(f.fx.sim, 02000);
    woodstock_run(&f.fx, 1);
    EXPECT_EQ(f.fx.st->bank, 1);
    EXPECT_EQ(woodstock_effective_bank(f.fx.sim, 02001), 1);
    EXPECT_EQ(woodstock_effective_bank(f.fx.sim, 0), 0);  // bank 1 has no ROM in page 0
    woodstock_run(&f.fx, 2);
    EXPECT_EQ(f.fx.st->pc, 04003);
    woodstock_run(&f.fx, 1);
    // Outside 02000-03777 the 2K variant drops the bank.
    EXPECT_EQ(f.fx.st->bank, variant ? 0 : 1);
  }
  // Below 1K the bank is 0 except on the spice platform.
  for (const char* platform : {"woodstock", "spice"}) {
    flow_fixture_t f;
    ASSERT_TRUE(f.open("nop\n", 0, platform));
    f.fx.st->bank = 1;
    woodstock_run(&f.fx, 1);
    EXPECT_EQ(f.fx.st->bank, strcmp(platform, "spice") == 0 ? 1 : 0) << platform;
  }
}

TEST(WoodstockFlow, BankFromStatusBitAndFourBanks) {
  {
    flow_fixture_t f;
    ASSERT_TRUE(f.open(".bank 1\n.org 02000\nnop\n", WS_VARIANT_BANK_FROM_S0));
    EXPECT_EQ(woodstock_effective_bank(f.fx.sim, 02000), 0);
    f.fx.st->s[0] = 1;
    EXPECT_EQ(woodstock_effective_bank(f.fx.sim, 02000), 1);
  }
  flow_fixture_t f;
  ASSERT_TRUE(f.open(".org 02000\nbank 3 on\nbank 2 on\nbank 2 off\n.bank 3\n.org 02000\nnop\n.bank 2\n.org 04000\nnop\n",
                     WS_VARIANT_FOUR_BANKS));
  f.fx.sim->ops->set_pc(f.fx.sim, 02000);
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(f.fx.st->bank3, 1);
  EXPECT_EQ(woodstock_effective_bank(f.fx.sim, 02000), 3);
  EXPECT_EQ(woodstock_effective_bank(f.fx.sim, 04000), 0);  // bank 3 only in page 1
  f.fx.st->bank3 = 0;
  f.fx.sim->ops->set_pc(f.fx.sim, 02001);
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(f.fx.st->bank2, 1);
  EXPECT_EQ(woodstock_effective_bank(f.fx.sim, 04000), 2);
  EXPECT_EQ(woodstock_effective_bank(f.fx.sim, 02000), 0);
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(f.fx.st->bank2, 0);
  EXPECT_EQ(f.fx.sim->ops->get_max_rom_bank(f.fx.sim), 4);
}

}  // namespace

// Every encoding of the two pointer tables, as octal words: nn74 sets p from
// its table, nn44 and nn54 test p against theirs (the next word is the target).
TEST(WoodstockFlow, PointerTablesAsOctalWords) {
  struct {
    unsigned word;
    int p;
  } set_rows[] = {
      {00074, 14}, {00174, 4},  {00274, 7},  {00374, 8}, {00474, 11}, {00574, 2},  {00674, 10}, {00774, 12},
      {01074, 1},  {01174, 3},  {01274, 13}, {01374, 6}, {01474, 0},  {01574, 9},  {01674, 5},  {01774, 14},
  };
  for (const auto& r : set_rows) {
    char program[64];
    snprintf(program, sizeof program, ".word 0%o\n", r.word);
    flow_fixture_t f;
    ASSERT_TRUE(f.open(program));
    f.fx.st->p = 3;
    testing::internal::CaptureStdout();
    f.fx.sim->ops->execute_cycle(f.fx.sim);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(f.fx.st->p, r.p) << std::oct << r.word;
    char want[64] = "";
    if (r.p > 13) snprintf(want, sizeof want, "invalid set p, operand encoding is %02o\n", r.word >> 6);
    EXPECT_EQ(out, want) << std::oct << r.word;
  }
  struct {
    unsigned word;  // the "if p = v" encoding; word + 010 is "if p # v"
    int v;
  } test_rows[] = {
      {00044, 4}, {00144, 8}, {00244, 12}, {00344, 2},  {00444, 9},  {00544, 1},  {00644, 6}, {00744, 3},
      {01044, 1}, {01144, 13}, {01244, 5}, {01344, 0},  {01444, 11}, {01544, 10}, {01644, 7}, {01744, 4},
  };
  for (const auto& r : test_rows) {
    for (unsigned word : {r.word, r.word + 010}) {
      for (int p : {r.v, (r.v + 1) % 14}) {
        char program[64];
        snprintf(program, sizeof program, ".word 0%o\n", word);
        flow_fixture_t f;
        ASSERT_TRUE(f.open(program));
        f.fx.st->p = (uint8_t)p;
        f.fx.sim->ops->execute_cycle(f.fx.sim);
        int equal_test = word == r.word;
        EXPECT_EQ(f.fx.st->carry, (p != r.v) == equal_test ? 1 : 0) << std::oct << word << " p=" << std::dec << p;
        EXPECT_EQ(f.fx.st->inst_state, 1) << std::oct << word;
      }
    }
  }
}

// A test's target word jumps within the 1K block of the target word, not
// within its 256-word ROM; a jump to subroutine at a ROM's last word lands in
// the next ROM, where the advanced program counter is.
TEST(WoodstockFlow, TargetsAcrossTheRomsOfABlock) {
  struct {
    int test_address;
    unsigned target_word;
    int want_pc;
  } rows[] = {
      {02400, 00321, 02321},  // the test in the second ROM of the block, the target in the first
      {02000, 00500, 02500},  // the target in the second ROM
      {02000, 01777, 03777},  // the last word of the block
      {02775, 00002, 02002},
  };
  for (const auto& r : rows) {
    char program[128];
    snprintf(program, sizeof program, ".org 0%o\n.word 00044\n.word 0%o\n", r.test_address, r.target_word);
    flow_fixture_t f;
    ASSERT_TRUE(f.open(program));
    f.fx.sim->ops->set_pc(f.fx.sim, (uint32_t)r.test_address);
    f.fx.st->p = 4;  // "if p = 4" holds: the branch is taken
    woodstock_run(&f.fx, 1);
    EXPECT_EQ(f.fx.st->pc, r.want_pc) << std::oct << r.test_address << " " << r.target_word;
  }
  flow_fixture_t f;
  ASSERT_TRUE(f.open(".org 0377\n.word 00101\n"));  // jsb 020 at the last word of ROM 0
  f.fx.sim->ops->set_pc(f.fx.sim, 0377);
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(f.fx.st->pc, 0420);
  EXPECT_EQ(f.fx.st->stack[0], 0400);
}

// A delayed ROM select before a two-word test takes effect after the test's
// first word: the target word is read in the selected ROM.
TEST(WoodstockFlow, DelayedRomBeforeATwoWordTest) {
  const char* program =
      ".org 0100\n"
      ".word 00264\n"  // delayed rom 2
      ".word 00044\n"  // if p = 4
      ".word 00123\n"  // not read: the select has moved on
      ".org 01102\n"
      ".word 00345\n";  // the target word: address 0102 of ROM 2
  for (int p : {4, 5}) {
    flow_fixture_t f;
    ASSERT_TRUE(f.open(program));
    f.fx.sim->ops->set_pc(f.fx.sim, 0100);
    f.fx.st->p = (uint8_t)p;
    woodstock_run(&f.fx, 2);
    EXPECT_EQ(f.fx.st->pc, p == 4 ? 0345 : 01103) << "p=" << p;
  }
}

// The word 1060 toggles the bank also while the checksum reads it.
TEST(WoodstockFlow, BankToggleInsideAChecksumBlock) {
  for (int toggles : {1, 2}) {
    char program[200];
    snprintf(program, sizeof program, ".org 02000\njsb 010\n.org 02010\nrom checksum\n.org 02500\n.word 01060\n%s",
             toggles == 2 ? ".org 03000\n.word 01060\n" : "");
    flow_fixture_t f;
    ASSERT_TRUE(f.open(program, 0, "spice"));
    f.fx.sim->ops->set_pc(f.fx.sim, 02000);
    woodstock_run(&f.fx, 2);  // the call, then the whole block
    EXPECT_EQ(f.fx.st->inst_state, 0);
    EXPECT_EQ(f.fx.st->pc, 02001);
    EXPECT_EQ(f.fx.st->bank, toggles == 1 ? 1 : 0) << toggles;
  }
}
