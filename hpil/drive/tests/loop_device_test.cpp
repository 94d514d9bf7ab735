/*
 * Plays the controller frame by frame and compares the frames that come back, the image files and
 * the device fields with what is expected. The Drive fixture builds its helpers on send: listen or
 * talk addresses the device and gives a command, bytes or read moves the data, and status asks for
 * the result. Within a test the device keeps its state from step to step, so the order of the
 * steps matters. DOSLINK is tested without the fixture, on a device of its own.
 */
#include "hpil/drive/loop_device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/util/sha256.h"
#include "hpil/testsupport/hpil_test_files.h"

namespace {

std::string temp_path(const std::string& name) { return hpil_test_path("drive_" + name); }
const auto read_bytes = hpil_test_read;
const auto write_bytes = hpil_test_write;

std::string digest(const std::string& path) {
  std::vector<uint8_t> bytes = read_bytes(path);
  uint8_t d[32];
  char text[65];
  sha256_hex(sha256_digest(d, bytes.data(), bytes.size()), text);
  return text;
}

// A LIF header of the given version and geometry, then FF to `blocks` blocks.
std::vector<uint8_t> lif_image(uint32_t blocks, uint8_t version, uint32_t t, uint32_t s, uint32_t b) {
  // Blocks 0 and 1 are cleared for the header and the others stay FF, so the image must have at
  // least 2 blocks.
  std::vector<uint8_t> image((size_t)blocks * 256, 0xFF);
  std::fill(image.begin(), image.begin() + 512, 0);
  image[0] = 0x80, image[11] = 2, image[19] = 2, image[21] = version;
  uint32_t g[3] = {t, s, b};
  // The three numbers go in at 24, 28 and 32, high byte first: 256 becomes 0, 0, 1, 0.
  for (int i = 0; i < 3; i++)
    for (int k = 0; k < 4; k++) image[24 + 4 * i + k] = (uint8_t)(g[i] >> (24 - 8 * k));
  return image;
}

// One device on a loop of its own: a frame goes out, the device passes it
// on, and the controller sees what comes back.
class Drive : public ::testing::Test {
 protected:
  // 125 x 8 x 64 gives a default of 64000 records, the figure the limits below rest on.
  void SetUp() override { loop_drive_init(&d, "HDRIVE1", 125, 8, 64); }
  void TearDown() override { loop_device_close_files(&d); }
  int32_t send(int32_t f) { return loop_device_frame(&d, (hpil_frame_t)f); }
  void listen(int n) {
    send(HPIL_UNL);
    send(HPIL_LAD + address());
    send(HPIL_DDL + n);
  }
  void talk(int n) {
    send(HPIL_UNL);
    send(HPIL_TAD + address());
    // A negative n leaves the DDT out, which status needs: it wants the talker addressed but no
    // disc command.
    if (n >= 0) send(HPIL_DDT + n);
  }
  void bytes(const std::vector<uint8_t>& data, bool end = false) {
    for (size_t i = 0; i < data.size(); i++) send(data[i] | (end && i + 1 == data.size() ? HPIL_END_BIT : 0));
  }
  // DDL 4 takes the record number as two bytes, high byte first: record 2560 goes out as 10 and 0.
  void seek(uint16_t record) {
    listen(4);
    bytes({(uint8_t)(record >> 8), (uint8_t)record});
  }
  // SDA, then each frame back round the loop until ETO or `limit` bytes.
  std::vector<uint8_t> read(size_t limit = 64) {
    std::vector<uint8_t> got;
    // Sending a frame back is what asks the device for the next one. Stopping at the limit leaves
    // the last byte unreturned, so the device is then still in the middle of its answer.
    for (int32_t f = send(HPIL_SDA); f != HPIL_ETO; f = send(f)) {
      got.push_back((uint8_t)f);
      if (got.size() == limit) break;
    }
    return got;
  }
  int status() {
    talk(-1);
    int32_t s = send(HPIL_SST);
    // The returned status frame must bring ETO, which shows that the status is a single byte.
    EXPECT_EQ(send(s), HPIL_ETO);
    return s;
  }
  int address() const { return d.device.primary & 0x1F; }
  loop_device_t d{};
};

// A format replaces the whole 100000-byte file with 128 x 256 = 32768 bytes. The same command then
// has to fail with one status for a protected image and another for no image.
TEST_F(Drive, FormatGivesThirtyTwoKilobytesOfFF) {
  std::string path = temp_path("format.dat");
  write_bytes(path, std::vector<uint8_t>(100000, 0x12));
  loop_device_mount(&d, path.c_str(), false, false);
  listen(5);
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(read_bytes(path), std::vector<uint8_t>(32768, 0xFF));
  loop_device_mount(&d, path.c_str(), true, false);
  listen(5);
  EXPECT_EQ(status(), LOOP_STATUS_CANNOT_WRITE);
  loop_device_mount(&d, "", false, false);
  listen(5);
  EXPECT_EQ(status(), LOOP_STATUS_NO_MEDIUM);
  std::filesystem::remove(path);
}

TEST_F(Drive, ARecordWrittenAndReadBack) {
  std::string path = temp_path("records.dat");
  write_bytes(path, std::vector<uint8_t>(8 * 256, 0xFF));
  loop_device_mount(&d, path.c_str(), false, false);
  std::vector<uint8_t> record(256);
  for (int i = 0; i < 256; i++) record[i] = (uint8_t)(i * 7);
  seek(3);
  listen(2);
  // The 256th byte completes the buffer, which writes record 3 and steps on to 4 without an END
  // frame.
  bytes(record);
  EXPECT_EQ(d.record, 4);
  EXPECT_EQ(status(), 0);
  std::vector<uint8_t> file = read_bytes(path);
  ASSERT_EQ(file.size(), 8u * 256u);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 768, file.begin() + 1024), record);
  EXPECT_EQ(file[767], 0xFF);
  EXPECT_EQ(file[1024], 0xFF);

  seek(3);
  talk(2);
  // DDT 2 reads the record ahead of the SDA, so the position has already moved on.
  EXPECT_EQ(d.record, 4);
  EXPECT_EQ(read(256), record);
  talk(3);  // the record (the next one was read at the record's end), then the byte pointer
  EXPECT_EQ(read(), (std::vector<uint8_t>{0, 5, 0}));

  // A record past the end of the file reads as FF.
  seek(20);
  talk(2);
  EXPECT_EQ(read(4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
  std::filesystem::remove(path);
}

TEST_F(Drive, SeekLimitsByTheImage) {
  // The version 1 geometry gives 2 x 1 x 256 = 512 records, so 511 is the last. In the wrapping
  // row 65536 x 65537 is 2^32 + 65536; the low 32 bits alone would let record 3000 through, yet 28
  // is expected.
  struct row_t {
    const char* what;
    std::vector<uint8_t> image;
    uint16_t record;
    int status;
  } rows[] = {
      {"version 0, last record", lif_image(4, 0, 0, 0, 0), 2559, 0},
      {"version 0, past the last", lif_image(4, 0, 0, 0, 0), 2560, 28},
      {"version 1 geometry", lif_image(4, 1, 2, 1, 256), 511, 0},
      {"version 1 geometry, past", lif_image(4, 1, 2, 1, 256), 512, 28},
      {"geometry product wraps in 32 bits", lif_image(4, 1, 1, 65536, 65537), 3000, 28},
      {"no LIF, drive default", std::vector<uint8_t>(1024, 0x41), 63999, 0},
      {"no LIF, past the default", std::vector<uint8_t>(1024, 0x41), 64000, 28},
      {"short file", std::vector<uint8_t>(10, 0x80), 63999, 0},
  };
  std::string path = temp_path("seek.dat");
  for (const row_t& r : rows) {
    write_bytes(path, r.image);
    loop_device_mount(&d, path.c_str(), false, false);
    seek(r.record);
    EXPECT_EQ(status(), r.status) << r.what;
    EXPECT_EQ(d.record, r.status ? 0 : r.record) << r.what;
  }
  std::vector<uint8_t> boot(1024, 0);
  boot[0] = 0xEB, boot[2] = 0x90;
  write_bytes(path, boot);
  loop_device_mount(&d, path.c_str(), false, false);
  seek(0xFFFF);
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(d.record, 0xFFFF);
  // With the file gone but its path still mounted the seek reports a read error, while the empty
  // path below gives the no-medium status.
  std::filesystem::remove(path);
  seek(5);
  EXPECT_EQ(status(), LOOP_STATUS_CANNOT_READ);
  loop_device_mount(&d, "", false, false);
  seek(5);
  EXPECT_EQ(status(), LOOP_STATUS_NO_MEDIUM);
}

TEST_F(Drive, AWriteProtectedImageIsUnchanged) {
  std::string path = temp_path("protected.dat");
  write_bytes(path, lif_image(8, 1, 2, 1, 256));
  // The digest taken before the mount shows at the end whether the write, DDL 8 or the format
  // changed a byte.
  std::string before = digest(path);
  loop_device_mount(&d, path.c_str(), true, false);
  seek(2);
  listen(2);
  bytes(std::vector<uint8_t>(256, 0x33));
  EXPECT_EQ(status(), LOOP_STATUS_CANNOT_WRITE);
  listen(8);
  EXPECT_EQ(status(), LOOP_STATUS_CANNOT_WRITE);
  listen(5);
  EXPECT_EQ(digest(path), before);
  std::filesystem::remove(path);
}

TEST_F(Drive, AnEndFrameWritesAPartialRecord) {
  std::string path = temp_path("partial.dat");
  write_bytes(path, std::vector<uint8_t>(4 * 256, 0x11));
  loop_device_mount(&d, path.c_str(), false, false);
  seek(1);
  listen(2);
  // The END bit on the third byte writes the record early, and all 256 bytes of buffer 0 go out,
  // not just the three.
  bytes({1, 2, 3}, true);
  EXPECT_EQ(d.record, 2);
  std::vector<uint8_t> file = read_bytes(path);
  EXPECT_EQ(file[256], 1);
  EXPECT_EQ(file[258], 3);
  EXPECT_EQ(file[259], 0xFF);  // the rest of buffer 0 as the mount left it
  EXPECT_EQ(file[511], 0xFF);
  EXPECT_EQ(file[512], 0x11);
  std::filesystem::remove(path);
}

TEST_F(Drive, WithoutAMediumTheBuffersReadFFAndStatusIs20) {
  // A path that ends in a separator, of either kind, names no file and counts as no medium like
  // the empty one.
  for (const char* path : {"", "C:\\images\\", "disc/"}) {
    loop_device_mount(&d, path, false, false);
    EXPECT_EQ(d.medium_present, 0) << path;
    talk(2);
    EXPECT_EQ(read(3), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF})) << path;
    EXPECT_EQ(status(), LOOP_STATUS_NO_MEDIUM) << path;
  }
}

TEST_F(Drive, RecordZeroGetsTheDrivesGeometry) {
  std::string path = temp_path("header.dat");
  write_bytes(path, std::vector<uint8_t>(2 * 256, 0xFF));
  loop_device_mount(&d, path.c_str(), false, false);
  std::vector<uint8_t> header(256, 0);
  header[0] = 0x80;
  seek(0);
  listen(2);
  bytes(header);
  std::vector<uint8_t> file = read_bytes(path);
  // These are offsets 20 to 35 of the image: version 1, then 125, 8 and 64 as four-byte numbers,
  // though the header was sent with zeros there.
  const uint8_t want[16] = {0, 1, 0, 0, 0, 0, 0, 125, 0, 0, 0, 8, 0, 0, 0, 64};
  EXPECT_EQ(memcmp(file.data() + 20, want, 16), 0);

  // The geometry of a version-1 header is the drive's once mounted.
  loop_device_mount(&d, path.c_str(), false, false);
  talk(6);
  EXPECT_EQ(read(), (std::vector<uint8_t>{0, 0, 0, 125, 0, 0, 0, 8, 0, 0, 0, 64}));
  talk(7);
  // 0xF9FF is 63999, the last of 64000 records.
  EXPECT_EQ(read(), (std::vector<uint8_t>{0xF9, 0xFF}));
  write_bytes(path, lif_image(2, 1, 2, 1, 256));
  loop_device_mount(&d, path.c_str(), false, false);
  EXPECT_EQ(d.record_count, 512);
  write_bytes(path, lif_image(2, 1, 1, 1, 3));  // below 4 records: the default stays
  loop_device_mount(&d, path.c_str(), false, false);
  EXPECT_EQ(d.record_count, 64000);
  write_bytes(path, lif_image(2, 1, 5, 0x33333334, 1));  // 2^32 + 4 records, 4 in 32 bits
  loop_device_mount(&d, path.c_str(), false, false);
  // Cut to 32 bits the product would be 4, which passes the lower bound, so the full product has
  // to be judged.
  EXPECT_EQ(d.record_count, 64000);
  std::filesystem::remove(path);
}

TEST_F(Drive, TheStateRecordRoundTripsAndRefusesStrangers) {
  d.record = 0x1234;
  d.byte_pointer = 77;
  d.listen_command = 2;
  d.device.state = 0x80;
  d.device.status = 28;
  d.buffer[0][5] = 9;
  d.buffer[1][250] = 8;
  uint8_t record[LOOP_DEVICE_STATE_SIZE];
  loop_device_save_state(&d, record);
  EXPECT_EQ(record[0], 'I');
  EXPECT_EQ(record[1], 'P');
  EXPECT_EQ(record[2], 1);
  EXPECT_EQ(record[3], 1);
  EXPECT_EQ(record[15], 77);
  EXPECT_EQ(record[16], 0x12);
  EXPECT_EQ(record[17], 0x34);

  // The target has another name, which the record does not carry, so HDRIVE2 must survive the
  // restore.
  loop_device_t other{};
  loop_drive_init(&other, "HDRIVE2", 125, 8, 64);
  ASSERT_TRUE(loop_device_restore_state(&other, record, sizeof record));
  EXPECT_EQ(other.record, 0x1234);
  EXPECT_EQ(other.byte_pointer, 77);
  EXPECT_EQ(other.device.status, 28);
  EXPECT_EQ(other.buffer[0][5], 9);
  EXPECT_EQ(other.buffer[1][250], 8);
  EXPECT_STREQ(other.device.id, "HDRIVE2");
  uint8_t again[LOOP_DEVICE_STATE_SIZE];
  loop_device_save_state(&other, again);
  EXPECT_EQ(memcmp(record, again, sizeof record), 0);

  struct row_t {
    int offset;
    uint8_t value;
  } spoiled[] = {{0, 'X'}, {2, 2}, {3, 2}, {9, 16}, {10, 2}};
  for (const row_t& r : spoiled) {
    // Each row spoils one byte of a fresh copy, so each refusal comes from that byte alone.
    uint8_t copy[LOOP_DEVICE_STATE_SIZE];
    memcpy(copy, record, sizeof copy);
    copy[r.offset] = r.value;
    EXPECT_FALSE(loop_device_restore_state(&other, copy, sizeof copy)) << r.offset;
  }
  EXPECT_FALSE(loop_device_restore_state(&other, record, sizeof record - 1));
}

TEST(Doslink, OutputAndInputFiles) {
  loop_device_t d{};
  loop_doslink_init(&d);
  std::string in = temp_path("in.txt"), out = temp_path("out.txt");
  write_bytes(in, {'H', 'I', '\r'});
  // The 50 old bytes must be gone afterwards: the output file is replaced, not appended to.
  write_bytes(out, std::vector<uint8_t>(50, 'z'));
  loop_doslink_set_path(&d, 0, in.c_str());
  loop_doslink_set_path(&d, 1, out.c_str());
  auto send = [&](int32_t f) { return loop_device_frame(&d, (hpil_frame_t)f); };
  send(HPIL_LAD + 0x1D);
  send(HPIL_DDL + 5);  // DOSLINK takes no disc commands
  for (uint8_t c : {'O', 'K', '\n'}) send(c);
  // DOSLINK has not been told to close the file yet, so the bytes must reach it as they are sent.
  EXPECT_EQ(read_bytes(out), (std::vector<uint8_t>{'O', 'K', '\n'}));
  send(HPIL_UNL);
  send(HPIL_TAD + 0x1D);
  std::vector<uint8_t> got;
  for (int32_t f = send(HPIL_SDA); f != HPIL_ETO && got.size() < 10; f = send(f)) got.push_back((uint8_t)f);
  EXPECT_EQ(got, (std::vector<uint8_t>{'H', 'I', '\r'}));
  // Once the input has run out, talking again yields ETO at once rather than a restart of the
  // file.
  send(HPIL_TAD + 0x1D);
  EXPECT_EQ(send(HPIL_SDA), HPIL_ETO);
  // A device clear closes both files: the input starts again.
  send(HPIL_DCL);
  send(HPIL_TAD + 0x1D);
  EXPECT_EQ(send(HPIL_SDA), 'H');
  // Without paths: what is sent is dropped, and SDA gets ETO.
  loop_doslink_set_path(&d, 0, "");
  loop_doslink_set_path(&d, 1, "");
  send(HPIL_TAD + 0x1D);
  EXPECT_EQ(send(HPIL_SDA), HPIL_ETO);
  send(HPIL_UNT);
  send(HPIL_LAD + 0x1D);
  send('x');
  EXPECT_EQ(read_bytes(out), (std::vector<uint8_t>{'O', 'K', '\n'}));
  loop_device_close_files(&d);
  std::filesystem::remove(in);
  std::filesystem::remove(out);
}

}  // namespace
