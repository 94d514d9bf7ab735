// Memory set-up and sim_init with a recording processor family: RAM, ROM
// words, bank groups, and the failures that leave no simulator.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/calcdef/calcdef_record.h"
#include "core/sim/sim_init.h"
#include "core/calcdef/testsupport/vcd_builder.h"

namespace {

// What the recording family saw.
struct recorder_t {
  // Writing the same bank and address twice keeps the last word here, while rom_writes counts both
  // writes. Reading with [] adds a zero entry for a key that is absent, so a test that must tell
  // "written as 0" from "not written" uses count() or the number of writes.
  std::map<std::pair<int, uint32_t>, rom_word_t> rom;  // (bank, address) -> word
  int rom_writes = 0;
  std::vector<std::string> calls;  // "new", "free", "ram B+N", "group G@A"
  bool fail_new = false;
  // A bank arrives as uint8_t, so -1 can't match and a fresh recorder refuses no ROM word. Setting
  // the bank together with refuse_rom_address picks out one word.
  int refuse_rom_bank = -1;
  uint32_t refuse_rom_address = 0;
  // Compared with the address cast to int. -1 stands for "refuse none", as the group addresses
  // here are small multiples of 4096.
  int refuse_group_address = -1;
  bool refuse_ram = false;
  int resets = 0;
};
// The entries of processor_ops_t are plain functions that receive the simulator but no test data,
// so they record into this global. It has to be reset before a load, or the calls of the previous
// one are still in it.
recorder_t rec;

// The call is noted before the refusal, so a failed creation still shows up in the log as "new".
bool rec_new(sim_t* sim) {
  rec.calls.push_back("new");
  return !rec.fail_new;
}
void rec_free(sim_t*) { rec.calls.push_back("free"); }
// A refused word returns before anything is stored: it appears neither in the map nor in
// rom_writes.
bool rec_write_rom(sim_t*, uint8_t bank, uint32_t address, const rom_word_t* word) {
  if (bank == rec.refuse_rom_bank && address == rec.refuse_rom_address) return false;
  rec.rom[{bank, address}] = *word;
  rec.rom_writes++;
  return true;
}
// A word that was not written gives false and leaves *word unchanged.
bool rec_read_rom(sim_t*, uint8_t bank, uint32_t address, rom_word_t* word) {
  auto it = rec.rom.find({bank, address});
  if (it == rec.rom.end()) return false;
  *word = it->second;
  return true;
}
// RAM like the Classic family's: 10 registers, or 100 with variant bit 0 or 1.
bool rec_create_ram(sim_t* sim, int base, int count) {
  // The request is logged before the limit is checked, so a refused RAM is in the log too. Tests
  // can therefore tell a family that said no from one that was not asked.
  rec.calls.push_back("ram " + std::to_string(base) + "+" + std::to_string(count));
  // Variant bits 0 and 1 are tested before the architecture. A classic simulator with variant 2
  // gets 100, so 0+100 fits exactly; with variant 0 the limit is 10 and the same request fails.
  // Other architectures get 1024 unless one of those bits is set.
  int limit = (sim->arch_variant & 3) ? 100 : (sim->arch == ARCH_CLASSIC ? 10 : 1024);
  return !rec.refuse_ram && base + count <= limit;
}
bool rec_set_bank_group(sim_t*, int group, uint32_t address) {
  rec.calls.push_back("group " + std::to_string(group) + "@" + std::to_string(address));
  return (int)address != rec.refuse_group_address;
}

// The table starts zeroed, so each entry not assigned here is null. A null set_bank_group is how a
// family shows that it forms no bank groups.
processor_ops_t recording_ops(bool bank_groups) {
  processor_ops_t ops = {};
  ops.new_processor = rec_new;
  ops.free_processor = rec_free;
  ops.write_rom = rec_write_rom;
  ops.read_rom = rec_read_rom;
  ops.create_ram = rec_create_ram;
  if (bank_groups) ops.set_bank_group = rec_set_bank_group;
  return ops;
}

// The simulator keeps a pointer to its table rather than a copy (FillsTheSimulator compares the
// addresses), so the tables have to live as long as any simulator started with them.
const processor_ops_t kWithGroups = recording_ops(true);
const processor_ops_t kWithoutGroups = recording_ops(false);

// Resets the recorder first, so what it holds afterwards belongs to this load. A test that
// arranges a refusal can't use this function, because the reset would wipe the arrangement.
sim_t* start(const std::string& text, const processor_ops_t* ops = &kWithGroups) {
  rec = recorder_t{};
  return sim_init_memory_with_ops("test.vcd", text.data(), text.size(), ops, nullptr, nullptr);
}

std::vector<std::string> group_calls() {
  std::vector<std::string> out;
  for (const std::string& c : rec.calls) {
    // rfind with position 0 can match at the very start only, which makes it a "starts with" test.
    if (c.rfind("group", 0) == 0) out.push_back(c);
  }
  return out;
}

// Skips the six characters of "group " and lets atoi stop at the '@': "group 3@8192" gives 3. The
// string must be one of those group_calls returns.
int group_of(const std::string& call) { return std::atoi(call.c_str() + 6); }

}  // namespace

TEST(CalcdefMemory, RomWordsAndRam) {
  vcd_builder_t b;
  vcd_begin(&b, "nut", "coconut", "41c", 6300);
  vcd_chip(&b, "nut_cpu", "cpu");
  const uint16_t words[] = {0x130, 0x3FF, 0x001};
  // Four words long with three given, so address 0x13 is left for the loader to fill. The bank
  // string "02" names banks 0 and 2 and leaves out bank 1.
  vcd_rom(&b, 0x10, 4, words, 3, "02");
  vcd_ram(&b, 0x20, 16);
  sim_t* sim = start(vcd_text(&b));
  ASSERT_NE(sim, nullptr) << calcdef_last_error();
  for (int bank : {0, 2}) {
    EXPECT_EQ((rec.rom[{bank, 0x10}]), 0x130) << bank;
    EXPECT_EQ((rec.rom[{bank, 0x11}]), 0x3FF) << bank;
    EXPECT_EQ((rec.rom[{bank, 0x12}]), 0x001) << bank;
    EXPECT_EQ((rec.rom[{bank, 0x13}]), 0) << bank;  // words the file does not give are written as 0
  }
  // Two banks of four words make 8 writes. This also shows that the zeros at 0x13 were really
  // written, since the lookup above would give 0 for an absent word as well.
  EXPECT_EQ(rec.rom_writes, 8);
  // RAM is created after the processor, before the ROM of the file's earlier memory.
  ASSERT_GE(rec.calls.size(), 2u);
  EXPECT_EQ(rec.calls[0], "new");
  // The log is decimal: base 0x20 is 32.
  EXPECT_EQ(rec.calls[1], "ram 32+16");
  EXPECT_TRUE(group_calls().empty());
  sim_quit(sim);
  // The processor is released as the last thing the family sees of a simulator.
  EXPECT_EQ(rec.calls.back(), "free");
}

TEST(CalcdefMemory, EarlierMemoryWinsWhereTheyOverlap) {
  vcd_builder_t b;
  vcd_begin(&b, "nut", "coconut", "41c", 6300);
  vcd_chip(&b, "nut_cpu", "cpu");
  // This memory covers addresses 0 to 3 and the next one 1 to 4, so they share 1 to 3.
  vcd_rom_words(&b, 0, 4, {{1, 0x111}, {2, 0x112}});
  vcd_rom_words(&b, 1, 4, {{1, 0x221}, {4, 0x224}});
  sim_t* sim = start(vcd_text(&b));
  ASSERT_NE(sim, nullptr) << calcdef_last_error();
  // Both memories give a word for address 1, 0x111 and 0x221, and the one read first stands.
  EXPECT_EQ((rec.rom[{0, 1}]), 0x111);
  // Only the first memory gives address 2. The second covers it without a word, and its filler 0
  // must not replace 0x112.
  EXPECT_EQ((rec.rom[{0, 2}]), 0x112);
  // Address 4 lies past the end of the first memory, so the second one supplies it.
  EXPECT_EQ((rec.rom[{0, 4}]), 0x224);
  sim_quit(sim);
}

TEST(CalcdefMemory, BankGroups) {
  // Builds two chips, each with two ROMs at the same addresses that differ at most in their banks.
  // The CPU's ROM is 8192 words, two 4K pages; the other chip's is 4096 words at 0x2000, one page.
  auto two_banks = [](const char* arch, const char* platform, const char* first, const char* second) {
    vcd_builder_t b;
    vcd_begin(&b, arch, platform, "67", 200000);
    vcd_chip(&b, !strcmp(arch, "nut") ? "nut_cpu" : "woodstock_act", "cpu");
    vcd_rom(&b, 0, 8192, nullptr, 0, first);
    vcd_rom(&b, 0, 8192, nullptr, 0, second);
    vcd_chip(&b, !strcmp(arch, "nut") ? "nut_rom" : "woodstock_rom_ram", "other");
    vcd_rom(&b, 0x2000, 4096, nullptr, 0, first);
    vcd_rom(&b, 0x2000, 4096, nullptr, 0, second);
    return vcd_text(&b);
  };
  // Different masks: one group per chip, set at every 4K boundary of every bank written.
  sim_t* sim = start(two_banks("nut", "coconut", "0", "1"));
  ASSERT_NE(sim, nullptr) << calcdef_last_error();
  std::vector<std::string> calls = group_calls();
  // The other chip has one page in two banks, 2 calls; the CPU has two pages in two banks, 4
  // calls. That makes 6.
  ASSERT_EQ(calls.size(), 6u);
  // Which numbers the groups get is not fixed by the test, only that the chips differ. The chip
  // read last comes first, so calls 0 and 1 belong to "other" and calls 2 to 5 to the CPU.
  int g_other = group_of(calls[0]), g_cpu = group_of(calls[2]);
  EXPECT_NE(g_other, g_cpu);
  EXPECT_EQ(calls[0], "group " + std::to_string(g_other) + "@8192");
  // The same address as the call before: one call for bank 0 and one for bank 1.
  EXPECT_EQ(calls[1], "group " + std::to_string(g_other) + "@8192");
  EXPECT_EQ(calls[2], "group " + std::to_string(g_cpu) + "@0");
  EXPECT_EQ(calls[3], "group " + std::to_string(g_cpu) + "@4096");
  // The last call is for the second page of the CPU's second bank, after its pages 0 and 4096 were
  // set for the first.
  EXPECT_EQ(calls[5], "group " + std::to_string(g_cpu) + "@4096");
  // The last word of the 8192 in bank 1. count() is used because [] would create the entry it
  // looks for.
  EXPECT_EQ((rec.rom.count({1, 8191})), 1u);
  sim_quit(sim);

  // The same mask twice: no group.
  sim = start(two_banks("nut", "coconut", "01", "01"));
  ASSERT_NE(sim, nullptr) << calcdef_last_error();
  EXPECT_TRUE(group_calls().empty());
  sim_quit(sim);
}

TEST(CalcdefMemory, WoodstockWithTwoRomBanksInOneChipLoads) {
  // The Woodstock family forms no bank groups: its two-bank ROM still loads.
  vcd_builder_t b;
  vcd_begin(&b, "woodstock", "hawkeye", "67", 200000);
  vcd_chip(&b, "woodstock_act", "act");
  const uint16_t w0[] = {0x001}, w1[] = {0x002};
  vcd_rom(&b, 0, 1024, w0, 1);
  vcd_rom(&b, 1024, 1024, w0, 1, "0");
  vcd_rom(&b, 1024, 1024, w1, 1, "1");
  // This table has no set_bank_group. The load must neither call it nor fail for lack of it, even
  // though address 1024 has different words in two banks.
  sim_t* sim = start(vcd_text(&b), &kWithoutGroups);
  ASSERT_NE(sim, nullptr) << calcdef_last_error();
  EXPECT_TRUE(group_calls().empty());
  EXPECT_EQ((rec.rom[{0, 1024}]), 0x001);
  EXPECT_EQ((rec.rom[{1, 1024}]), 0x002);
  // The first ROM names no bank and goes to bank 0 alone; it is not repeated in bank 1.
  EXPECT_EQ(rec.rom.count({1, 0}), 0u);
  sim_quit(sim);
}

TEST(CalcdefMemory, FailuresLeaveNoSimulator) {
  vcd_builder_t b;
  vcd_begin(&b, "nut", "coconut", "41c", 6300);
  vcd_chip(&b, "nut_cpu", "cpu");
  vcd_rom(&b, 0, 8192, nullptr, 0, "0");
  vcd_rom(&b, 0, 8192, nullptr, 0, "1");
  // The base is octal, 512. 512+16 is 528, below the recorder's 1024, so this RAM is refused only
  // when a case asks for it.
  vcd_ram(&b, 01000, 16);
  std::string text = vcd_text(&b);

  // The arrange functions capture nothing, so they convert to plain function pointers and act on
  // the global recorder. The expected texts mix bases: ROM and RAM addresses are octal, so word 10
  // is 00012, while the group address 4096 is hexadecimal, 1000.
  struct failure_t {
    const char* what;
    void (*arrange)();
    const char* error;
  } failures[] = {
      {"processor", [] { rec.fail_new = true; }, "cannot create the nut processor"},
      {"ROM word", [] { rec.refuse_rom_bank = 1; rec.refuse_rom_address = 012; }, "cannot initialize ROM bank 1 address 00012"},
      {"bank group", [] { rec.refuse_group_address = 4096; }, "cannot set ROM bank group at 1000"},
      {"RAM", [] { rec.refuse_ram = true; }, "cannot create RAM at 01000"},
  };
  for (const failure_t& f : failures) {
    // The reset comes before arrange, so one refusal is active per case and none carries over from
    // the case before.
    rec = recorder_t{};
    f.arrange();
    // Called directly rather than through start(), which would reset the recorder and undo the
    // arrangement.
    sim_t* sim = sim_init_memory_with_ops("test.vcd", text.data(), text.size(), &kWithGroups, nullptr, nullptr);
    EXPECT_EQ(sim, nullptr) << f.what;
    EXPECT_STREQ(calcdef_last_error(), f.error) << f.what;
    // The processor is freed after a failure at any of the four steps, including the one where
    // new_processor itself returned false.
    EXPECT_EQ(rec.calls.back(), "free") << f.what;
  }

  // RAM past what the simulator's variant allows never reaches the family
  // (the Classic family ends the process there): here the family clears the
  // variant bit that let the reader accept 100 registers.
  vcd_builder_t c;
  // Variant 2 in the definition makes the reader accept 100 registers, so the load gets as far as
  // creating the processor.
  vcd_begin(&c, "classic", "classic", "55", 196000, 0x2);
  vcd_chip(&c, "classic_ctc", "ctc");
  vcd_ram(&c, 0, 100);
  std::string classic = vcd_text(&c);
  // A copy, so the shared table keeps its own new_processor for the other tests.
  processor_ops_t clears_variant = kWithGroups;
  // Clearing the variant after the definition was read leaves room for 10 registers where 100 were
  // accepted. The RAM check has to use the simulator's present variant, not the one in the file.
  clears_variant.new_processor = [](sim_t* sim) {
    sim->arch_variant = 0;
    return true;
  };
  rec = recorder_t{};
  EXPECT_EQ(sim_init_memory_with_ops("test.vcd", classic.data(), classic.size(), &clears_variant, nullptr, nullptr),
            nullptr);
  EXPECT_STREQ(calcdef_last_error(), "cannot create RAM at 00000");
  // No logged call starts with "ram". The error text alone would not prove this, since it is the
  // same one a family's own refusal gives.
  for (const std::string& call : rec.calls) EXPECT_EQ(call.rfind("ram", 0), std::string::npos) << call;
}

TEST(CalcdefMemory, ArchVariantReadsAlikeForCheckAndFamily) {
  // 100 classic registers with the variant written in hexadecimal: the
  // reader's bounds and the family's RAM size agree.
  for (const char* variant : {"0x01", "1", "0x2", "02"}) {
    // Written by hand because the builder takes the variant as a number, and here its spelling is
    // what matters.
    std::string text = std::string(R"(<calcdef version="1.0" arch="classic" platform="classic" model="65" arch_variant=")") +
                       variant + R"(">
  <chip type="classic_ctc" id="ctc"><inst_clock freq="196000"/><memory addr_space="data" base_addr="0" size="100"/></chip>
  <chip type="classic_anode_driver" id="anode_driver"><chargen type="segment" count="7"/></chip>
</calcdef>)";
    rec = recorder_t{};
    sim_t* sim = sim_init_memory_with_ops("test.vcd", text.data(), text.size(), &kWithGroups, nullptr, nullptr);
    ASSERT_NE(sim, nullptr) << variant << ": " << calcdef_last_error();
    // "0x01" and "1" set bit 0, "0x2" and "02" set bit 1; either is enough for 100 registers.
    EXPECT_NE(sim->arch_variant & 3, 0u) << variant;
    EXPECT_EQ(rec.calls[1], "ram 0+100");
    sim_quit(sim);
  }
}

TEST(CalcdefMemory, ChipsOfTheDefinitionAreAdded) {
  // Stand in for the create functions of two Nut chip types.
  static std::vector<std::string> created;
  static const chip_descriptor_t made = {"Made", CHIP_KIND_UNKNOWN, 0, nullptr, nullptr};
  chip_create_fn create = [](sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2) {
    created.push_back(std::to_string(type) + ":" + std::to_string(arg1) + ":" + std::to_string(arg2));
    // Installs a record for a chip that belongs to the definition and gives null when a plugged
    // module is passed.
    return module ? nullptr : install_chip_record(sim, nullptr, &made, nullptr);
  };
  // The replacement holds for the whole process, so the old function is kept to be put back after
  // the load.
  chip_create_fn old_hepax = chip_type_replace_create(CHIP_KIND_HEPAX, create);
  chip_create_fn old_phineas = chip_type_replace_create(CHIP_KIND_PHINEAS, create);
  // The list is static and outlives the test, so a repeated run would otherwise find the entries
  // of the earlier one.
  created.clear();
  vcd_builder_t b;
  vcd_begin(&b, "nut", "coconut", "41cx", 6300);
  vcd_chip(&b, "nut_cpu", "cpu");
  vcd_chip(&b, "nut_phineas", "clock", 0, 7);
  vcd_chip(&b, "nut_hepax", "hepax", 3);
  vcd_chip(&b, "nut_rom", "rom");
  sim_t* sim = start(vcd_text(&b));
  // Restored before the first ASSERT, because a failing ASSERT leaves the test at once and the
  // replacements would stay for later tests.
  chip_type_replace_create(CHIP_KIND_HEPAX, old_hepax);
  chip_type_replace_create(CHIP_KIND_PHINEAS, old_phineas);
  ASSERT_NE(sim, nullptr) << calcdef_last_error();
  // Chips are added last-read first, each with (type, index, flags); parts
  // of the processor are not added.
  ASSERT_EQ(created.size(), 2u);
  // Type 30, index 3 and no flags: the hepax chip, which stands after the phineas chip in the
  // file.
  EXPECT_EQ(created[0], "30:3:0");
  EXPECT_EQ(created[1], "24:0:7");
  EXPECT_NE(calcdef_find_chip(sim->calcdef, "hepax")->chip, nullptr);
  // The simulator's chip list follows the order of creation: hepax was made first and heads it,
  // clock was made second and ends it.
  EXPECT_EQ(calcdef_find_chip(sim->calcdef, "hepax")->chip, sim->first_chip);
  EXPECT_EQ(calcdef_find_chip(sim->calcdef, "clock")->chip, sim->last_chip);
  EXPECT_EQ(calcdef_find_chip(sim->calcdef, "rom")->chip, nullptr);
  EXPECT_EQ(calcdef_find_chip(sim->calcdef, "cpu")->chip, nullptr);
  sim_quit(sim);
}

TEST(SimInit, FillsTheSimulator) {
  std::string text = vcd_simple("nut", "voyager", "15c", 215000, "nut_cpu", nullptr, 0, 4096, 0, 0x4);
  // Only its address matters, as a value to recognise in the simulator afterwards.
  static int display_data;
  sim_display_fn display = [](void*, int, const uint64_t*) {};
  const char* path = "defs/15c.vcd";
  rec = recorder_t{};
  sim_t* sim = sim_init_memory_with_ops(path, text.data(), text.size(), &kWithGroups, display, &display_data);
  ASSERT_NE(sim, nullptr) << calcdef_last_error();
  EXPECT_EQ(sim->arch, (uint32_t)ARCH_NUT);
  EXPECT_EQ(sim->platform, PLATFORM_VOYAGER);
  EXPECT_EQ(sim->arch_variant, 4u);
  // The table itself is referred to, not copied.
  EXPECT_EQ(sim->ops, &kWithGroups);
  EXPECT_STREQ(sim->definition_path, path);
  EXPECT_NE(sim->definition_path, path);  // the simulator's own copy
  EXPECT_EQ(sim->display_callback, display);
  EXPECT_EQ(sim->display_data, &display_data);
  // The clock frequency divided by 56 million: 215000 gives about 0.00384.
  EXPECT_DOUBLE_EQ(sim->instruction_rate_us, 215000.0 / 56e6);
  EXPECT_EQ(sim->cycle_count, 0u);
  EXPECT_EQ(sim->idle_address, 3452);  // the 15C's idle row
  EXPECT_EQ(sim->idle_window, 2);
  ASSERT_NE(sim->calcdef, nullptr);
  // The definition and the simulator point at each other.
  EXPECT_EQ(sim->calcdef->sim, sim);
  EXPECT_STREQ(calcdef_get_model(sim->calcdef), "15c");
  // A load that succeeds leaves an empty error text, not null.
  EXPECT_STREQ(calcdef_last_error(), "");
  sim_quit(sim);
}

TEST(SimInit, DefinitionErrorsReachTheCaller) {
  rec = recorder_t{};
  std::string bad = "<calcdef/>";
  EXPECT_EQ(sim_init_memory_with_ops("bad.vcd", bad.data(), bad.size(), &kWithGroups, nullptr, nullptr), nullptr);
  EXPECT_STREQ(calcdef_last_error(), "calcdef element doesn't have arch attribute");
  // The definition is refused before the family is touched, so there is not even a "free".
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_EQ(sim_init("", nullptr, nullptr), nullptr);
  EXPECT_STREQ(calcdef_last_error(), "missing VCD filename");
  EXPECT_EQ(sim_init("/nonexistent/41c.vcd", nullptr, nullptr), nullptr);
  EXPECT_STREQ(calcdef_last_error(), "cannot open VCD file: /nonexistent/41c.vcd");
}

TEST(SimInit, FamilyWithoutProcessorTable) {
  // The error can be seen only in a build without this family, so the test steps aside when its
  // table exists.
  if (sim_lookup_processor(ARCH_CRICKET)) GTEST_SKIP() << "the cricket family is built";
  std::string text = vcd_simple("cricket", "cricket", "01", 32768, "cricket_act", nullptr, 0, 4096, 0);
  EXPECT_EQ(sim_init_memory("01.vcd", text.data(), text.size(), nullptr, nullptr), nullptr);
  EXPECT_STREQ(calcdef_last_error(), "no processor emulation for the cricket architecture");
}

TEST(SimInit, CricketChipsAreReset) {
  static const chip_descriptor_t counter = {"Counter", CHIP_KIND_UNKNOWN, 0, nullptr,
                                            [](sim_t*, chip_t*, int event, int, int, void*) {
                                              // Other events reach this function too and are
                                              // ignored.
                                              if (event == EVENT_RESET) rec.resets++;
                                              return 0;
                                            }};
  processor_ops_t ops = kWithGroups;
  // Replaces the recorder's function, so no "new" is logged. Two chips are installed here, which
  // makes the number of resets tell how many were reached.
  ops.new_processor = [](sim_t* sim) {
    for (int i = 0; i < 2; i++) install_chip_record(sim, nullptr, &counter, nullptr);
    return true;
  };
  for (const char* arch : {"cricket", "nut"}) {
    // The family's own last step of making the simulator.
    ops.finish_init = sim_lookup_processor(!strcmp(arch, "cricket") ? ARCH_CRICKET : ARCH_NUT)->finish_init;
    std::string text = !strcmp(arch, "cricket")
                           ? vcd_simple("cricket", "cricket", "01", 32768, "cricket_act", nullptr, 0, 4096, 0)
                           : vcd_simple("nut", "coconut", "41c", 6300, "nut_cpu", nullptr, 0, 4096, 0);
    // Sets the reset count back to 0; without it the nut round would still show the 2 of the
    // cricket round.
    rec = recorder_t{};
    sim_t* sim = sim_init_memory_with_ops("x.vcd", text.data(), text.size(), &ops, nullptr, nullptr);
    ASSERT_NE(sim, nullptr) << calcdef_last_error();
    // Cricket's finish_init resets both installed chips; the nut family sends no reset at this
    // point.
    EXPECT_EQ(rec.resets, !strcmp(arch, "cricket") ? 2 : 0) << arch;
    // The simulator refers to ops, which the next round changes, so it is closed first.
    sim_quit(sim);
  }
}

TEST(VcdBuilder, DefinitionsOfEveryFamilyLoad) {
  struct family_t {
    const char* arch;
    const char* platform;
    const char* cpu;
    uint32_t rom_size;
    uint32_t ram_size;
    const char* extra_chip;  // a chip that needs a generator of its own, or none
  } families[] = {
      {"classic", "classic", "classic_ctc", 4096, 10, nullptr},
      {"woodstock", "woodstock", "woodstock_act", 4096, 16, nullptr},
      {"woodstock", "topcat", "woodstock_act", 4096, 16, "woodstock_pick"},
      {"woodstock", "spice", "spice_act", 2048, 16, nullptr},
      {"cricket", "cricket", "cricket_act", 4096, 0, nullptr},
      {"nut", "coconut", "nut_cpu", 16384, 512, "coconut_lcd"},
      {"nut", "voyager", "nut_cpu", 4096, 64, nullptr},
      {"capricorn", "kangaroo", "capricorn_cpu", 4096, 10, nullptr},
  };
  const uint16_t words[] = {0x3FF, 0x001, 0x123};
  for (const family_t& f : families) {
    vcd_builder_t b;
    vcd_begin(&b, f.arch, f.platform, "test", 200000);
    vcd_chip(&b, f.cpu, "cpu");
    vcd_rom(&b, 0, f.rom_size, words, 3);
    // A RAM size of 0 means the family is tested with no RAM memory in its definition, not with an
    // empty one.
    if (f.ram_size) vcd_ram(&b, 0, f.ram_size);
    if (f.extra_chip) vcd_chip(&b, f.extra_chip, "extra");
    std::string text = vcd_text(&b);
    sim_t* sim = start(text);
    ASSERT_NE(sim, nullptr) << f.arch << "/" << f.platform << ": " << calcdef_last_error() << "\n" << text;
    // The last of the three given words, at address 2.
    EXPECT_EQ((rec.rom[{0, 2}]), 0x123) << f.arch;
    EXPECT_DOUBLE_EQ(calcdef_get_clock_frequency(sim->calcdef), 200000.0);
    sim_quit(sim);
  }
  // vcd_simple is the same in one call.
  std::string text = vcd_simple("nut", "coconut", "41c", 6300, "nut_cpu", words, 3, 4096, 16, 0x80);
  sim_t* sim = start(text);
  ASSERT_NE(sim, nullptr) << calcdef_last_error();
  EXPECT_EQ(sim->arch_variant, 0x80u);
  EXPECT_EQ((rec.rom[{0, 0}]), 0x3FF);
  EXPECT_EQ(rec.calls[1], "ram 0+16");
  sim_quit(sim);
  // Without the automatic generators a classic definition is refused.
  vcd_builder_t b;
  // The builder normally supplies the character generators a family needs; vcd_no_auto_chargen
  // below turns that off.
  vcd_begin(&b, "classic", "classic", "35", 196000);
  vcd_chip(&b, "classic_ctc");
  vcd_no_auto_chargen(&b);
  EXPECT_EQ(start(vcd_text(&b)), nullptr);
  EXPECT_STREQ(calcdef_last_error(), "required display character generator 'anode_driver' is missing");
}

TEST(SimInit, ClassicFamilyRamFromTheDefinition) {
  // With the Classic family: a variant written in hexadecimal gives the
  // 100 registers the reader accepted; without it the reader refuses them
  // (the family itself would end the process for RAM past its size).
  if (!sim_lookup_processor(ARCH_CLASSIC)) GTEST_SKIP() << "the classic family is not built";
  for (const char* variant : {"0x01", "2"}) {
    std::string text =
        std::string(R"(<calcdef version="1.0" arch="classic" platform="classic" model="55" arch_variant=")") +
        variant + R"(">
  <chip type="classic_ctc" id="ctc"><inst_clock freq="196000"/><memory addr_space="inst" base_addr="0" size="2048"/>
    <memory addr_space="data" base_addr="0" size="100"/></chip>
  <chip type="classic_anode_driver" id="anode_driver"><chargen type="segment" count="7"/></chip>
</calcdef>)";
    // No table is passed, so the family's own functions are used and not the recorder.
    sim_t* sim = sim_init_memory("55.vcd", text.data(), text.size(), nullptr, nullptr);
    ASSERT_NE(sim, nullptr) << variant << ": " << calcdef_last_error();
    EXPECT_EQ(sim_get_max_ram(sim), 100) << variant;
    uint64_t value = 0x123;
    // Register 99 is the last of 100, so this shows that the RAM is really that large and not just
    // reported so.
    EXPECT_TRUE(sim_write_unchecked_ram(sim, 99, &value));
    sim_quit(sim);
  }
  vcd_builder_t b;
  // No variant is given, so the same 100 registers that loaded above are now too many and the
  // reader stops the load.
  vcd_begin(&b, "classic", "classic", "45", 196000);
  vcd_chip(&b, "classic_ctc", "ctc");
  vcd_ram(&b, 0, 100);
  std::string text = vcd_text(&b);
  EXPECT_EQ(sim_init_memory("45.vcd", text.data(), text.size(), nullptr, nullptr), nullptr);
  EXPECT_STREQ(calcdef_last_error(), "memory address, size or banks exceed architecture bounds");
}
