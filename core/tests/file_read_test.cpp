// Reading whole files: the size limit is checked before anything is read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/util/file_read.h"

namespace {

// The limit is inclusive: five bytes pass with a limit of 5 and fail with 4.
TEST(FileRead, LimitMissingAndContents) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vl_file_read_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "five.bin").string();
  // The length is explicit because the data contains a zero byte. The temporary stream closes at
  // the end of the statement, so the bytes are on disk before the read.
  std::ofstream(path, std::ios::binary).write("ab\0cd", 5);

  char* data = nullptr;
  size_t size = 99;
  ASSERT_EQ(file_read_all(path.c_str(), 5, &data, &size), FILE_READ_OK);
  ASSERT_EQ(size, 5u);
  EXPECT_EQ(std::string(data, 5), std::string("ab\0cd", 5));
  EXPECT_EQ(data[5], 0);  // terminated past the data
  std::free(data);

  // The failed call must itself set data to null and size to 0, since both still hold the earlier
  // result.
  EXPECT_EQ(file_read_all(path.c_str(), 4, &data, &size), FILE_READ_TOO_LARGE);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(file_read_all((dir / "missing").string().c_str(), 5, &data, &size), FILE_READ_CANNOT_OPEN);
  EXPECT_EQ(file_read_all(nullptr, 5, &data, &size), FILE_READ_CANNOT_OPEN);
  std::filesystem::remove_all(dir);
}

}  // namespace
