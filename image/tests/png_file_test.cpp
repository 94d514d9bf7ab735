/*
 * Checks loading and saving PNG pictures through real files in a temporary folder. Pictures are
 * encoded in memory, stored with write_bytes and read back through png_load_beside, or written and
 * read whole with png_encode_file and png_decode_file. A test constructs temp_dir_t first, because
 * that creates the folder its paths point into; the destructor removes it again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "image/png/png_encode.h"
#include "image/png/png_file.h"
#include "image/tests/png_test_util.h"

using namespace codec_test;
namespace fs = std::filesystem;

namespace {

struct temp_dir_t {
  fs::path path;
  temp_dir_t() {
    path = fs::temp_directory_path() / ("vl_png_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The path repeats when the seed and test name do, so anything left there is cleared first.
    fs::remove_all(path);
    fs::create_directories(path / "skin");
  }
  ~temp_dir_t() { fs::remove_all(path); }
  std::string at(const char* name) const { return (path / name).string(); }
};

void write_bytes(const std::string& path, const bytes_t& data) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), (std::streamsize)data.size());
}

bytes_t grey_png(uint32_t w, uint32_t h) {
  bytes_t px(w * h, 0x80);
  uint8_t* out = nullptr;
  size_t n = 0;
  // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and cannot be used
  // in a function that has a result.
  EXPECT_EQ(png_encode_memory(&out, &n, px.data(), w, h, PNG_COLOR_GREY, 8), 0u);
  bytes_t file(out, out + n);
  png_free(out);
  return file;
}

}  // namespace

TEST(PngFile, LoadBesideGivesArgbWords) {
  temp_dir_t dir;
  const bytes_t rgba = {1, 2, 3, 4, 250, 251, 252, 253, 9, 8, 7, 0};
  uint8_t* out = nullptr;
  size_t n = 0;
  ASSERT_EQ(png_encode_memory(&out, &n, rgba.data(), 3, 1, PNG_COLOR_RGBA, 8), 0u);
  write_bytes(dir.at("skin/face.png"), bytes_t(out, out + n));
  png_free(out);

  uint32_t w = 0, h = 0;
  // The first path only supplies the folder: calc.kml is never created, and face.png is found next
  // to it.
  uint32_t* px = png_load_beside(dir.at("skin/calc.kml").c_str(), "face.png", &w, &h);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 3u);
  EXPECT_EQ(h, 1u);
  // R, G, B, A bytes become 0xAARRGGBB words, so 1, 2, 3, 4 reads as 0x04010203. The last pixel
  // shows that colour is kept even under alpha 0.
  EXPECT_EQ(px[0], 0x04010203u);
  EXPECT_EQ(px[1], 0xFDFAFBFCu);
  EXPECT_EQ(px[2], 0x00090807u);
  png_free(px);
}

TEST(PngFile, LoadBesideRefusals) {
  temp_dir_t dir;
  const std::string base = dir.at("skin/calc.kml");
  // Starting at 1 shows that a refused load sets the sizes to 0.
  uint32_t w = 1, h = 1;
  write_bytes(dir.at("skin/empty.png"), {});
  // The width limit is tested from both sides: 4097 is refused, 4096 loads.
  write_bytes(dir.at("skin/wide.png"), grey_png(4097, 1));
  write_bytes(dir.at("skin/widest.png"), grey_png(4096, 1));
  write_bytes(dir.at("skin/broken.png"), bytes_t(100, 0));
  bytes_t big = grey_png(2, 2);
  write_bytes(dir.at("skin/big.png"), big);
  // Growing the file leaves a valid picture at its start, so the one byte over the limit is the
  // only reason to refuse it.
  fs::resize_file(dir.at("skin/big.png"), PNG_PICTURE_FILE_MAX + 1);
  write_bytes(dir.at("skin/limit.png"), big);
  fs::resize_file(dir.at("skin/limit.png"), PNG_PICTURE_FILE_MAX);  // trailing bytes after IEND are ignored

  EXPECT_EQ(png_load_beside(base.c_str(), nullptr, &w, &h), nullptr);
  EXPECT_EQ(png_load_beside(base.c_str(), "", &w, &h), nullptr);
  EXPECT_EQ(png_load_beside(base.c_str(), "missing.png", &w, &h), nullptr);
  EXPECT_EQ(png_load_beside(base.c_str(), "empty.png", &w, &h), nullptr);
  EXPECT_EQ(png_load_beside(base.c_str(), "big.png", &w, &h), nullptr);
  EXPECT_EQ(png_load_beside(base.c_str(), "wide.png", &w, &h), nullptr);
  EXPECT_EQ(png_load_beside(base.c_str(), "broken.png", &w, &h), nullptr);
  EXPECT_EQ(w, 0u);
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(png_load_beside(base.c_str(), std::string(4096, 'x').c_str(), &w, &h), nullptr);

  uint32_t* px = png_load_beside(base.c_str(), "widest.png", &w, &h);
  EXPECT_NE(px, nullptr);
  EXPECT_EQ(w, 4096u);
  png_free(px);
  px = png_load_beside(base.c_str(), "limit.png", &w, &h);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(px[0], 0xFF808080u);
  png_free(px);
}

TEST(PngFile, WholeFiles) {
  temp_dir_t dir;
  const bytes_t rgb = {10, 20, 30, 40, 50, 60};
  ASSERT_EQ(png_encode_file(dir.at("a.png").c_str(), rgb.data(), 2, 1, PNG_COLOR_RGB, 8), 0u);
  uint8_t* px = nullptr;
  uint32_t w = 0, h = 0;
  ASSERT_EQ(png_decode_file(&px, &w, &h, dir.at("a.png").c_str(), PNG_COLOR_RGB, 8), 0u);
  EXPECT_EQ(bytes_t(px, px + 6), rgb);
  png_free(px);
  EXPECT_EQ(png_decode_file(&px, &w, &h, dir.at("none.png").c_str(), PNG_COLOR_RGB, 8), 78u);
  // The parent folders do not exist and are not created, so the write fails with 79.
  EXPECT_EQ(png_write_file(dir.at("no/such/folder.png").c_str(), rgb.data(), rgb.size()), 79u);
}
