// State files of an HP-41 with modules: the modules are plugged again from
// their files into a fresh machine (also after the files moved), with their
// RAM pages, the card reader's card and the X-Memory regions, and a path
// that names no plain module file is never opened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/testsupport/card_calculators.h"
#include "core/modules/plugged_module.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/state/state_reader.h"
#include "core/calcdef/testsupport/vcd_builder.h"
#include "instance/calc.h"
#include "instance/calc_state.h"
#include "peripherals/modules/module_load.h"
#include "peripherals/modules/module_state.h"
#include "peripherals/modules/testsupport/mod_builder.h"
#include "peripherals/modules/xmem_regions.h"

namespace fs = std::filesystem;

namespace {

// The stream is a temporary, closed when the statement ends, so the bytes are on disk before the
// next line reads or plugs the file. Binary mode keeps newline bytes in a module image from being
// translated.
void write_bytes(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void write_module(const std::string& path, const mod_build_t& build) {
  std::vector<uint8_t> bytes = mod_build_bytes(build);
  write_bytes(path, std::string(bytes.begin(), bytes.end()));
}

// One RAM page filled from the seed. Two seeds give modules with the same title but different
// words, which the moved-file test uses to set contents against names.
mod_build_t ram_module(uint16_t seed) {
  mod_build_t b;
  b.title = "Test RAM";
  mod_build_page_t p;
  p.ram = 1;
  p.words = mod_pattern_words(seed);
  b.pages.push_back(p);
  return b;
}

// Unlike ram_module, the page keeps the builder's default for ram, and the hardware code is what
// makes the module a peripheral that can exclude another.
mod_build_t hardware_module(uint8_t hardware, const char* title, uint16_t seed) {
  mod_build_t b;
  b.title = title;
  b.hardware = hardware;
  mod_build_page_t p;
  p.words = mod_pattern_words(seed);
  b.pages.push_back(p);
  return b;
}

// A folder with calculators/41cx.vcd, modules/ and states/.
class CalcStateModules : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name make the folder unique, so tests running in parallel do
    // not delete each other's files. The remove_all below clears what an aborted run with the same
    // id may have left.
    root = (fs::temp_directory_path() / ("vl-state-modules-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    fs::remove_all(root);
    for (const char* d : {"/calculators", "/modules", "/states"}) fs::create_directories(root + d);
    nut_program_t program;
    std::string error;
    ASSERT_TRUE(nut_assemble("loop: nop\ngoto loop", 0, &program, &error)) << error;
    vcd_builder_t b;
    nut_test_definition(&b, "coconut", "41cx", 6300.0, program, 64);
    vcd_chip(&b, "coconut_lcd", "coconut_lcd_0");
    definition = root + "/calculators/41cx.vcd";
    write_bytes(definition, vcd_text(&b));
    calc = calc_open_definition(definition.c_str());
    ASSERT_NE(calc, nullptr) << calc_open_error();
  }
  void TearDown() override {
    // The instance goes first, so its files are not removed from under a machine that still
    // exists.
    calc_free(calc);
    fs::remove_all(root);
  }
  plugged_module_t* plug(const std::string& path, int port) { return module_load(calc->sim, path.c_str(), port); }

  std::string root, definition;
  calc_t* calc = nullptr;
};

TEST_F(CalcStateModules, ModulesRamPagesCardAndXMemoryComeBackIntoAFreshMachine) {
  std::string states = root + "/states/";
  write_module(states + "ram.mod", ram_module(3));
  write_module(states + "reader.mod", hardware_module(MOD_HW_CARD_READER, "Test Card Reader", 9));
  plugged_module_t* ram = plug(states + "ram.mod", 1);
  ASSERT_NE(ram, nullptr);
  ASSERT_NE(plug(states + "reader.mod", 4), nullptr);
  // Written after plugging, so this word is in the machine but not in ram.mod. Reading 0x155 back
  // at the end therefore shows that the page came from the state file.
  ASSERT_TRUE(module_page_write(calc->sim, ram, 0, 5, 0x155));
  ASSERT_TRUE(module_page_set_write(calc->sim, ram, 0, true));
  // A card resting in the card reader.
  chip_t* reader = sim_find_chip(calc->sim, "Hyster card reader");
  ASSERT_NE(reader, nullptr);
  uint64_t one = 1, word = 0x3000123, position = 7;
  ASSERT_TRUE(sim_write_register(calc->sim, reader, sim_find_chip_register(calc->sim, reader, "inserted"), 0, &one));
  ASSERT_TRUE(sim_write_register(calc->sim, reader, sim_find_chip_register(calc->sim, reader, "word"), 0, &word));
  ASSERT_TRUE(sim_write_register(calc->sim, reader, sim_find_chip_register(calc->sim, reader, "position"), 0, &position));
  // The regions must exist before the write to 514: that address belongs to the region starting at
  // 513, which this call creates.
  ASSERT_TRUE(memory_modules_install(calc->sim, 2));
  uint64_t xmem = 0x1234567, out = 0;
  ASSERT_TRUE(sim_write_unchecked_ram(calc->sim, 514, &xmem));

  std::string first = states + "a.vst", second = states + "b.vst";
  ASSERT_TRUE(state_save(calc, first.c_str()));
  std::string text = test_file_text(first);
  EXPECT_NE(text.find("hp41_xmem=\"2\" hp41_ram=\"port\""), std::string::npos);
  EXPECT_NE(text.find("<memory as=\"rom\" bank=\"0\" addr=\""), std::string::npos);
  EXPECT_NE(text.find("write_enable=\"1\" source_page=\"0\""), std::string::npos);

  // Kept only to compare addresses: a successful load puts a new simulator into the instance, so
  // pointers taken from the old one, such as ram and reader, must not be used afterwards.
  sim_t* before = calc->sim;
  state_load_result_t why;
  ASSERT_TRUE(state_load(calc, first.c_str(), &why)) << why.message;
  ASSERT_NE(calc->sim, before);
  ASSERT_TRUE(state_save(calc, second.c_str()));
  // Saving the loaded machine must give the same text byte for byte. This also covers what is not
  // read back one by one, such as the card reader's word and position.
  EXPECT_EQ(test_file_text(second), text);

  // Looked up again by port, because the pointer from plug() belonged to the replaced simulator.
  plugged_module_t* back = module_at_port(calc->sim, 1);
  ASSERT_NE(back, nullptr);
  uint16_t w = 0;
  ASSERT_TRUE(module_page_read(calc->sim, back, 0, 5, &w));
  EXPECT_EQ(w, 0x155);
  ASSERT_TRUE(sim_read_unchecked_ram(calc->sim, 514, &out));
  EXPECT_EQ(out, xmem);
  EXPECT_EQ(memory_module_count(calc->sim), 2);
}

TEST_F(CalcStateModules, AModuleThatMovedIsFoundByItsDigestNotByItsName) {
  std::string states = root + "/states/", moved = root + "/modules/ram.mod";
  write_module(states + "ram.mod", ram_module(3));
  ASSERT_NE(plug(states + "ram.mod", 2), nullptr);
  std::string state = states + "s.vst";
  ASSERT_TRUE(state_save(calc, state.c_str()));
  // The file moves to the modules folder beside the calculators; another
  // module takes its name beside the state file.
  fs::rename(states + "ram.mod", moved);
  // Seed 4 gives the same file name and title but other words, so a search by name alone would
  // plug the wrong module.
  write_module(states + "ram.mod", ram_module(4));
  state_load_result_t why;
  ASSERT_TRUE(state_load(calc, state.c_str(), &why)) << why.message;
  plugged_module_t* m = module_at_port(calc->sim, 2);
  ASSERT_NE(m, nullptr);
  // Both paths are normalised, so one spelled with . or .. parts still compares equal.
  EXPECT_EQ(fs::path(module_path(m)).lexically_normal(), fs::path(moved).lexically_normal());

  // Neither file left: the load is refused and the machine stays.
  fs::remove(moved);
  sim_t* running = calc->sim;
  // The seed 4 module is still at the saved path, so the refusal also shows that a file with the
  // right name and other contents is not plugged instead.
  EXPECT_FALSE(state_load(calc, state.c_str()));
  EXPECT_EQ(calc->sim, running);
}

TEST_F(CalcStateModules, OnlyPlainFilesUpToTheLargestModuleSizeAreOpened) {
  std::string states = root + "/states/";
  write_module(states + "ram.mod", ram_module(3));
  ASSERT_NE(plug(states + "ram.mod", 1), nullptr);
  std::string state = states + "s.vst";
  ASSERT_TRUE(state_save(calc, state.c_str()));
  // Removed only after saving, so the state names a path where something other than a module can
  // now be put.
  fs::remove(states + "ram.mod");
#ifndef _WIN32
  // A FIFO in the module's place would block the load forever if it were opened.
  ASSERT_EQ(mkfifo((states + "ram.mod").c_str(), 0600), 0);
  EXPECT_FALSE(module_path_openable((states + "ram.mod").c_str()));
#else
  fs::create_directories(states + "ram.mod");  // a folder in its place
#endif
  sim_t* running = calc->sim;
  EXPECT_FALSE(state_load(calc, state.c_str()));
  EXPECT_EQ(calc->sim, running);
  EXPECT_FALSE(module_path_openable(root.c_str()));  // a folder

  std::string big = root + "/modules/big.mod";
  write_bytes(big, "MOD1");
  // Growing the file fills it with zeros after the four letters. It still counts as openable, so
  // the check looks at the kind and size of the file and not at its contents. The limit is
  // inclusive: the largest size passes and one byte more does not.
  fs::resize_file(big, module_file_largest);
  EXPECT_TRUE(module_path_openable(big.c_str()));
  fs::resize_file(big, module_file_largest + 1);
  EXPECT_FALSE(module_path_openable(big.c_str()));
}

TEST_F(CalcStateModules, ConflictingPeripheralsKeepTheLowestPortWithANotice) {
  std::string states = root + "/states/";
  write_module(states + "printer.mod", hardware_module(MOD_HW_PRINTER, "Test Printer", 5));
  write_module(states + "hpil.mod", hardware_module(MOD_HW_HPIL, "Test HP-IL", 6));
  // Two modules that exclude each other are written by hand: plugging never
  // lets them in together.
  std::string printer = states + "printer.mod", hpil = states + "hpil.mod";
  ASSERT_NE(plug(printer, 1), nullptr);
  std::string state = states + "s.vst";
  ASSERT_TRUE(state_save(calc, state.c_str()));
  std::string text = test_file_text(state);
  size_t at = text.find("  <memory as=\"ram\"");
  ASSERT_NE(at, std::string::npos);
  // The added element has no digest, only a port, a name and a path. It goes in before the first
  // RAM element.
  text.insert(at, "  <module port=\"3\" name=\"Test HP-IL\" path=\"" + hpil + "\"/>\n");
  write_bytes(state, text);

  state_load_result_t why;
  ASSERT_TRUE(state_load(calc, state.c_str(), &why)) << why.message;
  EXPECT_NE(module_at_port(calc->sim, 1), nullptr);
  EXPECT_EQ(module_at_port(calc->sim, 3), nullptr);
  // The load succeeds and still leaves a text in state_error(), so after a success that text is a
  // notice and not a failure. Port 1 is lower than port 3, so the printer stays.
  EXPECT_STREQ(state_error(),
               "Kept the Test Printer in port 1, the lowest-numbered conflicting port. Left out the Test HP-IL from "
               "port 3 because these peripherals cannot be installed together.");

  // Two module elements for one port.
  text.replace(text.find("port=\"3\""), 8, "port=\"1\"");
  write_bytes(state, text);
  EXPECT_FALSE(state_load(calc, state.c_str()));
}

TEST_F(CalcStateModules, XMemoryCountOfTheFileIsAtMostThree) {
  std::string state = root + "/states/s.vst";
  ASSERT_TRUE(state_save(calc, state.c_str()));
  std::string text = test_file_text(state);
  ASSERT_EQ(text.find("hp41_xmem"), std::string::npos);  // no regions, no attribute
  size_t at = text.find(" hp41_ram=");
  ASSERT_NE(at, std::string::npos);
  std::string three = text, four = text;
  // The attribute starts with its own space and goes in before the space of hp41_ram, so the two
  // stay separated.
  three.insert(at, " hp41_xmem=\"3\"");
  four.insert(at, " hp41_xmem=\"4\"");
  // The refused count comes first, while the machine has no regions, so the 3 counted at the end
  // can only come from the second file.
  write_bytes(state, four);
  EXPECT_FALSE(state_load(calc, state.c_str()));
  write_bytes(state, three);
  state_load_result_t why;
  ASSERT_TRUE(state_load(calc, state.c_str(), &why)) << why.message;
  EXPECT_EQ(memory_module_count(calc->sim), 3);
}

}  // namespace

TEST(XMemoryRegions, CountsAndInstallsOnlyAnUnbrokenRun) {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  ASSERT_TRUE(hp41_xmem_capable(sim));
  EXPECT_EQ(memory_module_count(sim), 0);
  ASSERT_TRUE(sim_create_ram(sim, 513, 239));  // region 1 alone
  // The result is a bit mask with bit n for region n: region 1 alone gives 1 << 1 = 2. The count
  // is -1 and not 1, because region 0 is missing below it.
  EXPECT_EQ(xmem_regions_present(sim), 2);
  EXPECT_EQ(memory_module_count(sim), -1);
  EXPECT_FALSE(memory_modules_install(sim, 1));  // a region past the first is present
  // Two modules need regions 0 and 1. Region 1 is already there, so the call fills the gap and the
  // run is unbroken.
  EXPECT_TRUE(memory_modules_install(sim, 2));
  EXPECT_EQ(memory_module_count(sim), 2);
  EXPECT_FALSE(memory_modules_install(sim, 4));
  ASSERT_TRUE(sim_create_ram(sim, 769, 100));  // region 2 in part
  // A region present only in part has no bit of its own, so the whole mask becomes -1.
  EXPECT_EQ(xmem_regions_present(sim), -1);
  sim_quit(sim);

  sim_t* voyager = nut_test_sim(PLATFORM_VOYAGER);
  EXPECT_FALSE(hp41_xmem_capable(voyager));
  // The count is -1 here too, so callers cannot tell a machine without X-Memory from one with a
  // broken run by the count alone.
  EXPECT_EQ(memory_module_count(voyager), -1);
  sim_quit(voyager);
}
