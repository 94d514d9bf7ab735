// The loop's hook chains and what every virtual device does with the frames
// that address, identify and clear it, and with the data frames a talker
// sends and a listener takes.
#include <gtest/gtest.h>

#include <vector>

#include "core/hpil/hpil_device.h"
#include "core/hpil/hpil_loop.h"
#include "core/hpil/testsupport/hpil_test_device.h"

namespace {

int32_t add_one(void* user, hpil_frame_t frame) {
  (*(int*)user)++;
  return frame + 1;
}

TEST(HpilChain, HoldsEightHooksInOrderAndStopsAtTheOneThatAbsorbs) {
  hpil_hook_chain_t chain{};
  int calls = 0;
  for (int i = 0; i < HPIL_HOOKS_MAX; i++) EXPECT_EQ(hpil_chain_add(&chain, add_one, &calls), i + 1);
  EXPECT_EQ(hpil_chain_add(&chain, add_one, &calls), HPIL_HOOKS_MAX);  // full: refused
  EXPECT_EQ(hpil_chain_pass(&chain, 0x100), 0x108);
  EXPECT_EQ(calls, 8);

  hpil_test_device_t absorbing, after;
  hpil_test_device_init(&absorbing);
  hpil_test_device_init(&after);
  absorbing.absorb = true;
  hpil_chain_clear(&chain);
  hpil_chain_add(&chain, hpil_test_device_hook, &absorbing);
  hpil_chain_add(&chain, hpil_test_device_hook, &after);
  EXPECT_LT(hpil_chain_pass(&chain, 0x041), 0);
  EXPECT_EQ(absorbing.seen, std::vector<hpil_frame_t>{0x041});
  EXPECT_TRUE(after.seen.empty());
}

// Four devices on a chain, as the controller's loop sees them.
class HpilLoopOfFour : public ::testing::Test {
 protected:
  void SetUp() override {
    for (hpil_test_device_t& d : devices) {
      hpil_test_device_init(&d);
      hpil_chain_add(&chain, hpil_test_device_hook, &d);
    }
  }
  hpil_test_device_t devices[4];
  hpil_hook_chain_t chain{};
};

TEST_F(HpilLoopOfFour, AutoAddressingCountsUpRoundTheLoop) {
  EXPECT_EQ(hpil_chain_pass(&chain, 0x581), 0x585);  // AAD 1 in, AAD 5 back
  for (int i = 0; i < 4; i++) EXPECT_EQ(devices[i].block.primary, 0x80 + i + 1) << i;
  EXPECT_EQ(hpil_chain_pass(&chain, 0x581), 0x581);  // all assigned: passes unchanged
  EXPECT_EQ(hpil_chain_pass(&chain, HPIL_AAD + 30), 0x59E);
  EXPECT_EQ(hpil_chain_pass(&chain, 0x49A), 0x49A);  // AAU: back to the default addresses
  EXPECT_EQ(devices[3].block.primary, 0);
  EXPECT_EQ(hpil_chain_pass(&chain, 0x59E), 0x59F);  // AAD 30, the last address: one device takes it
  EXPECT_EQ(devices[0].block.primary, 0x9E);
  EXPECT_EQ(devices[1].block.primary, 0);
}

TEST_F(HpilLoopOfFour, AutoAddressingStopsAtTheUpperBound) {
  hpil_chain_clear(&chain);
  hpil_chain_add(&chain, hpil_test_device_hook, &devices[0]);
  EXPECT_EQ(hpil_chain_pass(&chain, 0x59F), 0x59F);  // AAD 31 is no address
  EXPECT_EQ(devices[0].block.primary, 0);
}

TEST_F(HpilLoopOfFour, ListenerTalkerAndUnaddressStates) {
  const hpil_device_ops_t no_ops{};
  hpil_device_t& d = devices[0].block;
  d.primary = 0x83;
  struct row_t {
    uint8_t state, secondary;
    hpil_frame_t frame;
    uint8_t after;
  } rows[] = {
      {0x00, 0x00, 0x423, 0x80},  // LAD own: listener
      {0x41, 0x00, 0x423, 0x80},  // LAD own ends talking
      {0x00, 0x80, 0x423, 0x20},  // LAD own with a secondary address: waits for SAD
      {0x00, 0x00, 0x424, 0x00},  // LAD of another address
      {0x00, 0x00, 0x43E, 0x00},  // LAD 30, not own
      {0x80, 0x00, 0x43F, 0x00},  // UNL
      {0x20, 0x00, 0x43F, 0x00},  // UNL of a listener waiting for its secondary
      {0x41, 0x00, 0x43F, 0x41},  // UNL leaves a talker
      {0x00, 0x00, 0x443, 0x40},  // TAD own: talker
      {0x80, 0x00, 0x443, 0x40},  // TAD own ends listening
      {0x00, 0x80, 0x443, 0x10},  // TAD own with a secondary address
      {0x42, 0x00, 0x444, 0x00},  // TAD of another: talking ends
      {0x42, 0x00, 0x45F, 0x00},  // UNT ends talking
      {0x80, 0x00, 0x45F, 0x80},  // UNT leaves a listener
      {0x20, 0x85, 0x465, 0x80},  // SAD own secondary: listener
      {0x10, 0x85, 0x465, 0x40},  // SAD own secondary: talker
      {0x20, 0x85, 0x466, 0x00},  // SAD of another secondary
      {0x80, 0x85, 0x465, 0x80},  // SAD while not waiting: nothing
      {0xC3, 0x00, 0x490, 0x00},  // IFC
  };
  for (const row_t& r : rows) {
    d.state = r.state;
    d.secondary = r.secondary;
    EXPECT_EQ(hpil_device_frame(&d, &no_ops, nullptr, r.frame), r.frame);
    EXPECT_EQ(d.state, r.after) << std::hex << "state " << (int)r.state << " frame " << r.frame;
  }
}

TEST(HpilDevice, IdentificationAndStatusTalkUntilETO) {
  hpil_test_device_t t;
  hpil_test_device_init(&t, "HD1");
  t.block.state = 0x40;
  t.block.status = 0x1234;
  // SDI: the ID characters one by one as each comes back, then ETO.
  struct step_t {
    hpil_frame_t in, out;
  };
  const step_t sdi[] = {{0x562, 0x048}, {0x048, 0x044}, {0x044, 0x031}, {0x031, 0x540}};
  for (const step_t& s : sdi) EXPECT_EQ(hpil_test_device_hook(&t, s.in), s.out) << std::hex << s.in;
  EXPECT_EQ(t.block.state & 3, 0);
  // SST: two status bytes, most significant first.
  const step_t sst[] = {{0x561, 0x012}, {0x012, 0x034}, {0x034, 0x540}};
  for (const step_t& s : sst) EXPECT_EQ(hpil_test_device_hook(&t, s.in), s.out) << std::hex << s.in;
  // SAI: the accessory ID, then ETO.
  EXPECT_EQ(hpil_test_device_hook(&t, 0x563), 0x020);
  EXPECT_EQ(t.block.state, 0x41);
  EXPECT_EQ(hpil_test_device_hook(&t, 0x020), 0x540);
}

TEST(HpilDevice, SdiWithoutAnIdPassesOn) {
  hpil_test_device_t t;
  hpil_test_device_init(&t, "");
  t.block.state = 0x40;
  EXPECT_EQ(hpil_test_device_hook(&t, 0x562), 0x562);
  EXPECT_EQ(t.block.state, 0x40);
  // Not the talker: SDI, SST and SAI pass whatever the device holds.
  hpil_test_device_init(&t, "X");
  for (hpil_frame_t f : {0x562, 0x561, 0x563, 0x560}) EXPECT_EQ(hpil_test_device_hook(&t, f), f) << std::hex << f;
}

TEST(HpilDevice, ReturningDataIsJudgedWithoutItsServiceRequestBit) {
  hpil_test_device_t t;
  hpil_test_device_init(&t);
  t.data = {0x0AA, 0x0BB};
  t.block.state = 0x40;
  EXPECT_EQ(hpil_test_device_hook(&t, 0x560), 0x0AA);  // SDA: the first byte
  EXPECT_EQ(t.block.state, 0x42);
  EXPECT_EQ(hpil_test_device_hook(&t, 0x1AA), 0x1BB);  // SRQ set on the way: accepted, and kept
  EXPECT_EQ(hpil_test_device_hook(&t, 0x0BB), 0x540);  // last byte back: ETO
  EXPECT_EQ(t.block.state, 0x40);

  t.block.state = 0x40;
  EXPECT_EQ(hpil_test_device_hook(&t, 0x560), 0x0AA);
  EXPECT_EQ(hpil_test_device_hook(&t, 0x2AA), 0x541);  // END bit changed: ETE
  EXPECT_EQ(t.block.state, 0x40);
  EXPECT_EQ(t.block.last_sent, 0x541);
  EXPECT_EQ(hpil_test_device_hook(&t, 0x0AB), 0x0AB);  // idle talker: passes, noted
  EXPECT_EQ(t.block.last_sent, 0x0AB);

  t.block.state = 0x40;
  EXPECT_EQ(hpil_test_device_hook(&t, 0x560), 0x0AA);
  EXPECT_EQ(hpil_test_device_hook(&t, 0x542), 0x542);  // NRD stops the talker
  EXPECT_EQ(t.block.state, 0x41);
  EXPECT_EQ(hpil_test_device_hook(&t, 0x542), 0x542);  // ... and is no talker frame after it
}

TEST(HpilDevice, ListenerTakesBytesAndClearsAndCommandsReachTheDevice) {
  hpil_test_device_t t;
  hpil_test_device_init(&t);
  EXPECT_EQ(hpil_test_device_hook(&t, 0x041), 0x041);  // not addressed: nothing taken
  EXPECT_EQ(hpil_test_device_hook(&t, 0x404), 0x404);  // SDC of no listener
  EXPECT_EQ(t.clears, 0);
  t.block.state = 0x80;
  EXPECT_EQ(hpil_test_device_hook(&t, 0x041), 0x041);
  EXPECT_EQ(hpil_test_device_hook(&t, 0x242), 0x242);
  EXPECT_EQ(t.taken, (std::vector<hpil_frame_t>{0x041, 0x242}));
  EXPECT_EQ(hpil_test_device_hook(&t, 0x404), 0x404);
  t.block.state = 0;
  EXPECT_EQ(hpil_test_device_hook(&t, 0x414), 0x414);  // DCL clears every device
  EXPECT_EQ(t.clears, 2);
  EXPECT_EQ(hpil_test_device_hook(&t, 0x4A5), 0x4A5);
  EXPECT_EQ(hpil_test_device_hook(&t, 0x4DF), 0x4DF);
  EXPECT_EQ(t.listener_commands, std::vector<int>{5});
  EXPECT_EQ(t.talker_commands, std::vector<int>{31});
  EXPECT_EQ(hpil_test_device_hook(&t, 0x6C0), 0x6C0);  // identify frames pass
}

TEST(HpilDevice, ExtendedAddressingOnlyWhereAllowed) {
  hpil_test_device_t t;
  hpil_test_device_init(&t);
  EXPECT_EQ(hpil_test_device_hook(&t, 0x5C2), 0x5C2);  // AES: not allowed
  EXPECT_EQ(t.block.secondary, 0);
  t.block.extended = 1;
  EXPECT_EQ(hpil_test_device_hook(&t, 0x5C2), 0x5C3);
  EXPECT_EQ(t.block.secondary, 0x82);
  EXPECT_EQ(hpil_test_device_hook(&t, 0x5A4), 0x5A4);  // AEP: primary from it, frame unchanged
  EXPECT_EQ(t.block.primary, 0x84);
  EXPECT_EQ(hpil_test_device_hook(&t, 0x581), 0x581);  // AAD: this device has its address
  EXPECT_EQ(hpil_test_device_hook(&t, 0x5DF), 0x5DF);  // past AES 30
}

}  // namespace
