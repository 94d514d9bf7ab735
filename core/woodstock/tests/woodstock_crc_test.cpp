// The CRC card reader: a card passing the head word by word through data
// registers 155 and 153, its flags and levels, and a card kept in a state.
#include <gtest/gtest.h>

#include <string>

#include "core/woodstock/testsupport/woodstock_asm.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"
#include "core/woodstock/woodstock_crc.h"

namespace {

struct crc_fixture_t {
  woodstock_fixture_t fx;
  crc_state_t* cs = nullptr;
  // Reads at 0200, writes at 0210; every flag instruction is at hand.
  bool open() {
    const char* program =
        ".org 0100\n"
        "crc sf 9\n"        // 0100 motor on
        "crc sf 11\n"       // 0101 write mode
        "crc fs?c 3\n"      // 0102
        "crc sf 3\n"        // 0103
        "crc fs?c 10\n"     // 0104
        ".org 0200\n"
        "c -> data address\n"  // 0200
        "data -> c\n"          // 0201
        ".org 0210\n"
        "c -> data address\n"  // 0210
        "c -> data\n";         // 0211
    woodstock_options_t o;
    o.model = "67";
    o.crc = true;
    o.ram = 256;  // registers 153 and 155 stay the reader's
    if (!woodstock_open(&fx, program, o) || !fx.crc) return false;
    cs = (crc_state_t*)fx.crc->data;
    return true;
  }
  ~crc_fixture_t() { woodstock_close(&fx); }
  void at(int address, int n = 1) {
    fx.sim->ops->set_pc(fx.sim, (uint32_t)address);
    woodstock_run(&fx, n);
  }
  card_image_t* card(uint8_t write_protect = 0) {
    card_image_t* c = card_image_new();
    c->write_protect = write_protect;
    c->blocked = 1;
    for (int i = 0; i < CARD_TRACK_WORDS; i++) c->words[i] = 0x1234560u + (uint32_t)i;
    return c;
  }
  int insert(card_image_t* c) { return chip_event(fx.sim, fx.crc, EVENT_CARD_INSERTED, 0, 0, c); }
  // Selects a data register, then reads from it (C keeps digits 13..2).
  void read_word(int reg = 155) {
    fx.st->c[0] = (uint8_t)(reg & 15);
    fx.st->c[1] = (uint8_t)(reg >> 4);
    at(0200, 2);
  }
};

// A card is read in one pass of 34 words and leaves the reader after the last.
TEST(WoodstockCrc, ReadACard) {
  crc_fixture_t f;
  ASSERT_TRUE(f.open());
  ASSERT_EQ(f.insert(f.card()), 0);
  EXPECT_EQ(f.cs->flags[CRC_FLAG_WAITING], 1);
  EXPECT_EQ(f.cs->card->blocked, 0);  // cleared on the way in
  EXPECT_EQ(f.cs->flags[CRC_FLAG_MOVING], 0);
  f.read_word();  // motor off: nothing comes
  EXPECT_EQ(ws_get_reg(f.fx.st->c), 0u);
  f.at(0100);
  EXPECT_EQ(f.cs->flags[CRC_FLAG_MOVING], 1);
  for (int i = 0; i < CARD_TRACK_WORDS; i++) {
    f.read_word();
    uint64_t w = 0x1234560u + (uint64_t)i;
    EXPECT_EQ(ws_get_reg(f.fx.st->c), (w << 28) | w) << i;
  }
  EXPECT_EQ(f.cs->card, nullptr);
  EXPECT_EQ(f.cs->position, 0);
  EXPECT_EQ(f.cs->flags[CRC_FLAG_WAITING], 0);
  ASSERT_EQ(f.fx.cards.size(), 1u);
  EXPECT_EQ(f.fx.cards[0].words[33], 0x1234560u + 33);
  f.read_word();
  EXPECT_EQ(ws_get_reg(f.fx.st->c), 0u);
}

TEST(WoodstockCrc, WriteACard) {
  for (uint8_t protect : {0, 1}) {
    crc_fixture_t f;
    ASSERT_TRUE(f.open());
    ASSERT_EQ(f.insert(f.card(protect)), 0);
    f.at(0100, 2);  // motor, write mode
    for (int i = 0; i < CARD_TRACK_WORDS; i++) {
      ws_set_reg(f.fx.st->c, 0x89ABCDE0000099);  // the word in C[13..7], register 153 in C[1..0]
      f.at(0210, 2);
    }
    ASSERT_EQ(f.fx.cards.size(), 1u) << (int)protect;
    const card_image_t& out = f.fx.cards[0];
    EXPECT_EQ(out.words[0], protect ? 0x1234560u : 0x89ABCDEu);
    EXPECT_EQ(out.words[33], protect ? 0x1234560u + 33 : 0x89ABCDEu);
    EXPECT_EQ(out.blocked, protect);
    EXPECT_EQ(out.dirty, protect ? 0 : 1);
  }
}

// A level held by a switch answers every test; a flag answers once.
TEST(WoodstockCrc, FlagTestsAndLevels) {
  crc_fixture_t f;
  ASSERT_TRUE(f.open());
  auto test3 = [&] {
    f.fx.st->s[3] = 0;
    f.at(0102);
    return f.fx.st->s[3];
  };
  EXPECT_EQ(test3(), 0);
  f.at(0103);
  EXPECT_EQ(f.cs->flags[3], 1);
  EXPECT_EQ(test3(), 1);
  EXPECT_EQ(test3(), 0);
  sim_event(f.fx.sim, f.fx.crc, EVENT_SET_FLAG, 3, 1, nullptr);
  EXPECT_EQ(test3(), 1);
  EXPECT_EQ(test3(), 1);
  sim_event(f.fx.sim, f.fx.crc, EVENT_SET_FLAG, 3, 0, nullptr);
  EXPECT_EQ(test3(), 0);
  sim_event(f.fx.sim, f.fx.crc, EVENT_SET_FLAG, 12, 1, nullptr);  // no such level: ignored
  // "crc fs?c 10" answers for a waiting card and clears the flag.
  ASSERT_EQ(f.insert(f.card()), 0);
  f.fx.st->s[3] = 0;
  f.at(0104);
  EXPECT_EQ(f.fx.st->s[3], 1);
  EXPECT_EQ(f.cs->flags[CRC_FLAG_WAITING], 0);
}

// The reader refuses a second card and a card while its motor runs; the
// program goes on and the refused card stays the caller's.
TEST(WoodstockCrc, RefusedInsertions) {
  crc_fixture_t f;
  ASSERT_TRUE(f.open());
  ASSERT_EQ(f.insert(f.card()), 0);
  card_image_t* second = f.card();
  testing::internal::CaptureStderr();
  EXPECT_EQ(f.insert(second), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning: crc: card already inserted\n");
  EXPECT_NE(f.cs->card, second);
  f.at(0100);
  for (int i = 0; i < CARD_TRACK_WORDS; i++) f.read_word();
  ASSERT_EQ(f.fx.cards.size(), 1u);
  EXPECT_EQ(f.cs->flags[CRC_FLAG_MOTOR], 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(f.insert(second), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning: crc: card inserted while motor running\n");
  EXPECT_EQ(f.cs->card, nullptr);
  free(second);
}

// A card saved with the state comes back from the chip's copy; when it
// leaves, the reader hands out a fresh copy and keeps its own.
TEST(WoodstockCrc, CardKeptInState) {
  crc_fixture_t f;
  ASSERT_TRUE(f.open());
  ASSERT_EQ(f.insert(f.card(1)), 0);
  sim_event(f.fx.sim, f.fx.crc, EVENT_SAVE_STARTING, 0, 0, nullptr);
  uint64_t v = 0;
  int word = sim_find_chip_register(f.fx.sim, f.fx.crc, "word");
  ASSERT_TRUE(sim_read_register(f.fx.sim, f.fx.crc, word, 33, &v));
  EXPECT_EQ(v, 0x1234560u + 33);
  ASSERT_TRUE(sim_read_register(f.fx.sim, f.fx.crc, sim_find_chip_register(f.fx.sim, f.fx.crc, "write_protect"), 0, &v));
  EXPECT_EQ(v, 1u);
  ASSERT_TRUE(sim_read_register(f.fx.sim, f.fx.crc, sim_find_chip_register(f.fx.sim, f.fx.crc, "inserted"), 0, &v));
  EXPECT_EQ(v, 1u);
  v = 0x10000000;
  EXPECT_FALSE(sim_write_register(f.fx.sim, f.fx.crc, word, 0, &v));  // 28 bits
  v = 35;
  EXPECT_FALSE(sim_write_register(f.fx.sim, f.fx.crc, sim_find_chip_register(f.fx.sim, f.fx.crc, "position"), 0, &v));

  sim_event(f.fx.sim, f.fx.crc, EVENT_RESTORE_COMPLETED, 0, 0, nullptr);
  EXPECT_EQ(f.cs->card, &f.cs->card_copy);
  f.at(0100);
  for (int i = 0; i < CARD_TRACK_WORDS; i++) f.read_word();
  ASSERT_EQ(f.fx.cards.size(), 1u);
  EXPECT_EQ(f.fx.cards[0].words[5], 0x1234560u + 5);
  EXPECT_EQ(f.fx.cards[0].write_protect, 1);
  EXPECT_EQ(f.cs->card_copy.words[5], 0x1234560u + 5);
  EXPECT_EQ(f.cs->card, nullptr);
}

// The reader has no load behind register 153 and no store behind 155.
TEST(WoodstockCrc, OneWayRegisters) {
  crc_fixture_t f;
  ASSERT_TRUE(f.open());
  ASSERT_EQ(f.insert(f.card()), 0);
  f.at(0100);
  ws_set_reg(f.fx.st->c, 0x5555555555555);
  testing::internal::CaptureStdout();
  f.read_word(153);
  ws_set_reg(f.fx.st->c, 0x9B);
  f.at(0210, 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "data -> c: address 0x99 out of range, loading 0, pc 00201\n"
            "c -> data: address 0x9b out of range, pc 00211\n");
  EXPECT_EQ(ws_get_reg(f.fx.st->c), 0x9Bu);
  EXPECT_EQ(f.cs->position, 0);  // the card did not move
  // Plain registers beside them still hold data.
  uint64_t v = 0x42;
  ASSERT_TRUE(f.fx.sim->ops->write_ram(f.fx.sim, 154, &v));
  f.read_word(154);
  EXPECT_EQ(ws_get_reg(f.fx.st->c), 0x42u);
}

TEST(WoodstockCrc, ResetEjectsAndRemovalDetaches) {
  crc_fixture_t f;
  ASSERT_TRUE(f.open());
  ASSERT_EQ(f.insert(f.card()), 0);
  f.at(0100);
  sim_reset(f.fx.sim);
  EXPECT_EQ(f.fx.cards.size(), 1u);
  EXPECT_EQ(f.cs->card, nullptr);
  EXPECT_EQ(f.cs->flags[CRC_FLAG_MOTOR], 0);
  // Removed with a card inside: the card goes with the chip, the
  // instructions and registers with it.
  ASSERT_EQ(f.insert(f.card()), 0);
  ASSERT_TRUE(sim_remove_chip(f.fx.sim, f.fx.crc));
  f.fx.crc = nullptr;
  testing::internal::CaptureStdout();
  f.at(0100);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "illegal opcode 0260 at 00100\n");
  f.read_word();
  EXPECT_EQ(ws_get_reg(f.fx.st->c), 0u);
}

// A card still in the reader when the simulator goes is freed with it (the
// sanitizer build reports a leak otherwise).
TEST(WoodstockCrc, CardInReaderAtShutdown) {
  crc_fixture_t f;
  ASSERT_TRUE(f.open());
  ASSERT_EQ(f.insert(f.card()), 0);
}

}  // namespace
