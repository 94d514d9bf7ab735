// The HP-65 listing written into the program registers and verified, and
// the HP-95C slot listing's refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "programs/hp65/hp65_program.h"
#include "core/classic/testsupport/classic_fixture.h"
#include "programs/keyrun/listing_load.h"
#include "programs/keyrun/model_programs.h"
#include "programs/keyrun/testsupport/test_keycalc.h"

namespace {

const char* model_65(void*) { return "65"; }
// Every callback except model stays null, so the HP-65 load under test has to work on the
// simulator and cannot press keys through this table.
const key_calc_ops_t hp65_ops = {.model = model_65};

// Ties a calculator record to an opened HP-65 fixture. calc borrows fx.sim and has a null owner,
// and the destructor closes the fixture, so calc must not be used after this object is gone.
struct hp65_t {
  classic_fixture_t fx{};
  key_calc_t calc;
  hp65_t() {
    classic_fixture_open(&fx, CLASSIC_VARIANT_HP65);
    calc = key_calc_t{fx.sim, nullptr, &hp65_ops};
  }
  ~hp65_t() { classic_fixture_close(&fx); }
};

struct hp65_load_t {
  std::unique_ptr<listing_result_t> result = std::make_unique<listing_result_t>();
  uint32_t status;
};

// Parses the text and loads it into the calculator. The parse check is non-fatal, so the load
// still runs after a failed parse and its results then have to be read together with the parse
// error. The result lives on the heap and passes to the caller in the returned struct.
hp65_load_t load65(hp65_t& h, const std::string& text) {
  auto listing = std::make_unique<program_listing_t>();
  char error[256] = "";
  EXPECT_TRUE(parse_listing_text(text.c_str(), listing.get(), error, sizeof error)) << error;
  hp65_load_t run;
  run.status = hp65_load_listing(&h.calc, listing.get(), run.result.get());
  return run;
}

TEST(Hp65Load, AListingIsWrittenAndVerified) {
  hp65_t h;
  hp65_load_t run = load65(h, "model: 65\n001 32\n002 35 01\n003 41\n");
  EXPECT_EQ(run.status, 0u) << run.result->message;
  EXPECT_STREQ(run.result->message, "Loaded and verified 3 steps.");
  EXPECT_STREQ(run.result->readback, "001  32\n002  35 01\n003  41\n");
  EXPECT_EQ(run.result->steps_keyed, 3);
  EXPECT_EQ(run.result->steps_confirmed, 3);
  uint8_t codes[HP65_STEPS];
  // Looks at the program in the simulator as well as the loader's report, because the readback
  // text shows key codes and not the code numbers that were stored.
  ASSERT_TRUE(hp65_read_program(h.fx.sim, codes));
  EXPECT_EQ(codes[0], 12);  // 32 is code 12, never 39
  EXPECT_EQ(h.fx.cpu->hp65_end, 0);
}

TEST(Hp65Load, Refusals) {
  std::string hundred = "model: 65\n", hundred_one;
  for (int i = 0; i < 100; i++) hundred += "  x  41\n";
  hundred_one = hundred + "  x  41\n";
  // failing counts steps from 0 while the message counts from 1, so a bad second step gives 1 and
  // "step 2"; -1 means that no single step is blamed. run_switch goes into switch 1, where 0 lets
  // the load proceed and 1 brings the request to switch to RUN. That is the reverse of the
  // key-code test calculator, whose RUN position is 1.
  struct row_t {
    std::string text;
    uint8_t run_switch;
    uint32_t status;
    int failing;
    const char* message;
  } rows[] = {
      {hundred_one, 0, 5, -1, "The listing does not fit the HP-65's 100 program steps."},
      {"model: 25\n01 41\n", 0, 5, -1, "The listing does not fit the HP-65's 100 program steps."},
      {"model: 65\n001 41\n", 1, 6, -1, "Switch the HP-65 to RUN to replace its program."},
      {"model: 65\n001 41\n002 99\n", 0, 5, 1, "Invalid HP-65 stored code at step 2."},
      {"model: 65\n001 41\n002 33 01 02\n", 0, 5, 1, "Invalid HP-65 stored code at step 2."},
      {hundred, 0, 0, -1, "Loaded and verified 100 steps."},
  };
  for (const row_t& r : rows) {
    hp65_t h;
    h.fx.sim->switches[1] = r.run_switch;
    hp65_load_t run = load65(h, r.text);
    EXPECT_EQ(run.status, r.status) << r.message;
    EXPECT_EQ(run.result->failing_step, r.failing) << r.message;
    EXPECT_STREQ(run.result->message, r.message);
    EXPECT_EQ(h.fx.cpu->hp65_end, r.status == 0 ? 1 : 0) << r.message;  // 1 only for exactly 100 steps
  }
}

TEST(Hp95cSlot, RefusesOtherModelsSlotsAndBuffers) {
  test_keycalc_t calc("25");
  // The buffer starts non-empty so that the check for "" proves the refusal cleared it.
  char out[64] = "x";
  EXPECT_EQ(hp95c_slot_listing(&calc.calc, 'A', out, sizeof out), -1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(hp95c_slot_listing(&calc.calc, 'A', nullptr, 10), -1);
  EXPECT_EQ(hp95c_slot_listing(nullptr, 'A', out, sizeof out), -1);
  // A refusal must not leave a shadow calculator behind; the count goes up on open and down on
  // close.
  EXPECT_EQ(test_keycalc_shadows_open, 0);
}

struct hp95c_t {
  test_keycalc_t calc{"95c"};
  // Slot sizes as packed BCD and the steps of A, B and D after each other.
  hp95c_t(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
    calc.set_ram(49, a);
    calc.set_ram(50, b);
    calc.set_ram(57, c);
    calc.set_ram(60, d);
    // Six steps go into registers 19 to 24. With sizes 2, 3, 0 and 1, A owns "64" and "44", B the
    // next three from register 21, C nothing and D the last one in register 24.
    calc.store({"64", "44", "45 1", "61 22 6", "35 2", "14"}, 19);
  }
};

TEST(Hp95cSlot, ReadsOneSlotThroughAShadow) {
  hp95c_t h(0x002, 0x003, 0x000, 0x001);
  char out[256];
  EXPECT_EQ(hp95c_slot_listing(&h.calc.calc, 'B', out, sizeof out), 3);
  EXPECT_STREQ(out, "B-001  45 1\nB-002  61 22 6\nB-003  35 2\n");
  EXPECT_EQ(hp95c_slot_listing(&h.calc.calc, 'D', out, sizeof out), 1);
  EXPECT_STREQ(out, "D-001  14\n");
  EXPECT_EQ(hp95c_slot_listing(&h.calc.calc, 'C', out, sizeof out), 0);
  EXPECT_STREQ(out, "");
  // The user's calculator was not touched.
  EXPECT_TRUE(h.calc.taken.empty());
  EXPECT_FALSE(h.calc.prgm());
  EXPECT_EQ(test_keycalc_shadows_open, 0);
}

TEST(Hp95cSlot, SizesMustBeDecimalAndWithinTheCapacity) {
  // The limit applies to the sum of the slots: 198 + 2 = 200 is accepted and 199 + 2 = 201 is not.
  // With A at 198, B would start at register 19 + 198 = 217, beyond the test calculator's 64,
  // where ram() gives 0, so the accepted row checks just the returned count.
  struct row_t {
    uint64_t a, b;
    int result;
  } rows[] = {
      {0x002, 0x00A, -1},  // a units digit above 9
      {0x002, 0x0A1, -1},  // a tens digit above 9
      {0x198, 0x002, 2},   // 200 steps in all
      {0x199, 0x002, -1},  // 201
  };
  for (const row_t& r : rows) {
    hp95c_t h(r.a, r.b, 0, 0);
    char out[256] = "x";
    EXPECT_EQ(hp95c_slot_listing(&h.calc.calc, 'B', out, sizeof out), r.result) << std::hex << r.a << " " << r.b;
    if (r.result < 0) {
      EXPECT_STREQ(out, "");
    }
  }
  hp95c_t h(0x002, 0x003, 0, 0);
  char out[256];
  EXPECT_EQ(hp95c_slot_listing(&h.calc.calc, 'E', out, sizeof out), -1);
}

TEST(Hp95cListing, ProgramsAreContiguousBlocksNumberedWithinThem) {
  struct row_t {
    const char* text;
    char slot;
    uint8_t add;
    const char* message;
  } rows[] = {
      {"model: 95c\nA-001 64\nB-001 64\nA-002 64\n", 0, 0,
       "Listing line 4: each HP-95C program A through D must occupy a single block."},
      {"model: 95c\nA-001 64\nA-003 64\n", 0, 0, "Listing line 3: step number 3, expected 2."},
      {"model: 95c\nA-001 64\n", 'E', 0, "Select a program slot A through D."},
      {"model: 95c\nA-001 64\n", 'C', 0, "Select a slot named in the listing."},
  };
  for (const row_t& r : rows) {
    test_keycalc_t calc("95c");
    auto listing = std::make_unique<program_listing_t>();
    char error[256] = "";
    // Parsing has to succeed, because the refusal under test belongs to load_listing; a parse
    // error would end the test here.
    ASSERT_TRUE(parse_listing_text(r.text, listing.get(), error, sizeof error)) << error;
    load_options_t options{};
    options.slot = r.slot;
    options.add_slot = r.add;
    auto result = std::make_unique<listing_result_t>();
    EXPECT_EQ(load_listing(&calc.calc, listing.get(), &options, result.get()), 5u) << r.message;
    EXPECT_STREQ(result->message, r.message);
    // No key may have been taken: the listing and the slot choice are refused before the
    // calculator is touched.
    EXPECT_TRUE(calc.taken.empty());
  }
}

}  // namespace
