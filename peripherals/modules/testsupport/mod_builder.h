// Module files made by tests: synthetic pages, written into a temporary folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct mod_build_page_t {
  uint8_t page = 0x1F;
  uint8_t page_group = 0;
  uint8_t bank = 1;
  uint8_t bank_group = 0;
  uint8_t ram = 0;
  uint8_t write_protect = 0;
  uint8_t fat = 0;
  std::vector<uint16_t> words;  // up to 4096, the rest zero
};

struct mod_build_t {
  std::string magic = "MOD1";
  std::string title = "Test Module";
  std::string name;
  uint8_t category = 0;
  uint8_t hardware = 0;
  uint8_t mem_modules = 0;
  uint8_t xmem_modules = 0;
  uint8_t bank_setting = 0;
  std::vector<mod_build_page_t> pages;
};

std::vector<uint8_t> mod_build_bytes(const mod_build_t& build);
// A fresh folder under the system's temporary folder, removed by the destructor.
struct mod_temp_dir_t {
  std::string path;
  mod_temp_dir_t();
  ~mod_temp_dir_t();
  // Writes the bytes as a file of the folder and returns its path.
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;
};
// A page whose word n is (n * step + seed) & 0x3FF.
std::vector<uint16_t> mod_pattern_words(uint16_t seed, uint16_t step = 7);
// Pages of a .rom image (8192 bytes each): page p's table names XROM
// xroms[p]; xrom < 0 makes a page without a table whose first two words
// are zero.
std::vector<uint8_t> rom_build_image(const std::vector<int>& xroms);
