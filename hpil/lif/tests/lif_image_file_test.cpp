/*
 * Checks image creation and description against real files at test paths, comparing the result
 * flag, the message and the bytes on disk. The creation test builds each expected image by hand,
 * so one changed header byte fails it. The describe test keeps one path and one text buffer and
 * rewrites the file between calls, so its steps depend on their order.
 */
#include "hpil/lif/lif_image_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hpil/lif/lif_volume.h"
#include "hpil/lif/tests/lif_test_volume.h"
#include "hpil/testsupport/hpil_test_files.h"

namespace {

std::string temp_path(const std::string& name) { return hpil_test_path("lif_" + name); }
const auto read_bytes = hpil_test_read;
const auto write_bytes = hpil_test_write;

TEST(LifNewImage, TheSevenMediaAreByteExact) {
  // size, directory blocks, tracks, surfaces, blocks per track
  struct row_t {
    // A new file ends after its directory, short of the whole medium: (2 + 16) * 256 = 4608 bytes,
    // (2 + 80) * 256 = 20992 and (2 + 250) * 256 = 64512.
    size_t size;
    uint8_t directory, tracks, surfaces;
    uint16_t per_track;
  } rows[] = {
      {4608, 16, 2, 1, 256},   {20992, 80, 77, 2, 16},  {20992, 80, 80, 2, 16}, {64512, 250, 125, 1, 64},
      {64512, 250, 125, 2, 64}, {64512, 250, 125, 4, 64}, {64512, 250, 125, 8, 64},
  };
  const uint8_t date[6] = {0x26, 0x12, 0x19, 0x07, 0x45, 0x59};
  for (int i = 0; i < LIF_MEDIA_COUNT; i++) {
    const row_t& r = rows[i];
    std::string path = temp_path("medium" + std::to_string(i) + ".dat");
    // Preset, so that the empty string below proves that success clears the message.
    char message[256] = "unchanged";
    ASSERT_TRUE(lif_new_image_dated(path.c_str(), i, date, message, sizeof message)) << message;
    EXPECT_STREQ(message, "");
    // FF throughout the directory makes each entry's type FFFF, the end marker.
    std::vector<uint8_t> want(r.size, 0xFF);
    std::fill(want.begin(), want.begin() + 512, 0);
    // Numbers are big-endian: directory start at bytes 8-11, its length at 16-19, geometry at
    // 24-35, date at 36-41. Blocks per track need two bytes because 256 is 01 00.
    const uint8_t header[42] = {0x80, 0x00, ' ', ' ', ' ', ' ', ' ', ' ', 0, 0, 0, 2, 0x10, 0x00,
                                0, 0, 0, 0, 0, r.directory, 0, 1, 0, 0, 0, 0, 0, r.tracks,
                                0, 0, 0, r.surfaces, 0, 0, (uint8_t)(r.per_track >> 8), (uint8_t)r.per_track,
                                0x26, 0x12, 0x19, 0x07, 0x45, 0x59};
    std::copy(header, header + 42, want.begin());
    EXPECT_EQ(read_bytes(path), want) << lif_standard_media()[i].text;
    std::filesystem::remove(path);
  }
}

TEST(LifNewImage, RefusesWithoutAPathOrMediumAndReportsAWriteFailure) {
  char message[256];
  EXPECT_FALSE(lif_new_image(nullptr, 0, message, sizeof message));
  EXPECT_STREQ(message, "No file was chosen for the new image.");
  // Index 7 is just past the seven media, 0 to 6.
  EXPECT_FALSE(lif_new_image(temp_path("x.dat").c_str(), 7, message, sizeof message));
  EXPECT_STREQ(message, "No file was chosen for the new image.");
  std::string missing = temp_path("no_such_folder/new.dat");
  EXPECT_FALSE(lif_new_image(missing.c_str(), 0, message, sizeof message));
  EXPECT_EQ(std::string(message), "The new image could not be written to " + missing + ".");
}

TEST(LifNewImage, AHeldClaimRefusesTheImage) {
  // A claim that returns null plays the part of a file held elsewhere.
  static const lif_claim_ops_t held{[](const char*) -> void* { return nullptr; }, [](void*) {}};
  lif_set_claim_ops(&held);
  std::string path = temp_path("claimed.dat");
  char message[512];
  EXPECT_FALSE(lif_new_image(path.c_str(), 0, message, sizeof message));
  // The table outlives this test, so it must be taken out or later tests could not create images.
  lif_set_claim_ops(nullptr);
  EXPECT_EQ(std::string(message), "The image is in use by another window: " + path + ".");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(LifDescribe, TheTextsAndWhetherADriveTakesTheImage) {
  char text[256];
  EXPECT_TRUE(lif_describe_image(nullptr, text, sizeof text));
  EXPECT_STREQ(text, "blank medium");
  EXPECT_TRUE(lif_describe_image(temp_path("absent.dat").c_str(), text, sizeof text));
  EXPECT_STREQ(text, "blank medium");

  std::string path = temp_path("describe.dat");
  write_bytes(path, {});
  EXPECT_TRUE(lif_describe_image(path.c_str(), text, sizeof text));
  EXPECT_STREQ(text, "blank medium");

  // The file holds only 64512 bytes; the 16 MB comes from the header's geometry, 125 * 8 * 64 =
  // 64000 blocks.
  ASSERT_TRUE(lif_new_image(path.c_str(), 6, text, sizeof text));
  EXPECT_TRUE(lif_describe_image(path.c_str(), text, sizeof text));
  EXPECT_STREQ(text, "0 files, 16 MB");

  lif_test_volume_t v = lif_test_volume(64);
  memcpy(v.at(2), "WORK  ", 6);
  // 2 * 1 * 256 = 512 blocks give the 128 KB, although only 64 blocks of data exist.
  lif_test_put32(v.at(24), 2), lif_test_put32(v.at(28), 1), lif_test_put32(v.at(32), 256);
  lif_test_entry(v, 0, "ONE", 0xE088, 4, 1);
  // Leaves 16284 bytes: 63 whole blocks and 156 bytes of another.
  v.bytes.resize(64 * 256 - 100);  // padded with FF
  write_bytes(path, v.bytes);
  EXPECT_TRUE(lif_describe_image(path.c_str(), text, sizeof text));
  EXPECT_STREQ(text, "WORK, 1 file, 128 KB");
  // Starts at block 4 like "ONE", so the two overlap.
  lif_test_entry(v, 1, "TWO", 0xE088, 4, 1);
  write_bytes(path, v.bytes);
  EXPECT_FALSE(lif_describe_image(path.c_str(), text, sizeof text));
  EXPECT_STREQ(text, "This is not a LIF disc image: corrupt LIF directory (two files share the same sectors)");
  write_bytes(path, std::vector<uint8_t>(1000, 0xFF));
  EXPECT_TRUE(lif_describe_image(path.c_str(), text, sizeof text));
  EXPECT_STREQ(text, "blank medium");

  // One byte over the limit is refused for its size, before the content matters.
  std::filesystem::resize_file(path, LIF_IMAGE_MAX_BYTES + 1);
  EXPECT_FALSE(lif_describe_image(path.c_str(), text, sizeof text));
  EXPECT_STREQ(text, "The file is larger than 16 MB, the largest HP-IL disc.");
  std::filesystem::resize_file(path, LIF_IMAGE_MAX_BYTES);  // read in full: FF then zeros
  EXPECT_FALSE(lif_describe_image(path.c_str(), text, sizeof text));
  EXPECT_STREQ(text, "This is not a LIF disc image: not a LIF volume (missing 8000h header signature)");
  std::filesystem::remove(path);

  std::string folder = temp_path("folder.dat");
  std::filesystem::create_directories(folder);
  EXPECT_FALSE(lif_describe_image(folder.c_str(), text, sizeof text));
  // Only the start of the message is compared, so the reason that follows may vary.
  EXPECT_EQ(std::string(text).rfind("The image could not be opened: ", 0), 0u) << text;
}

}  // namespace
