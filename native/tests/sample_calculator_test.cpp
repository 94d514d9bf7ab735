// The sample calculator that the build generates: its definition holds the
// firmware of native/sample/sample.asm, and the firmware enters numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "core/classic/testsupport/classic_asm.h"
#include "native/tests/native_test_files.h"

namespace {

// Segment patterns of the sample's characters (segments a..h = bits 0..7).
const struct {
  // One bit per lit segment: 0x06 has bits 1 and 2 set, segments b and c, which form a '1'. The
  // point has a pattern of its own, so it fills a whole display word.
  uint64_t pattern;
  char ch;
} glyphs[] = {{0x3F, '0'}, {0x06, '1'}, {0x5B, '2'}, {0x4F, '3'}, {0x66, '4'}, {0x6D, '5'},
              {0x7D, '6'}, {0x07, '7'}, {0x7F, '8'}, {0x6F, '9'}, {0x40, '-'}, {0x80, '.'}};

struct display_t {
  std::string text;  // one character per display word, trailing blanks cut
};

// Receives all display words at once and replaces the text, so display.text is the latest state
// and not a history.
void on_display(void* data, int count, const uint64_t* words) {
  std::string t;
  for (int i = 0; i < count; i++) {
    // A dark word is a blank; a lit one that matches no glyph stays '?', so an unexpected pattern
    // shows up in the comparison.
    char ch = words[i] ? '?' : ' ';
    for (const auto& g : glyphs)
      if (g.pattern == words[i]) ch = g.ch;
    t += ch;
  }
  while (!t.empty() && t.back() == ' ') t.pop_back();
  ((display_t*)data)->text = t;
}

struct sample_t {
  display_t display;
  std::string path;
  sim_t* sim = nullptr;
  chip_t* cpu = nullptr;

  // Returns false when the build folder is not set, the definition does not load or the processor
  // chip is not found. It also runs the firmware for a while, so the first display is there when
  // it returns.
  bool open() {
    std::string build = test_build_dir();
    if (build.empty()) return false;
    path = test_path(build, "vantrel/calculators/sample/sample.vcd");
    // The simulator keeps the address of display for its callbacks, so a sample_t must not be
    // moved once open.
    sim = sim_init(path.c_str(), on_display, &display);
    if (!sim) return false;
    cpu = sim_find_chip(sim, "CTC/ARC");
    sim_start(sim);
    sim_advance(sim, 200);
    return cpu != nullptr;
  }
  ~sample_t() {
    // sim is still null when open failed early. Quitting here comes before display is destroyed,
    // as members go after the destructor's body.
    if (sim) sim_quit(sim);
  }
  // Presses the key of a user key code through the definition's key map,
  // holds it and lets it go, as the key queue would.
  void key(int user_code) {
    int hw = -1, n1 = 0, n2 = 0;
    chip_t *c1 = nullptr, *c2 = nullptr;
    // A failed ASSERT leaves only key(), not the test that called it, which goes on to its own
    // checks.
    ASSERT_TRUE(calcdef_get_key_target(sim_get_calcdef(sim), user_code, &hw, &c1, &n1, &c2, &n2)) << user_code;
    sim_event(sim, cpu, EVENT_KEY, hw, 1, nullptr);
    // Time must pass both while the key is down and after it is up, so that the firmware sees two
    // presses of one key as two.
    sim_advance(sim, 100);
    sim_event(sim, cpu, EVENT_KEY, hw, 0, nullptr);
    sim_advance(sim, 100);
  }
};

TEST(SampleCalculator, DefinitionHoldsTheAssembledFirmware) {
  const char* src = getenv("VL_SOURCE_DIR");
  ASSERT_NE(src, nullptr) << "run through ctest";
  std::vector<uint8_t> asm_bytes = read_test_file(test_path(src, "native/sample/sample.asm"));
  ASSERT_FALSE(asm_bytes.empty());
  std::string source(asm_bytes.begin(), asm_bytes.end());
  classic_program_t program;
  ASSERT_TRUE(classic_assemble(source.c_str(), &program)) << program.error;

  sample_t s;
  ASSERT_TRUE(s.open()) << calcdef_last_error();
  EXPECT_STREQ(calcdef_get_model(sim_get_calcdef(s.sim)), "sample");
  ASSERT_GT(program.words.size(), 40u);
  int present = 0;
  // Counts the words that are not zero at all 4096 addresses; zero words are left out here and in
  // the count below, so the two can be compared.
  for (int a = 0; a < 4096; a++) {
    rom_word_t w = 0;
    if (sim_read_rom(s.sim, 0, (uint32_t)a, &w) && w) present++;
  }
  int nonzero = 0;
  for (const classic_rom_word_t& w : program.words) {
    // Starts at a value other than zero, so a read that stored nothing could not pass for an empty
    // word.
    rom_word_t got = 0xFFFF;
    ASSERT_TRUE(sim_read_rom(s.sim, 0, (uint32_t)w.address, &got)) << w.address;
    EXPECT_EQ(got, w.word) << "address " << std::oct << w.address;
    if (w.word) nonzero++;
  }
  // Each assembled word has matched by now, so equal counts mean that nothing else is in the ROM.
  EXPECT_EQ(present, nonzero) << "no other words in the ROM";
}

TEST(SampleCalculator, KeysEnterAndChangeTheNumber) {
  sample_t s;
  ASSERT_TRUE(s.open()) << calcdef_last_error();
  EXPECT_EQ(s.display.text, " 0.");
  s.key(11);  // 7
  EXPECT_EQ(s.display.text, " 7.");
  s.key(12);  // 8
  EXPECT_EQ(s.display.text, " 78.");
  s.key(41);  // CHS
  EXPECT_EQ(s.display.text, "-78.");
  // A second CHS takes the minus away and leaves the sign position blank again.
  s.key(41);
  EXPECT_EQ(s.display.text, " 78.");
  s.key(43);  // CLR
  EXPECT_EQ(s.display.text, " 0.");

  const int digit_codes[] = {31, 32, 33, 21, 22, 23, 11, 12, 13, 42};  // 1 to 9, 0
  for (int code : digit_codes) s.key(code);
  EXPECT_EQ(s.display.text, " 1234567890.");
  s.key(31);
  EXPECT_EQ(s.display.text, " 1234567890.") << "ten digits fill the entry";
}

TEST(SampleCalculator, PowerSwitchTurnsItOffAndStartsItAgain) {
  sample_t s;
  ASSERT_TRUE(s.open()) << calcdef_last_error();
  s.key(13);
  EXPECT_EQ(s.display.text, " 9.");
  ASSERT_TRUE(sim_set_switch(s.sim, 0, 0));  // OFF
  sim_advance(s.sim, 100);
  // All words are dark, and trimming the blanks leaves an empty string.
  EXPECT_EQ(s.display.text, "");
  ASSERT_TRUE(sim_set_switch(s.sim, 0, 1));  // ON: the firmware starts afresh
  sim_advance(s.sim, 200);
  // The 9 keyed in before is gone, which tells a fresh start from a display that was merely
  // switched back on.
  EXPECT_EQ(s.display.text, " 0.");
}

}  // namespace
