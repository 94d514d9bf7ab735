/*
 * Checks how breakpoint texts become bank and address pairs, how the HP-41 name table answers in
 * both directions, and how adding, toggling and describing act on a simulator's breakpoint list.
 * The HP-41 list and parsing tests share a fixture whose debug target joins a fresh simulator to
 * one stub host, through which module function names are looked up. Banks are counted from zero in
 * the list and from one in texts, with -1 for an entry that holds in all banks. Several tests
 * build on the list their earlier steps left, so the order of the calls inside them matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/debug/breakpoint.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/testsupport/fake_processor.h"
#include "debugger/breakpoint_text.h"
#include "debugger/hp41_functions.h"

namespace {

// Module functions of a pretend HP-41: "ONE" in one place, "TWICE" in two.
bool find_module_function(void*, const char* name, int32_t* bank, uint32_t* address) {
  // The bank is zero-based here: 2 is the bank that a text writes as "3#", which is why "@ONE" and
  // "3#@ONE" give the same result below.
  if (strcmp(name, "ONE") == 0) {
    *bank = 2;
    *address = 0x8123;
    return true;
  }
  return false;  // "TWICE" is ambiguous, everything else unknown
}

const debug_host_ops_t module_host = {.rom_function_find = find_module_function};

struct Hp41Breakpoints : ::testing::Test {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  debug_target_t target;
  void SetUp() override {
    target.sim = sim;
    target.host = &module_host;
  }
  void TearDown() override { sim_quit(sim); }
};

TEST_F(Hp41Breakpoints, AddressTexts) {
  // A prefix is one more than the stored bank, so "2#5100" gives bank 1, and a text without a
  // prefix gives -1. Prefixes 0 and 5 are refused while 1 and 4 pass. A trailing "o" makes the
  // digits octal: "177777o" is 0xFFFF, the last address, and "200000o" is one beyond it.
  struct {
    const char* text;
    bool ok;
    int32_t bank;
    uint32_t address;
  } rows[] = {
      {"2#5100", true, 1, 0x5100},
      {"50400o", true, -1, 050400},
      {"  11b9", true, -1, 0x11B9},
      {"1#FFFF", true, 0, 0xFFFF},
      {"4#0", true, 3, 0},
      {"5#5100", false, 0, 0},
      {"0#5100", false, 0, 0},
      {"#5100", false, 0, 0},
      {"2#", false, 0, 0},
      {"", false, 0, 0},
      {"10000", false, 0, 0},                // beyond the 16-bit address space
      {"177777o", true, -1, 0xFFFF},
      {"200000o", false, 0, 0},
      {"0000000000000001o", false, 0, 0},  // 16 digits before the "o"
      {"000000000000001o", true, -1, 1},   // 15 digits
      {"50480o", false, 0, 0},             // not octal, and not a name
      {"mean", true, -1, 0x11B9},
      {"MEAN", true, -1, 0x11B9},
      {"3#stdev", true, 2, 0x11B2},
      {"@ONE", true, 2, 0x8123},
      {"3#@ONE", true, 2, 0x8123},
      {"@TWICE", false, 0, 0},
      {"ONE", true, 2, 0x8123},
  };
  for (const auto& row : rows) {
    // No row expects bank 99, so a parse that succeeds without storing a bank is noticed.
    int32_t bank = 99;
    uint32_t address = 0;
    EXPECT_EQ(breakpoint_parse(&target, row.text, &bank, &address), row.ok) << row.text;
    // The bank and address of a refused text are not compared; the zeros in those rows only fill
    // the table.
    if (!row.ok) continue;
    EXPECT_EQ(bank, row.bank) << row.text;
    EXPECT_EQ(address, row.address) << row.text;
  }
}

TEST_F(Hp41Breakpoints, NamesWithoutAKnownAddressAreSaidSo) {
  int32_t bank;
  uint32_t address;
  char message[128];
  // A name can be in the table and still have no address. That result is kept apart from an
  // unknown name, and each gets its own message, which repeats the name as it was typed.
  EXPECT_EQ(hp41_function_lookup("XROM", &address), HP41_NAME_NO_ADDRESS);
  EXPECT_FALSE(breakpoint_parse(&target, "xrom", &bank, &address, message, sizeof message));
  EXPECT_STREQ(message, "The address of the HP-41 entry point xrom is not known.");
  EXPECT_FALSE(breakpoint_parse(&target, "nosuch", &bank, &address, message, sizeof message));
  EXPECT_STREQ(message, "nosuch is not an address or a known name.");
}

TEST(Hp41FunctionTable, NamesAndFirstNameByAddress) {
  struct {
    const char* name;
    uint32_t address;
  } rows[] = {{"ADATE", 0x5B6E}, {"CLOCK", 0x5634}, {"OFF", 0x11C8},    {"MEAN", 0x11B9},   {"STDEV", 0x11B2},
              {"GENNUM", 0x05E8}, {"SSTCAT", 0x0BB4}, {"TOPOL", 0x1D49}, {"XPACK", 0x2000}, {"PACKN", 0x2000},
              {"NOPRT", 0x015B}, {"XCUTE", 0x015B}, {"GSB000", 0x23FA}, {"GSB256", 0x23FA}};
  for (const auto& row : rows) {
    uint32_t a = 0;
    EXPECT_TRUE(hp41_function_address(row.name, &a)) << row.name;
    EXPECT_EQ(a, row.address) << row.name;
  }
  const char* name = nullptr;
  // Several names may share one address, so the way back from an address has to settle on one:
  // 0x2000 is both XPACK and PACKN and must answer XPACK.
  struct {
    uint32_t address;
    const char* first;
  } shared[] = {{0x2000, "XPACK"}, {0x015B, "NOPRT"}, {0x23FA, "GSB000"}};
  for (const auto& row : shared) {
    EXPECT_TRUE(hp41_function_name(row.address, &name));
    EXPECT_STREQ(name, row.first);
  }
  EXPECT_FALSE(hp41_function_name(0x1234, &name));
  EXPECT_FALSE(hp41_function_address("", nullptr));
  // Both ends of the table are pinned, so an entry added before ADATE or after TOPOL fails here.
  EXPECT_STREQ(hp41_function_table[0].name, "ADATE");
  EXPECT_STREQ(hp41_function_table[HP41_FUNCTION_COUNT - 1].name, "TOPOL");
}

TEST_F(Hp41Breakpoints, AddTextReportsWhetherTheEntryIsInTheList) {
  nut_cpu_of_sim(sim)->pc = 0x0400;
  EXPECT_TRUE(breakpoint_add_text(&target, "  "));  // the program counter
  EXPECT_EQ(sim_breakpoint_count(sim), 1);
  // The loop ends on the count rather than the address, so an address that adds no entry only
  // costs another pass.
  for (uint32_t a = 1; sim_breakpoint_count(sim) < BREAKPOINT_MAX; a++) sim_set_breakpoint(sim, a);
  EXPECT_FALSE(breakpoint_add_text(&target, "2#5100"));
  // The program counter has to move first: 0x0400 already has an entry, and a text for an existing
  // entry succeeds even when the list is full.
  nut_cpu_of_sim(sim)->pc = 0x0500;
  EXPECT_FALSE(breakpoint_add_text(&target, ""));  // full list: not added, not reported as added
  nut_cpu_of_sim(sim)->pc = 0x0400;
  sim_breakpoint_set_enabled(sim, 0, false);
  EXPECT_TRUE(breakpoint_add_text(&target, ""));  // an existing entry is enabled again
  bool on = false;
  int32_t bank;
  uint32_t address;
  // The entry is searched by address and bank. Bank 0 shows that an empty text takes the program
  // counter's own bank, not -1, and the break leaves its enabled flag in `on`.
  for (int i = 0; i < sim_breakpoint_count(sim); i++)
    if (sim_breakpoint_get(sim, i, &address, &bank, &on) && address == 0x400 && bank == 0) break;
  EXPECT_TRUE(on);
  EXPECT_FALSE(breakpoint_add_text(&target, "zz#1"));
}

TEST_F(Hp41Breakpoints, ToggleCyclesEveryBankEntryThenAddsTheRowsBank) {
  sim_set_breakpoint(sim, 0x1000);
  struct {
    breakpoint_toggle_t result;
    int count;
  } steps[] = {{BREAKPOINT_DISABLED, 1}, {BREAKPOINT_REMOVED, 0}, {BREAKPOINT_ADDED, 1}, {BREAKPOINT_DISABLED, 1}};
  // The steps share one list. The entry for all banks is disabled and then removed by toggles on a
  // row of bank 1; only the third toggle, finding nothing, adds an entry.
  for (const auto& step : steps) {
    EXPECT_EQ(breakpoint_toggle(&target, 1, 0x1000), step.result);
    EXPECT_EQ(sim_breakpoint_count(sim), step.count);
  }
  int32_t bank;
  sim_breakpoint_get(sim, 0, nullptr, &bank, nullptr);
  // The new entry carries the bank of the toggled row, not the -1 of the entry that was removed.
  EXPECT_EQ(bank, 1);
  for (uint32_t a = 0; sim_breakpoint_count(sim) < BREAKPOINT_MAX; a++) sim_set_breakpoint(sim, a);
  EXPECT_EQ(breakpoint_toggle(&target, 0, 0xF000), BREAKPOINT_LIST_FULL);
}

TEST_F(Hp41Breakpoints, DescriptionsUseTheListingLine) {
  // The same address with another bank is a separate entry, so the list now holds indexes 0 and 1.
  sim_set_breakpoint_bank(sim, 0x11B9, -1);
  sim_set_breakpoint_bank(sim, 0x11B9, 2);
  sim_breakpoint_set_enabled(sim, 1, false);
  char text[160];
  ASSERT_TRUE(breakpoint_describe(&target, 0, text, sizeof text));
  EXPECT_EQ(std::string(text).substr(0, 6), "11B9: ");
  EXPECT_NE(strstr(text, "[MEAN]"), nullptr);
  EXPECT_NE(strstr(text, " (all banks)"), nullptr);
  ASSERT_TRUE(breakpoint_describe(&target, 1, text, sizeof text));
  EXPECT_EQ(std::string(text).substr(0, 8), "3#11B9: ");
  EXPECT_NE(strstr(text, " (disabled)"), nullptr);
  EXPECT_FALSE(breakpoint_describe(&target, 2, text, sizeof text));
  // The index is valid, but 8 bytes cannot hold the description, and that is reported as failure.
  EXPECT_FALSE(breakpoint_describe(&target, 0, text, 8));
}

TEST(WoodstockBreakpoints, NamesAreOnlyModuleFunctionsAndTextsAreLowerCase) {
  sim_t* sim = fake_sim_new(nullptr, ARCH_WOODSTOCK);
  sim->platform = PLATFORM_WOODSTOCK;
  debug_target_t target;
  target.sim = sim;
  target.host = &module_host;
  int32_t bank;
  uint32_t address;
  // The same text parses on the HP-41 through its built-in names, which must not apply to this
  // platform.
  EXPECT_FALSE(breakpoint_parse(&target, "mean", &bank, &address));
  EXPECT_TRUE(breakpoint_parse(&target, "3fff", &bank, &address));
  EXPECT_FALSE(breakpoint_parse(&target, "4000", &bank, &address));  // the fake's ROM ends there
  sim_set_breakpoint_bank(sim, 0x2ab, -1);
  sim_set_breakpoint_bank(sim, 0x2ab, 1);
  sim_breakpoint_set_enabled(sim, 1, false);
  char text[64];
  ASSERT_TRUE(breakpoint_describe(&target, 0, text, sizeof text));
  // The whole text is compared: four lower-case digits, with neither a listing line nor an "(all
  // banks)" note.
  EXPECT_STREQ(text, "02ab");
  ASSERT_TRUE(breakpoint_describe(&target, 1, text, sizeof text));
  EXPECT_STREQ(text, "2#02ab (disabled)");
  sim_quit(sim);
}

}  // namespace
