// Small definition texts for the definition tests.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/calcdef/calcdef_record.h"

// A Nut/Coconut definition head and a processor chip with a clock.
inline const char* kNutHead = R"(<calcdef version="1.0" arch="nut" platform="coconut" model="41c">)";

inline std::string vcd_def(const std::string& body, const char* head = kNutHead) {
  return std::string("<?xml version=\"1.0\"?>\n") + head + "\n" + body + "\n</calcdef>\n";
}

// A nut_cpu chip with a clock and the given inner elements.
inline std::string nut_chip(const std::string& inner = "") {
  return "<chip type=\"nut_cpu\" id=\"cpu\"><inst_clock freq=\"6300\"/>" + inner + "</chip>";
}

inline calcdef_t* load_text(const std::string& text) {
  return calcdef_load_memory(nullptr, "test.vcd", text.data(), text.size());
}

// A folder of its own for one test, removed afterwards.
struct temp_dir_t {
  std::filesystem::path path;
  temp_dir_t() {
    path = std::filesystem::temp_directory_path() /
           ("vl-calcdef-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~temp_dir_t() { std::filesystem::remove_all(path); }
  std::string file(const std::string& name, const std::string& text = "x") const {
    std::ofstream(path / name, std::ios::binary) << text;
    return (path / name).string();
  }
  std::string at(const std::string& name) const { return (path / name).string(); }
};

