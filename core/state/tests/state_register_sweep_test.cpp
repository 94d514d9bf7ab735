// Random in-width values in the registers of saved files: the reader either
// refuses the file or the machine it restores runs 10,000 instructions
// (under the sanitizer build, without a fault).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "core/state/state_reader.h"
#include "core/state/tests/state_fixtures.h"

namespace {

struct reg_line_t {
  size_t data_at;   // first character of the data value
  size_t data_len;
  int width;
};

// The data values of the reg lines with the widths of their registers.
std::vector<reg_line_t> reg_lines(sim_t* sim, const std::string& text) {
  std::vector<reg_line_t> out;
  chip_t* chip = nullptr;
  size_t at = 0;
  while ((at = text.find('<', at)) != std::string::npos) {
    if (text.compare(at, 12, "<chip name=\"") == 0) {
      size_t q = text.find('"', at + 12);
      std::string name = text.substr(at + 12, q - at - 12);
      chip = sim_find_chip(sim, name.c_str());
    } else if (text.compare(at, 11, "<reg name=\"") == 0 && chip) {
      size_t q = text.find('"', at + 11);
      std::string name = text.substr(at + 11, q - at - 11);
      int reg = sim_find_chip_register(sim, chip, name.c_str());
      const register_descriptor_t* rd = sim_get_register_info(sim, chip, reg);
      size_t d = text.find("data=\"", at) + 6;
      size_t e = text.find('"', d);
      if (rd) out.push_back({d, e - d, rd->width});
    }
    at++;
  }
  return out;
}

std::string hex(uint64_t v) {
  char buf[24];
  snprintf(buf, sizeof buf, "%llx", (unsigned long long)v);
  return buf;
}

TEST(StateRegisterSweep, RandomInWidthValuesAreRefusedOrRunSafely) {
  std::mt19937_64 random(21);
  std::string dir = state_test_folder("sweep");
  for (const state_fixture_t& f : state_fixtures()) {
    SCOPED_TRACE(f.family);
    sim_t* sim = state_fixture_sim(f);
    ASSERT_NE(sim, nullptr);
    for (int i = 0; i < 50; i++) sim_single_instruction(sim);
    std::string text = state_text_of(sim, dir + "/base.vst");
    std::vector<reg_line_t> lines = reg_lines(sim, text);
    sim_quit(sim);
    ASSERT_FALSE(lines.empty());
    int accepted = 0, tried = 0;
    // Each register alone with its largest value and a random one, then
    // rounds that change one register in eight at once.
    std::vector<std::vector<std::pair<size_t, uint64_t>>> cases;
    for (size_t l = 0; l < lines.size(); l++) {
      uint64_t mask = lines[l].width >= 64 ? ~0ull : (1ull << lines[l].width) - 1;
      cases.push_back({{l, mask}});
      cases.push_back({{l, random() & mask}});
    }
    for (int round = 0; round < 40; round++) {
      std::vector<std::pair<size_t, uint64_t>> change;
      for (size_t l = 0; l < lines.size(); l++) {
        uint64_t mask = lines[l].width >= 64 ? ~0ull : (1ull << lines[l].width) - 1;
        if (random() % 8 == 0) change.push_back({l, random() & mask});
      }
      cases.push_back(change);
    }
    for (auto& change : cases) {
      std::string mutated = text;
      // From the end, so earlier positions stay valid.
      std::sort(change.begin(), change.end(), [](auto& a, auto& b) { return a.first > b.first; });
      for (auto& [l, v] : change) mutated.replace(lines[l].data_at, lines[l].data_len, hex(v));
      sim_t* fresh = state_fixture_sim(f);
      ASSERT_NE(fresh, nullptr);
      state_read_result_t result;
      tried++;
      if (state_read_memory(fresh, mutated.data(), mutated.size(), f.model, nullptr, &result)) {
        accepted++;
        for (int i = 0; i < 10000; i++) sim_single_instruction(fresh);
      }
      state_read_result_free(&result);
      sim_quit(fresh);
    }
    EXPECT_GT(accepted, 0) << tried;
  }
}

}  // namespace
