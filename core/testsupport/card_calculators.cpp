/*
 * Builds calculator definitions as text in memory, so tests need no definition files on disk, and
 * reads back files that tests wrote. Both definitions give their ROM a range but no contents.
 */
#include "core/testsupport/card_calculators.h"

#include <fstream>
#include <sstream>

#include "core/classic/classic_state.h"
#include "core/calcdef/testsupport/vcd_builder.h"

std::string hp67_card_definition() {
  vcd_builder_t b;
  vcd_begin(&b, "woodstock", "hawkeye", "67", 200000.0);
  vcd_chip(&b, "woodstock_act", "act");
  vcd_rom(&b, 0, 4096, nullptr, 0);
  vcd_ram(&b, 0, 64);
  vcd_chip(&b, "woodstock_crc", "crc");
  return vcd_text(&b);
}

std::string hp65_card_definition() {
  vcd_builder_t b;
  vcd_begin(&b, "classic", "classic", "65", 196000.0, CLASSIC_VARIANT_HP65);
  vcd_chip(&b, "classic_ctc", "ctc");
  vcd_rom(&b, 0, 4096, nullptr, 0);
  vcd_ram(&b, 0, 100);
  return vcd_text(&b);
}

// Binary mode keeps line ends unchanged on Windows, so the result can be compared byte for byte.
std::string test_file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
