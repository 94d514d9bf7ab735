// A folder of skin files for one test: KML texts and PNG pictures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class skin_files {
 public:
  explicit skin_files(const std::string& name);
  ~skin_files();
  std::string path(const std::string& name) const;
  // Writes bytes; returns the file's path.
  std::string write(const std::string& name, const std::string& data) const;
  // A PNG file holding only the signature and the header chunk of an RGBA
  // picture (all a header check reads).
  std::string png_header(const std::string& name, uint32_t width, uint32_t height) const;
  // A whole RGBA PNG of 0xAARRGGBB pixels (stored, uncompressed data).
  std::string png(const std::string& name, uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) const;
  // The same filled with one colour.
  std::string png(const std::string& name, uint32_t width, uint32_t height, uint32_t color) const;

 private:
  std::string dir_;
};

std::string png_header_bytes(uint32_t width, uint32_t height);
