// The numbered HP-65 listing and the saved PROG text, read from the program
// registers of a Classic HP-65 processor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "programs/hp65/hp65_program.h"
#include "core/classic/testsupport/classic_fixture.h"
#include "programs/keycode/hp65_listing.h"
#include "programs/keycode/hp65_prog_listing.h"
#include "programs/keycode/register_by_name.h"

namespace {

// Each test gets a freshly opened HP-65 processor and its own folder, and both are gone after
// TearDown, so tests can damage program memory or leave files behind without affecting one
// another.
class Hp65Listing : public ::testing::Test {
 protected:
  void SetUp() override {
    classic_fixture_open(&fx, CLASSIC_VARIANT_HP65);
    // The process number keeps test processes that run at the same time out of each other's
    // folder.
    dir = std::filesystem::temp_directory_path() / ("vl-hp65-listing-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    classic_fixture_close(&fx);
    std::filesystem::remove_all(dir);
  }
  // LBL A, 1, +, RTN: the codes of the texts 23, 11, 01, 61 and 24.
  void load_program() {
    const uint8_t codes[] = {43, 30, 4, 22, 42};
    // A failed ASSERT here returns only from this helper; the calling test carries on.
    ASSERT_TRUE(apply_hp65_program(fx.sim, codes, 5));
  }
  static std::string read_file(const std::filesystem::path& p) {
    // Binary mode keeps the line ends as written, so the comparison is byte for byte.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  classic_fixture_t fx{};
  std::filesystem::path dir;
};

TEST_F(Hp65Listing, NumberedListingHoldsAllHundredSteps) {
  load_program();
  char* text = hp65_program_listing(fx.sim);
  ASSERT_NE(text, nullptr);
  std::string expected = "001  23\n002  11\n003  01\n004  61\n005  24\n";
  // The program has 5 steps, yet the listing covers all of memory: steps 6 to 100 add 95 lines of
  // the filler 35 01.
  for (int step = 6; step <= 100; step++) {
    char line[16];
    snprintf(line, sizeof line, "%03d  35 01\n", step);
    expected += line;
  }
  EXPECT_EQ(std::string(text), expected);
  // The caller owns the listing and releases it with free.
  free(text);

  // Memory that is not a well-formed program has no listing and no PROG text.
  fx.cpu->hp65_program[0] = 0;
  EXPECT_EQ(hp65_program_listing(fx.sim), nullptr);
  EXPECT_FALSE(hp65_save_program_text(fx.sim, (dir / "bad.prog").string().c_str()));
  // The refusal comes without leaving an empty or partial file.
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.prog"));
  EXPECT_EQ(hp65_program_listing(nullptr), nullptr);
}

TEST_F(Hp65Listing, SavedProgTextReadsBackAsTheSameProgram) {
  load_program();
  std::filesystem::path path = dir / "moon.prog";
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the save has to replace it.
  std::ofstream(path) << "older contents";
  ASSERT_TRUE(hp65_save_program_text(fx.sim, path.string().c_str()));
  std::string saved = read_file(path);
  // The heading counts the 5 program steps only; the 95 filler steps are not saved.
  EXPECT_EQ(saved, "PROG 5\n23\n11\n01\n61\n24\n");
  uint8_t codes[100] = {};
  // The parser returns the number of steps and turns the texts back into the processor's bytes, 23
  // into 43 for example.
  ASSERT_EQ(hp65_parse_prog_listing(saved.c_str(), codes), 5);
  const uint8_t expected[] = {43, 30, 4, 22, 42};
  for (int i = 0; i < 5; i++) EXPECT_EQ(codes[i], expected[i]) << i;

  // No file name, or a folder that does not exist: refused, nothing written.
  EXPECT_FALSE(hp65_save_program_text(fx.sim, ""));
  EXPECT_FALSE(hp65_save_program_text(fx.sim, nullptr));
  EXPECT_FALSE(hp65_save_program_text(fx.sim, (dir / "missing" / "x.prog").string().c_str()));
  // The refused saves left the earlier file as it was.
  EXPECT_EQ(read_file(path), saved);
}

}  // namespace

TEST(RegisterByName, ReadsNamedElementsOnly) {
  classic_fixture_t fx{};
  classic_fixture_open(&fx, CLASSIC_VARIANT_HP65);
  chip_t* cpu = classic_cpu_chip(fx.sim);
  ASSERT_NE(cpu, nullptr);
  uint64_t v = 0;
  EXPECT_TRUE(read_register_by_name(fx.sim, cpu, "hp65_length", 0, &v));
  EXPECT_EQ(v, 102u);
  EXPECT_TRUE(read_register_by_name(fx.sim, cpu, "hp65_program", 0, &v));
  EXPECT_EQ(v, 63u);
  v = 7;
  EXPECT_FALSE(read_register_by_name(fx.sim, cpu, "no_such_register", 0, &v));
  // An existing name is not enough: an element index far outside the register is refused as well.
  EXPECT_FALSE(read_register_by_name(fx.sim, cpu, "hp65_length", 1 << 20, &v));
  EXPECT_FALSE(read_register_by_name(fx.sim, cpu, nullptr, 0, &v));
  EXPECT_FALSE(read_register_by_name(fx.sim, nullptr, "hp65_length", 0, &v));
  classic_fixture_close(&fx);
}
