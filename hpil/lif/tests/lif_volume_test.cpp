/*
 * Tests the LIF volume code on images held in memory: geometry and directory sizes, texts, the
 * check that tells blank, valid and faulty images apart, and the file operations. The check tests
 * mostly start from a small valid volume and spoil it in one way. The file tests format a volume
 * and then hand the same image and in-use block count from call to call, so each step relies on
 * the ones before it. Sizes and positions are counted in 256-byte blocks.
 */
#include "hpil/lif/lif_volume.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "hpil/lif/tests/lif_test_volume.h"

namespace {

// "F0", "F1", ...: a file name for entry i.
std::string file_name(int i) {
  char name[8];
  snprintf(name, sizeof name, "F%d", i);
  return name;
}

// Passes the block count of the bytes really present, so the check cannot be told a size that
// differs from the buffer.
int32_t check(lif_test_volume_t& v, lif_volume_info_t* info) { return lif_volume_info(v.bytes.data(), v.blocks(), info); }

TEST(LifGeometry, StandardMediaAndTheRuleForOtherSizes) {
  struct row_t {
    // In each row tracks x surfaces x blocks per track gives the block count back, as 3 * 2 * 64 =
    // 384. The seven standard media come first; the later rows stay at 64 blocks per track or
    // fewer.
    uint32_t blocks, tracks, surfaces, per_track;
  } rows[] = {
      {512, 2, 1, 256},   {2464, 77, 2, 16}, {2560, 80, 2, 16}, {8000, 125, 1, 64}, {16000, 125, 2, 64},
      {32000, 125, 4, 64}, {64000, 125, 8, 64}, {1000, 125, 1, 8}, {0, 0, 0, 0},     {96, 3, 1, 32}, {384, 3, 2, 64},
      {7, 7, 1, 1},       {128, 1, 2, 64},    {256, 1, 4, 64},   {4096, 8, 8, 64},
  };
  for (const row_t& r : rows) {
    lif_geometry_t g = lif_geometry_for_blocks(r.blocks);
    EXPECT_EQ(g.tracks, r.tracks) << r.blocks;
    EXPECT_EQ(g.surfaces, r.surfaces) << r.blocks;
    EXPECT_EQ(g.blocks_per_track, r.per_track) << r.blocks;
  }
}

TEST(LifGeometry, DirectorySizesAndRounding) {
  EXPECT_EQ(lif_directory_blocks(512), 16u);
  EXPECT_EQ(lif_directory_blocks(513), 80u);
  EXPECT_EQ(lif_directory_blocks(2560), 80u);
  EXPECT_EQ(lif_directory_blocks(2561), 80u);  // 2561 / 32
  // 8031 / 32 is 250 with the fraction dropped; 8032 / 32 would be 251, but the directory stops at
  // 250.
  EXPECT_EQ(lif_directory_blocks(8031), 250u);
  EXPECT_EQ(lif_directory_blocks(8032), 250u);
  EXPECT_EQ(lif_directory_blocks(4000), 125u);
  // A size goes up to the next standard medium, 1 to 512 and 513 to 2464. Past the largest, 64000,
  // it stays as it is until the limit of 65536 cuts it.
  EXPECT_EQ(lif_round_blocks(1), 512u);
  EXPECT_EQ(lif_round_blocks(513), 2464u);
  EXPECT_EQ(lif_round_blocks(64000), 64000u);
  EXPECT_EQ(lif_round_blocks(64001), 64001u);
  EXPECT_EQ(lif_round_blocks(70000), 65536u);
}

TEST(LifTexts, StatusDetailAndTypeNames) {
  EXPECT_STREQ(lif_error_text(0), "valid LIF volume");
  EXPECT_STREQ(lif_error_text(6), "LIF directory is full");
  EXPECT_STREQ(lif_error_text(10), "unknown LIF error");
  EXPECT_STREQ(lif_status_text(5, 4), "corrupt LIF directory (two files share the same sectors)");
  // Detail 0 leaves out the bracketed part.
  EXPECT_STREQ(lif_status_text(5, 0), "corrupt LIF directory");
  char name[LIF_TYPE_NAME_MAX];
  // A type without a name comes back as "?" and its four hex digits. The neighbours E0F1 and E0F2
  // show that the exact value counts.
  struct row_t {
    uint16_t type;
    const char* name;
  } rows[] = {{0xFFFF, "END"},   {0, "PURGED"},   {1, "TEXT"},     {0xE0F1, "DAT71"}, {0xE0F2, "?E0F2"},
              {0xE207, "BIN71"}, {0xE208, "LEX71"}, {0xE080, "PGM41"}, {0xE088, "?E088"}, {0x00FF, "D-LEX71"}};
  for (const row_t& r : rows) EXPECT_STREQ(lif_type_name(r.type, name), r.name) << r.type;
}

TEST(LifCheck, BlankMediaAndHeadersWithoutGeometry) {
  lif_volume_info_t info;
  std::vector<uint8_t> blank(512 * 256, 0xFF);
  EXPECT_EQ(lif_volume_info(blank.data(), 512, &info), LIF_BLANK);
  // A blank image still gets a geometry, taken from its size.
  EXPECT_EQ(info.tracks, 2u);
  EXPECT_EQ(info.surfaces, 1u);
  EXPECT_EQ(info.blocks_per_track, 256u);
  // One byte other than FF, even outside the header block, ends the blank state, and the image
  // then fails for want of the 8000h signature.
  blank[300] = 0;
  EXPECT_EQ(lif_volume_info(blank.data(), 512, &info), LIF_NOT_LIF);

  lif_test_volume_t v = lif_test_volume(2464, 80);
  v.bytes[21] = 0;  // version 0
  ASSERT_EQ(check(v, &info), LIF_VALID);
  EXPECT_EQ(info.tracks, 77u);
  EXPECT_EQ(info.surfaces, 2u);
  EXPECT_EQ(info.blocks_per_track, 16u);
  EXPECT_STREQ(info.label, "TEST  ");
  // The two blocks before the directory and its own 80 are not free.
  EXPECT_EQ(info.free_blocks, 2464u - 82u);
}

// Each row spoils a valid 64-block volume in one way.
TEST(LifCheck, CraftedImagesGiveTheirStatusAndDetail) {
  struct row_t {
    const char* what;
    // A plain function pointer, so the lambdas in the rows cannot capture anything.
    void (*spoil)(lif_test_volume_t&);
    int32_t status, detail;
  } rows[] = {
      {"valid", [](lif_test_volume_t&) {}, LIF_VALID, 0},
      {"not LIF", [](lif_test_volume_t& v) { v.bytes[0] = 0x12; }, LIF_NOT_LIF, 0},
      {"second byte", [](lif_test_volume_t& v) { v.bytes[1] = 1; }, LIF_NOT_LIF, 0},
      {"surfaces without tracks", [](lif_test_volume_t& v) { v.bytes[31] = 1; }, LIF_BAD_HEADER, 0},
      {"tracks without surfaces",
       [](lif_test_volume_t& v) {
         // Surfaces stay 0. A geometry must be given whole or left all zero, in which case the
         // size supplies it.
         lif_test_put32(v.at(24), 4);
         lif_test_put32(v.at(32), 16);
       },
       LIF_BAD_HEADER, 0},
      {"geometry product wraps in 32 bits",
       [](lif_test_volume_t& v) {
         // 65536 * 65537 is 4295032832, which would wrap to 65536 in 32 bits and pass as the
         // largest allowed volume.
         lif_test_put32(v.at(24), 1);
         lif_test_put32(v.at(28), 65536);
         lif_test_put32(v.at(32), 65537);
       },
       LIF_BAD_HEADER, 0},
      {"tracks x surfaces too large",
       [](lif_test_volume_t& v) {
         // The product is 65537, one block over the limit.
         lif_test_put32(v.at(24), 65537);
         lif_test_put32(v.at(28), 1);
         lif_test_put32(v.at(32), 1);
       },
       LIF_BAD_HEADER, 0},
      {"directory at 0", [](lif_test_volume_t& v) { lif_test_put32(v.at(8), 0); }, LIF_BAD_HEADER, 0},
      {"directory past image", [](lif_test_volume_t& v) { lif_test_put32(v.at(8), 64); }, LIF_BAD_HEADER, 0},
      {"directory length 0", [](lif_test_volume_t& v) { lif_test_put32(v.at(16), 0); }, LIF_BAD_HEADER, 0},
      {"directory length wraps",
       [](lif_test_volume_t& v) { lif_test_put32(v.at(16), 0xFFFFFFFF); }, LIF_BAD_HEADER, 0},
      {"zeroed entries and no end marker",
       [](lif_test_volume_t& v) {
         // Sixteen entries of 32 bytes fill both directory blocks, which leaves no end marker.
         for (int i = 0; i < 16; i++) lif_test_entry(v, i, "OLD", 0, 0, 0);
         // Clears the first name byte of entry 5, which is enough for the entry to count as
         // zeroed.
         v.bytes[512 + 5 * 32] = 0;
       },
       LIF_CORRUPT, 1},
      {"file past the image",
       [](lif_test_volume_t& v) { lif_test_entry(v, 0, "BIG", 0xE088, 10, 55); }, LIF_CORRUPT, 2},
      {"file over the directory",
       [](lif_test_volume_t& v) { lif_test_entry(v, 0, "LOW", 0xE088, 3, 2); }, LIF_CORRUPT, 3},
      {"two files share a block",
       [](lif_test_volume_t& v) {
         // "ONE" takes blocks 4 to 6 and "TWO" starts at 6.
         lif_test_entry(v, 0, "ONE", 0xE088, 4, 3);
         lif_test_entry(v, 1, "TWO", 0xE088, 6, 1);
       },
       LIF_CORRUPT, 4},
      {"zero length", [](lif_test_volume_t& v) { lif_test_entry(v, 0, "NONE", 0xE088, 4, 0); }, LIF_CORRUPT, 5},
      {"bad name byte",
       [](lif_test_volume_t& v) {
         lif_test_entry(v, 0, "X", 0xE088, 4, 1);
         // Byte 512 is the first name byte of entry 0, and a name may not start with a space.
         v.bytes[512] = 0x20;
       },
       LIF_CORRUPT, 6},
      {"file start wraps past 32 bits",
       [](lif_test_volume_t& v) { lif_test_entry(v, 0, "WRAP", 0xE088, 0xFFFFFFF0, 0x20); }, LIF_CORRUPT, 2},
  };
  for (const row_t& r : rows) {
    // Built anew for each row, so no damage carries over. With 64 blocks, "BIG" ends at 10 + 55 =
    // 65, one too far; "LOW" starts at 3, inside the directory at 2 and 3; "WRAP" would end at 10h
    // if the sum were kept in 32 bits.
    lif_test_volume_t v = lif_test_volume(64);
    r.spoil(v);
    lif_volume_info_t info;
    EXPECT_EQ(check(v, &info), r.status) << r.what;
    EXPECT_EQ(info.detail, r.detail) << r.what;
    // A corrupt directory reports no files, even where a sound entry such as "ONE" precedes the
    // fault.
    if (r.status == LIF_CORRUPT) {
      EXPECT_EQ(info.files, 0u) << r.what;
    }
  }
  lif_volume_info_t info;
  EXPECT_EQ(lif_volume_info(nullptr, 4, &info), LIF_BAD_SIZE);
  lif_test_volume_t v = lif_test_volume(64);
  EXPECT_EQ(lif_volume_info(v.bytes.data(), 0, &info), LIF_BAD_SIZE);
  // The buffer has only 64 blocks, so the count must be refused before the data is read that far.
  EXPECT_EQ(lif_volume_info(v.bytes.data(), 65537, &info), LIF_BAD_SIZE);
}

TEST(LifCheck, FullDirectoryWithoutEndMarkerIsValidUnlessAnEntryIsZeroed) {
  lif_test_volume_t v = lif_test_volume(64);
  for (int i = 0; i < 16; i++) lif_test_entry(v, i, file_name(i).c_str(), 0xE088, 4 + i, 1);
  lif_volume_info_t info;
  ASSERT_EQ(check(v, &info), LIF_VALID);
  EXPECT_EQ(info.files, 16u);
  EXPECT_EQ(info.used_blocks, 16u);
  // The 4 are the two blocks before the directory and the two of the directory itself.
  EXPECT_EQ(info.free_blocks, 64u - 16u - 4u);
  memset(v.at(512 + 3 * 32), 0, 32);
  EXPECT_EQ(check(v, &info), LIF_CORRUPT);
  EXPECT_EQ(info.detail, LIF_DETAIL_NO_END);
}

TEST(LifFiles, CreateFindPurgeAndAFullDirectory) {
  std::vector<uint8_t> image(64 * 256);
  ASSERT_EQ(lif_format_volume(image.data(), 4, 64, 2, "WORK", nullptr), LIF_VALID);
  // Two header blocks and two directory blocks are filled so far. Each create that needs room at
  // the end moves this count on, while the 64 passed with it is the space the buffer has.
  uint32_t in_use = 4;
  uint8_t data[300];
  for (int i = 0; i < 300; i++) data[i] = (uint8_t)i;
  const uint8_t date[6] = {0x26, 0x12, 0x19, 0x18, 0x30, 0x00};
  ASSERT_EQ(lif_create_file(image.data(), 64, &in_use, "FIRST", 0xE088, nullptr, date, data, sizeof data), LIF_VALID);
  // 300 bytes take two blocks, so 4 becomes 6.
  EXPECT_EQ(in_use, 6u);
  EXPECT_EQ(lif_create_file(image.data(), 64, &in_use, "FIRST", 0xE088, nullptr, nullptr, data, 1), LIF_EXISTS);
  // Lower case and an inner space are accepted in a name; the leading space in the next call is
  // not.
  EXPECT_EQ(lif_create_file(image.data(), 64, &in_use, "bad name", 0xE088, nullptr, nullptr, data, 1), LIF_VALID);
  EXPECT_EQ(lif_create_file(image.data(), 64, &in_use, " LEAD", 0xE088, nullptr, nullptr, data, 1), LIF_CORRUPT);
  // FFFF marks the end of the directory and 0 a purged entry, so neither can be the type of a
  // file.
  EXPECT_EQ(lif_create_file(image.data(), 64, &in_use, "X", 0xFFFF, nullptr, nullptr, data, 1), LIF_CORRUPT);
  EXPECT_EQ(lif_create_file(image.data(), 64, &in_use, "X", 0, nullptr, nullptr, data, 1), LIF_CORRUPT);
  EXPECT_EQ(lif_create_file(nullptr, 64, &in_use, "X", 1, nullptr, nullptr, data, 1), LIF_BAD_SIZE);
  // A file without data still gets at least one block, since the check below would call a zero
  // length corrupt.
  EXPECT_EQ(lif_create_file(image.data(), 64, &in_use, "HUGE", 1, nullptr, nullptr, nullptr, 0), LIF_VALID);

  lif_volume_info_t info;
  ASSERT_EQ(lif_volume_info(image.data(), in_use, &info), LIF_VALID);
  EXPECT_EQ(info.files, 3u);
  lif_entry_t e;
  // Starts at 9 so that the 0 expected below must have been written by the search.
  uint32_t index = 9;
  ASSERT_TRUE(lif_find_file(image.data(), &info, "FIRST", &e, &index));
  EXPECT_EQ(index, 0u);
  EXPECT_STREQ(e.name, "FIRST     ");
  EXPECT_EQ(e.start, 4u);
  EXPECT_EQ(e.length, 2u);
  EXPECT_EQ(memcmp(e.date, date, 6), 0);
  // With no implementation bytes given, 80 01 is stored.
  EXPECT_EQ(e.implementation[0], 0x80);
  EXPECT_EQ(e.implementation[1], 0x01);
  EXPECT_EQ(memcmp(image.data() + 4 * 256, data, sizeof data), 0);
  EXPECT_EQ(image[4 * 256 + 300], 0);  // the rest of the last block is zeroed
  // A shorter name that is only the beginning of a stored one does not match.
  EXPECT_FALSE(lif_find_file(image.data(), &info, "FIRS", &e, &index));

  EXPECT_EQ(lif_purge_file(image.data(), in_use, "FIRST"), LIF_VALID);
  EXPECT_EQ(lif_purge_file(image.data(), in_use, "FIRST"), LIF_NOT_FOUND);
  ASSERT_EQ(lif_volume_info(image.data(), in_use, &info), LIF_VALID);
  EXPECT_FALSE(lif_find_file(image.data(), &info, "FIRST", &e, &index));
  EXPECT_EQ(info.purged, 1u);

  // The purged entry and its blocks are taken first.
  uint32_t start = 0, slot = 0;
  ASSERT_EQ(lif_find_free(image.data(), in_use, 2, &start, &slot), LIF_VALID);
  EXPECT_EQ(start, 4u);
  EXPECT_EQ(slot, 0u);
  EXPECT_EQ(lif_find_free(image.data(), in_use, 0, &start, &slot), LIF_BAD_SIZE);
  // 60 blocks are all that follow the directory, 4 to 63, and two files still hold some of them.
  EXPECT_EQ(lif_find_free(image.data(), in_use, 60, &start, &slot), LIF_NO_SPACE);
  // The space is now 8 blocks. The 257 bytes of "LATE" need two and fit the purged gap at 4;
  // "OVER" needs two more, which would lie past the end.
  EXPECT_EQ(lif_create_file(image.data(), 8, &in_use, "LATE", 1, nullptr, nullptr, data, 257), LIF_VALID);
  EXPECT_EQ(lif_create_file(image.data(), 8, &in_use, "OVER", 1, nullptr, nullptr, data, 300), LIF_NO_SPACE);
}

TEST(LifFiles, TheLastEntryTakenLeavesNoEndMarker) {
  std::vector<uint8_t> image(64 * 256);
  // One directory block holds 256 / 32 = 8 entries, which the loop below fills.
  ASSERT_EQ(lif_format_volume(image.data(), 3, 64, 1, nullptr, nullptr), LIF_VALID);
  uint32_t in_use = 3;
  uint8_t byte = 7;
  for (int i = 0; i < 8; i++)
    ASSERT_EQ(lif_create_file(image.data(), 64, &in_use, file_name(i).c_str(), 1, nullptr, nullptr,
                              &byte, 1),
              LIF_VALID)
        << i;
  lif_volume_info_t info;
  ASSERT_EQ(lif_volume_info(image.data(), in_use, &info), LIF_VALID);
  EXPECT_EQ(info.files, 8u);
  // Byte 10 of an entry is the high byte of its type, FF in an end marker.
  for (int i = 0; i < 8; i++) EXPECT_NE(image[512 + i * 32 + 10], 0xFF) << "no end marker left";
  // The directory is the limit here: 64 - 3 - 8 = 53 blocks are still free.
  EXPECT_EQ(lif_create_file(image.data(), 64, &in_use, "MORE", 1, nullptr, nullptr, &byte, 1), LIF_DIRECTORY_FULL);
}

TEST(LifFormat, RangesAndHeaderNormalising) {
  // Larger than any size tried, so 65537 is refused for the format's limit and not for want of
  // memory.
  std::vector<uint8_t> image(70000 * 256ull);
  EXPECT_EQ(lif_format_volume(image.data(), 3, 3, 1, nullptr, nullptr), LIF_BAD_SIZE);
  EXPECT_EQ(lif_format_volume(image.data(), 4, 4, 1, nullptr, nullptr), LIF_VALID);
  EXPECT_EQ(lif_format_volume(image.data(), 4, 65537, 1, nullptr, nullptr), LIF_BAD_SIZE);
  // Two blocks plus a directory of two would fill all 4 and leave none for files.
  EXPECT_EQ(lif_format_volume(image.data(), 4, 4, 2, nullptr, nullptr), LIF_BAD_HEADER);
  EXPECT_EQ(lif_format_volume(image.data(), 4, 10, 0, nullptr, nullptr), LIF_BAD_HEADER);
  // The image must at least hold the header blocks and the directory, 2 + 1 = 3, and may not
  // exceed the volume, as 11 of 10 does in the next call.
  EXPECT_EQ(lif_format_volume(image.data(), 2, 10, 1, nullptr, nullptr), LIF_BAD_SIZE);
  EXPECT_EQ(lif_format_volume(image.data(), 11, 10, 1, nullptr, nullptr), LIF_BAD_SIZE);

  uint8_t h[256] = {0x80, 0x00, 'l', 'o', 'w'};
  // Byte 18 belongs to the directory length, which now reads 4000h, or 16384 blocks; the byte is
  // expected to be cleared.
  h[18] = 0x40;
  // Fills the three geometry fields with nonsense, which must give way to the 77, 2 and 16 that
  // follow from 2464 blocks.
  for (int i = 24; i < 36; i += 4) lif_test_put32(h + i, 0x01FF01FF);
  lif_normalise_header(h, 2464);
  EXPECT_EQ(h[21], 1);
  EXPECT_EQ(h[27], 77);
  EXPECT_EQ(h[31], 2);
  EXPECT_EQ(h[35], 16);
  EXPECT_EQ(memcmp(h + 2, "      ", 6), 0);
  EXPECT_EQ(h[18], 0);
  // Without the 80 00 signature the header is left alone, so the version stays 0.
  uint8_t other[256] = {0x81};
  lif_normalise_header(other, 2464);
  EXPECT_EQ(other[21], 0);
}

}  // namespace
