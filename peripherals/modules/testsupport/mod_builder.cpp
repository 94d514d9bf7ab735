/*
 * Builds module files and ROM images as bytes in memory and puts them into a temporary folder for
 * the tests. A module file is a zero-filled header followed by one record per page. A ROM image is
 * plain big-endian words without a header. The field values are written as given, so a test can
 * also build a faulty file. The folder lives as long as its mod_temp_dir_t object, and the paths
 * returned by write() are valid only until then.
 */
#include "peripherals/modules/testsupport/mod_builder.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "peripherals/modules/mod_file.h"

std::vector<uint8_t> mod_build_bytes(const mod_build_t& s) {
  bool mod2 = s.magic == "MOD2";
  std::vector<uint8_t> out(MOD_HEADER_SIZE, 0);
  // The copies are cut to the width of their fields. Shorter texts leave the zeros of the header
  // behind them.
  memcpy(&out[0], s.magic.data(), s.magic.size() < 5 ? s.magic.size() : 5);
  memcpy(&out[5], s.title.data(), s.title.size() < 50 ? s.title.size() : 50);
  memcpy(&out[65], s.name.data(), s.name.size() < 20 ? s.name.size() : 20);
  out[690] = s.category;
  out[691] = s.hardware;
  out[692] = s.mem_modules;
  out[693] = s.xmem_modules;
  out[696] = (uint8_t)s.pages.size();
  out[697] = s.bank_setting;
  for (const mod_build_page_t& p : s.pages) {
    std::vector<uint8_t> rec(36, 0);
    snprintf((char*)rec.data(), 20, "PAGE");
    rec[29] = p.page;
    rec[30] = p.page_group;
    rec[31] = p.bank;
    rec[32] = p.bank_group;
    rec[33] = p.ram;
    rec[34] = p.write_protect;
    rec[35] = p.fat;
    uint16_t words[MOD_PAGE_WORDS] = {0};
    // Missing words stay zero, and words beyond a full page are dropped.
    for (size_t i = 0; i < p.words.size() && i < MOD_PAGE_WORDS; i++) words[i] = p.words[i];
    if (mod2) {
      // MOD2 stores each word in two bytes, high byte first; otherwise four words are packed into
      // five bytes.
      for (uint16_t w : words) {
        rec.push_back((uint8_t)(w >> 8));
        rec.push_back((uint8_t)w);
      }
    } else {
      uint8_t image[MOD_PAGE_BYTES];
      mod_pack_words(words, image);
      rec.insert(rec.end(), image, image + MOD_PAGE_BYTES);
    }
    rec.resize(rec.size() + MOD_CUSTOM_SIZE, 0);
    out.insert(out.end(), rec.begin(), rec.end());
  }
  return out;
}

mod_temp_dir_t::mod_temp_dir_t() {
  std::random_device random;
  std::error_code ec;
  for (int tries = 0; tries < 100; tries++) {
    auto p = std::filesystem::temp_directory_path(ec) / ("vl-mod-test-" + std::to_string(random()));
    // False if the folder already exists, so only a newly made one is used. Otherwise another
    // random name is tried.
    if (std::filesystem::create_directory(p, ec)) {
      path = p.string();
      return;
    }
  }
}

mod_temp_dir_t::~mod_temp_dir_t() {
  std::error_code ec;
  // The variant with an error code doesn't throw, which matters in a destructor.
  std::filesystem::remove_all(path, ec);
}

std::string mod_temp_dir_t::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::string file = (std::filesystem::path(path) / name).string();
  FILE* f = fopen(file.c_str(), "wb");
  if (f) {
    // An empty vector still creates the file, with a length of 0. An existing file is replaced.
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  return file;
}

std::vector<uint16_t> mod_pattern_words(uint16_t seed, uint16_t step) {
  std::vector<uint16_t> w(MOD_PAGE_WORDS);
  // The mask keeps words to ten bits: seed 0x3FF and step 1 give 0x3FF, 0, 1.
  for (int i = 0; i < MOD_PAGE_WORDS; i++) w[i] = (uint16_t)((i * step + seed) & 0x3FF);
  return w;
}

std::vector<uint8_t> rom_build_image(const std::vector<int>& xroms) {
  std::vector<uint8_t> out(xroms.size() * 8192, 0);
  for (size_t p = 0; p < xroms.size(); p++) {
    uint8_t* page = &out[p * 8192];
    // Fills low bytes only, so the words stay valid, and adds p so that pages differ. Words 0 and
    // 1 are left at zero, which for a negative XROM means no function table.
    for (int n = 2; n < 4096; n++) page[2 * n + 1] = (uint8_t)(n * 3 + p);
    if (xroms[p] >= 0) {
      page[1] = (uint8_t)xroms[p];
      page[3] = 1;
    }
    page[2 * 0xFFE + 1] = 1;  // revision "AB-" ...
    page[2 * 0xFFD + 1] = 2;
    page[2 * 0xFFC + 1] = 45;
    page[2 * 0xFFB + 1] = 32;
  }
  return out;
}
