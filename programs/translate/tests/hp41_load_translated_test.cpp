// Loading a translated key-code listing into a synthetic HP-41: the three
// roads, the program names, the SIZE and memory checks, and the listing
// read back from RAM after the append.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "programs/hp41/hp41_listing.h"
#include "programs/hp41/testsupport/hp41_test_ram.h"
#include "programs/peripheral_services.h"
#include "programs/translate/hp41_load_translated.h"
#include "programs/translate/tests/translate_fixture.h"

namespace {

const char* const digest_1 = "00000000000000000000000000000000000000000000000000000000000000001";

bool prx_everywhere(sim_t*, int xrom, int index, const char* name) {
  return xrom == 29 && index == 20 && std::string(name) == "PRX";
}

struct Hp41Load : ::testing::Test {
  hp41_test_machine_t m;
  hp41_translated_t out;
  listing_result_t result;
  hp41_translate_target_t target{&m.calc, false};
  void SetUp() override { m.set_empty(0x100); }
  void TearDown() override { peripheral_services_install(nullptr); }
  bool load(const char* model, const std::vector<std::string>& steps, const char* digest = digest_1) {
    auto l = listing_of(model, steps);
    return hp41_load_translated(&target, l.get(), digest, &out, &result);
  }
  std::string code() const { return hex_text(out.code, (size_t)out.length); }
  // The lines of program n as the memory reader lists them.
  std::string listed(size_t n) {
    static hp41_listing_t listing;
    int lines = hp41_program_listing(&m.calc, n, &listing);
    std::string text;
    for (int i = 0; i < lines; i++) text += std::string(listing.lines[i].text) + "\n";
    return text;
  }
};

TEST_F(Hp41Load, CatalogRoadAppendsAndReadsBack) {
  // LBL A, RCL 1, +, 1 EEX 2, GSB A, RTN
  ASSERT_TRUE(load("67", {"31 25 11", "34 01", "61", "01", "43", "02", "31 22 11", "35 22"})) << result.message;
  EXPECT_EQ(result.status, 0u);
  EXPECT_STREQ(out.name, "LIBAAAB");
  EXPECT_EQ(code(), "C0 00 F8 00 4C 49 42 41 41 41 42 0B 21 40 11 1B 12 E0 00 0A 85 C0 00 0D");
  EXPECT_EQ(out.registers_needed, 2);
  EXPECT_FALSE(out.printer);
  EXPECT_FALSE(out.card_reader);
  char message[256] = "";
  ASSERT_TRUE(hp41_append_program(&m.calc, out.code, (size_t)out.length, true, message, sizeof message)) << message;
  std::string back = listed(0);
  EXPECT_EQ(back, "LBL \"LIBAAAB\"\nLBL 10\nRCL 01\n+\n1 E2\nXEQ 10\nRTN\nEND\n");
  // The canonical listing of the bytes themselves says the same.
  char* plain = hp41_listing_plain(out.code, (size_t)out.length);
  ASSERT_NE(plain, nullptr);
  std::string own = plain;
  free(plain);
  for (const char* line : {"LBL \"LIBAAAB\"", "LBL 10", "RCL 01", "XEQ 10", "RTN", "END"})
    EXPECT_NE(own.find(line), std::string::npos) << line;
  // Loaded again, the same listing gets the next free name.
  ASSERT_TRUE(load("67", {"31 25 11", "35 22"}));
  EXPECT_STREQ(out.name, "LIBAAAC");
  ASSERT_TRUE(load("67", {"31 25 11", "35 22"}, "ff"));  // too short a digest counts from 0
  EXPECT_STREQ(out.name, "LIBAAAA");
  ASSERT_TRUE(load("67", {"31 25 11", "35 22"}, "000000ff"));
  EXPECT_STREQ(out.name, "LIBAAPP");
}

TEST_F(Hp41Load, HandCheckedListingsOfThe15C55And11C) {
  // 15C: f LBL A, 2, STO 1, f LBL .5, RCL 1, GTO .5
  ASSERT_TRUE(load("15c", {"42 21 11", "2", "44 1", "42 21 .5", "45 1", "22 .5"})) << result.message;
  char message[256] = "";
  ASSERT_TRUE(hp41_append_program(&m.calc, out.code, (size_t)out.length, true, message, sizeof message)) << message;
  EXPECT_EQ(listed(0), "LBL \"LIBAAAB\"\nLBL 10\n2\nSTO 01\nLBL 25\nRCL 01\nGTO 25\nEND\n");
  // 55: 5, STO 2, x≤y? GTO 01
  ASSERT_TRUE(load("55", {"05", "33", "02", "31", "-01"})) << result.message;
  ASSERT_TRUE(hp41_append_program(&m.calc, out.code, (size_t)out.length, true, message, sizeof message)) << message;
  EXPECT_EQ(listed(1), "LBL \"LIBAAAC\"\nLBL 00\n5\nSTO 02\nX<=Y?\nGTO 00\nEND\n");
  // 11C: f LBL 5, 2, STO 1, RCL 1, ×, g x≠0?, GTO 5, g RTN
  ASSERT_TRUE(load("11c", {"42 21 5", "2", "44 1", "45 1", "20", "43 30", "22 5", "43 32"})) << result.message;
  EXPECT_EQ(code(), "C0 00 F8 00 4C 49 42 41 41 41 44 06 12 31 21 42 63 B6 00 85 C0 00 0D");
  ASSERT_TRUE(hp41_append_program(&m.calc, out.code, (size_t)out.length, true, message, sizeof message)) << message;
  EXPECT_EQ(listed(2), "LBL \"LIBAAAD\"\nLBL 05\n2\nSTO 01\nRCL 01\n*\nX#0?\nGTO 05\nRTN\nEND\n");
}

TEST_F(Hp41Load, SizeAndMemoryChecks) {
  m.set_empty(0x1F8);  // SIZE 008
  EXPECT_FALSE(load("67", {"33 11"}));
  EXPECT_EQ(result.status, 5u);
  EXPECT_STREQ(
      result.message,
      "This listing uses data registers through R30. Set SIZE 031 or higher and try again. Current SIZE is 008.");
  // Three bytes more than are free.
  int curtain = 0xC1;
  hp41_memory_info_t info{};
  for (; curtain < 0x110; curtain++) {
    m.set_empty(curtain);
    ASSERT_TRUE(hp41_memory_info(&m.calc, 0, &info));
    if (info.free_bytes >= 14) break;
  }
  ASSERT_EQ(info.free_bytes, 14);
  EXPECT_FALSE(load("67", {"01", "02", "03"}));
  EXPECT_STREQ(result.message,
               "The translated program needs 17 bytes and 14 are free. Remove programs or reduce SIZE while keeping at "
               "least 000 data registers.");
  EXPECT_TRUE(load("67", {})) << result.message;  // exactly the free bytes
}

TEST_F(Hp41Load, CardReaderRoadRefusesUntilItCanRecord) {
  target.card_reader = true;
  EXPECT_FALSE(load("97", {"-14"}));
  EXPECT_EQ(result.status, 1u);
  EXPECT_STREQ(result.message, "The bundled HP-67 or HP-97 source ROM could not be opened.");
  // Other models never take it.
  EXPECT_TRUE(load("25", {"01"})) << result.message;
}

TEST_F(Hp41Load, PrintingPrograms) {
  // Without PRX: the direct road names PRX, the catalog road the card reader.
  EXPECT_FALSE(load("97", {"01", "-14", "24"}));
  EXPECT_STREQ(result.message,
               "Step 2 (line 3), PRTX. Install a printer module providing PRX (82143A, 82160A with printer ROM, or "
               "82242A). Install the 82104A Card Reader for this listing. Use the listing on an HP-97 or load HP-41 "
               "RAW code.");
  EXPECT_EQ(result.failing_step, 1);
  EXPECT_FALSE(load("19c", {"01", "65"}));
  EXPECT_STREQ(result.message,
               "PRTX (step 2) needs PRX. Install an HP 82143A Printer, 82160A HP-IL Module with its printer ROM, or "
               "82242A Infrared Printer Module.");

  peripheral_services_t services{};
  services.rom_xrom_matches = prx_everywhere;
  peripheral_services_install(&services);
  // 1, PRT X, STO + 3, RCL 4, f FIX DSP 2, GTO 1, LBL 1, RTN
  ASSERT_TRUE(load("97", {"01", "-14", "35 -55 03", "36 04", "-11", "-63 02", "22 01", "21 01", "24"}))
      << result.message;
  EXPECT_TRUE(out.printer);
  EXPECT_STREQ(out.name, "PRXAAAB");
  EXPECT_EQ(code(), "C0 00 F8 00 50 52 58 41 41 41 42 11 A7 54 92 03 24 9C 02 B2 00 02 85 C0 00 0D");
  EXPECT_EQ(out.registers_needed, 5);
  EXPECT_STREQ(out.notes, "PRTX uses the installed HP-41 PRX function. Number entry may print differently.");

  struct row_t {
    std::vector<std::string> steps;
    const char* message;
  } rows[] = {
      {{"-14", "16 -11"}, "HP-41 printer translation cannot convert 16 (step 2)."},
      {{"-14", "16 -43", "01", "02"}, "HP-41 would skip more than one source step at step 4."},
      {{"-14", "16 -43", "-11", "-63 02"}, "HP-41 would skip more than one source step at step 3."},
      {{"-14", "16 -43"}, "A conditional at the last step would skip the HP-41 END."},
      {{"-14", "22 03"}, "Step 2 refers to missing local label 3."},
  };
  for (const row_t& r : rows) {
    auto l = listing_of("97", r.steps);
    uint8_t bytes[64];
    listing_result_t res;
    listing_result_clear(&res);
    EXPECT_EQ(hp41_translate_printing(l.get(), m.sim, bytes, sizeof bytes, nullptr, &res), 0u);
    EXPECT_STREQ(res.message, r.message);
  }
  // Without PRTX the road does not apply.
  auto plain = listing_of("97", {"01"});
  uint8_t bytes[16];
  listing_result_t res;
  listing_result_clear(&res);
  EXPECT_EQ(hp41_translate_printing(plain.get(), m.sim, bytes, sizeof bytes, nullptr, &res), 0u);
  EXPECT_STREQ(res.message, "");
}

}  // namespace
