// Small definition texts for the definition tests.
#pragma once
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
