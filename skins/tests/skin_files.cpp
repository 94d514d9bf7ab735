#include "skins/tests/skin_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

uint32_t crc32(const unsigned char* data, size_t len) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < len; i++) {
    crc ^= data[i];
    for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put32(std::string* s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s->push_back(char((v >> shift) & 0xFF));
}

}  // namespace

std::string png_header_bytes(uint32_t width, uint32_t height) {
  std::string s("\x89PNG\r\n\x1a\n", 8);
  put32(&s, 13);
  std::string chunk = "IHDR";
  put32(&chunk, width);
  put32(&chunk, height);
  chunk += std::string("\x08\x06\x00\x00\x00", 5);  // depth 8, RGBA, no interlace
  s += chunk;
  put32(&s, crc32(reinterpret_cast<const unsigned char*>(chunk.data()), chunk.size()));
  return s;
}

skin_files::skin_files(const std::string& name) {
  dir_ = (std::filesystem::path(testing::TempDir()) / ("skin_" + name)).string();
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

skin_files::~skin_files() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string skin_files::path(const std::string& name) const { return (std::filesystem::path(dir_) / name).string(); }

std::string skin_files::write(const std::string& name, const std::string& data) const {
  std::string p = path(name);
  FILE* f = fopen(p.c_str(), "wb");
  if (f != nullptr) {
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
  }
  return p;
}

std::string skin_files::png_header(const std::string& name, uint32_t width, uint32_t height) const {
  return write(name, png_header_bytes(width, height));
}
