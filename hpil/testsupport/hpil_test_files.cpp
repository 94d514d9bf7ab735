/*
 * Builds paths under the test temporary folder with an hpil_ prefix and copies whole binary files
 * to and from byte vectors. A file that cannot be opened reads as empty, and a write replaces
 * earlier content.
 */
#include "hpil/testsupport/hpil_test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

std::string hpil_test_path(const std::string& name) {
  return (std::filesystem::path(testing::TempDir()) / ("hpil_" + name)).string();
}

std::vector<uint8_t> hpil_test_read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void hpil_test_write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}
