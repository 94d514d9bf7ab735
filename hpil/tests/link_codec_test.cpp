// The bytes of frames on the PIL-Box's serial line and on the TCP link, and
// the port names and addresses the links accept.
#include <gtest/gtest.h>

#include <cstring>

#include "hpil/link_codec.h"
#include "hpil/link_io.h"

namespace {

// Eight-bit mode puts the low 7 bits in the second byte with 0x80 added, and the bits above them
// in the first. For 0x141 that gives 0x20 + 4 = 0x24 and 0x80 + 0x41 = 0xC1. Seven-bit mode puts
// only 6 bits in the second byte, with 0x40 added: 0x023 gives 0x20 and 0x63.
TEST(LinkCodec, PilBoxEncodingInBothModes) {
  struct row_t {
    hpil_frame_t frame;
    bool eight_bit;
    uint8_t first, second;
  } rows[] = {
      {0x141, true, 0x24, 0xC1}, {0x023, false, 0x20, 0x63}, {0x496, true, 0x32, 0x96},
      {0x494, true, 0x32, 0x94}, {0x7FF, true, 0x3E, 0xFF},  {0x7FF, false, 0x3F, 0x7F},
      {0x000, true, 0x20, 0x80}, {0x540, false, 0x35, 0x40},
  };
  for (const row_t& r : rows) {
    uint8_t out[2];
    pilbox_encode(r.frame, r.eight_bit, out);
    EXPECT_EQ(out[0], r.first) << std::hex << r.frame;
    EXPECT_EQ(out[1], r.second) << std::hex << r.frame;
  }
}

TEST(LinkCodec, PilBoxDecodingKeepsTheHighByteAndFollowsTheMode) {
  // The decoder starts with 0x24 as its high byte, in eight-bit mode.
  pilbox_decoder_t d{0x24, 1};
  hpil_frame_t f = 0;
  // A reply without a new high byte uses the one in use.
  ASSERT_EQ(pilbox_decode(&d, 0xC1, &f), PILBOX_BYTE_FRAME);
  EXPECT_EQ(f, 0x141);
  EXPECT_EQ(d.eight_bit, 1);
  // A CR is skipped without disturbing the high byte or the mode.
  EXPECT_EQ(pilbox_decode(&d, 0x0D, &f), PILBOX_BYTE_IGNORED);
  EXPECT_EQ(pilbox_decode(&d, 0x35, &f), PILBOX_BYTE_HIGH);
  // The top bits of the low byte choose the mode: 0x40 switches to seven-bit, and 0x15 shifted
  // left by 6 gives 0x540.
  ASSERT_EQ(pilbox_decode(&d, 0x40, &f), PILBOX_BYTE_FRAME);
  EXPECT_EQ(f, 0x540);
  EXPECT_EQ(d.eight_bit, 0);
  EXPECT_EQ(pilbox_decode(&d, 0x21, &f), PILBOX_BYTE_HIGH);
  ASSERT_EQ(pilbox_decode(&d, 0x80, &f), PILBOX_BYTE_FRAME);
  EXPECT_EQ(f, 0x000);  // eight-bit mode drops the high byte's bit 0
  // The stored high byte is still 0x21, bit 0 included, so the change of mode alone brings back
  // 0x040.
  ASSERT_EQ(pilbox_decode(&d, 0x40, &f), PILBOX_BYTE_FRAME);
  EXPECT_EQ(f, 0x040);  // seven-bit mode keeps it
  for (uint8_t bad : {0x00, 0x0A, 0x0C, 0x0E, 0x1F}) EXPECT_EQ(pilbox_decode(&d, bad, &f), PILBOX_BYTE_INVALID);
}

TEST(LinkCodec, TcpPairsAreBigEndianAcrossReceives) {
  uint8_t out[2];
  tcp_frame_encode(0x4A3, out);
  EXPECT_EQ(out[0], 0x04);
  EXPECT_EQ(out[1], 0xA3);
  tcp_frame_decoder_t d{};
  uint32_t v = 0;
  // False means that the first byte is held until its partner arrives.
  EXPECT_FALSE(tcp_frame_decode(&d, 0x05, &v));
  ASSERT_TRUE(tcp_frame_decode(&d, 0x40, &v));
  EXPECT_EQ(v, 0x540u);
  // 0x800 is one past the largest 11-bit frame, 0x7FF; the decoder still delivers it and leaves
  // the range check to its caller.
  EXPECT_FALSE(tcp_frame_decode(&d, 0x08, &v));
  ASSERT_TRUE(tcp_frame_decode(&d, 0x00, &v));
  EXPECT_EQ(v, 0x800u);  // no frame: the link refuses it
}

TEST(LinkIo, SerialNames) {
  struct row_t {
    const char* name;
    const char* device;  // none: refused
  } rows[] = {
      {"COM3", "\\\\.\\COM3"},       {"com12", "\\\\.\\com12"}, {"\\\\.\\COM7", "\\\\.\\COM7"},
      {"cOm9", "\\\\.\\cOm9"},       {"COM0", nullptr},         {"COM", nullptr},
      {"COM3a", nullptr},            {"LPT1", nullptr},         {"", nullptr},
      {"\\\\.\\", nullptr},          {"COM 3", nullptr},        {"/dev/ttyS0", nullptr},
  };
  // Accepted names keep their letter case and get the device prefix unless they already have it.
  for (const row_t& r : rows) {
    char device[LINK_DEVICE_MAX] = "";
    EXPECT_EQ(link_serial_device(r.name, device, sizeof device), r.device != nullptr) << r.name;
    if (r.device) {
      EXPECT_STREQ(device, r.device);
    }
  }
  // Shorter than 60 characters.
  char name[80] = "COM1";
  // COM1 and 55 zeros make 59 characters, the longest name accepted; the next zero makes 60.
  memset(name + 4, '0', 55);
  name[59] = 0;
  char device[LINK_DEVICE_MAX];
  EXPECT_TRUE(link_serial_device(name, device, sizeof device));
  name[59] = '0';
  name[60] = 0;
  EXPECT_FALSE(link_serial_device(name, device, sizeof device));
}

TEST(LinkIo, DottedAddresses) {
  uint32_t a = 0;
  // The first number becomes the highest byte, so 127 gives 0x7F.
  ASSERT_TRUE(link_parse_ipv4("127.0.0.1", &a));
  EXPECT_EQ(a, 0x7F000001u);
  EXPECT_TRUE(link_is_loopback(a));
  ASSERT_TRUE(link_parse_ipv4("255.255.255.255", &a));
  EXPECT_EQ(a, 0xFFFFFFFFu);
  // 128 is the first value above the 127 loopback block.
  ASSERT_TRUE(link_parse_ipv4("128.0.0.1", &a));
  EXPECT_FALSE(link_is_loopback(a));
  // A trailing space and a four-digit part are refused too, even where the value would fit.
  for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.0.0.1", "1..2.3", "localhost", "1.2.3.4 ", "1.2.3.0004", "-1.2.3.4"})
    EXPECT_FALSE(link_parse_ipv4(bad, &a)) << bad;
}

}  // namespace
