/*
 * Builds PNG files byte by byte, with no image library, in a temporary folder that lives as long
 * as its skin_files object. Pixels become raw rows, then a zlib stream, then chunks with a length
 * and a checksum, and write() puts the result on disk. The header bytes are also available alone,
 * for tests that alter or pad them.
 */
#include "skins/tests/skin_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

uint32_t crc32(const unsigned char* data, size_t len) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < len; i++) {
    crc ^= data[i];
    // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put32(std::string* s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s->push_back(char((v >> shift) & 0xFF));
}

void put_chunk(std::string* s, const std::string& type_and_data) {
  // The length leaves out the four type letters, while the checksum covers them; type_and_data
  // must therefore hold at least four bytes.
  put32(s, uint32_t(type_and_data.size() - 4));
  *s += type_and_data;
  put32(s, crc32(reinterpret_cast<const unsigned char*>(type_and_data.data()), type_and_data.size()));
}

// A zlib stream of stored blocks.
std::string zlib_stored(const std::string& data) {
  std::string z("\x78\x01", 2);
  size_t pos = 0;
  // The loop body runs once even for empty data, because the stream needs a final block. 70000
  // bytes give a block of 65535 and a last one of 4465.
  do {
    size_t n = std::min<size_t>(data.size() - pos, 65535);
    bool last = pos + n == data.size();
    z.push_back(last ? 1 : 0);
    z.push_back(char(n & 0xFF));
    z.push_back(char(n >> 8));
    z.push_back(char(~n & 0xFF));
    z.push_back(char((~n >> 8) & 0xFF));
    z.append(data, pos, n);
    pos += n;
  } while (pos < data.size());
  uint32_t a = 1, b = 0;
  for (unsigned char c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(&z, b << 16 | a);
  return z;
}

}  // namespace

std::string png_header_bytes(uint32_t width, uint32_t height) {
  std::string s("\x89PNG\r\n\x1a\n", 8);
  std::string chunk = "IHDR";
  put32(&chunk, width);
  put32(&chunk, height);
  // The length is given because the bytes include zeros, where a plain C string would end after
  // two.
  chunk += std::string("\x08\x06\x00\x00\x00", 5);  // depth 8, RGBA, no interlace
  put_chunk(&s, chunk);
  return s;
}

std::string skin_files::png(const std::string& name, uint32_t width, uint32_t height,
                            const std::vector<uint32_t>& pixels) const {
  std::string raw;
  for (uint32_t y = 0; y < height; y++) {
    // Each row starts with its filter type, 0 for unfiltered bytes.
    raw.push_back(0);
    for (uint32_t x = 0; x < width; x++) {
      uint32_t p = pixels[size_t(y) * width + x];
      // PNG wants red, green, blue, alpha: 0x80FF4020 is stored as FF 40 20 80.
      raw.push_back(char((p >> 16) & 0xFF));
      raw.push_back(char((p >> 8) & 0xFF));
      raw.push_back(char(p & 0xFF));
      raw.push_back(char(p >> 24));
    }
  }
  std::string s = png_header_bytes(width, height);
  put_chunk(&s, "IDAT" + zlib_stored(raw));
  put_chunk(&s, "IEND");
  return write(name, s);
}

std::string skin_files::png(const std::string& name, uint32_t width, uint32_t height, uint32_t color) const {
  return png(name, width, height, std::vector<uint32_t>(size_t(width) * height, color));
}

skin_files::skin_files(const std::string& name) {
  dir_ = (std::filesystem::path(testing::TempDir()) / ("skin_" + name)).string();
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

skin_files::~skin_files() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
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
