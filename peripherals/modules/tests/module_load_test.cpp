// Plugging module files into an HP-41: page placement, memory regions,
// chips, refusals that leave the simulator as it was, and symbols.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "core/chips/chip.h"
#include "core/debug/sim_recorder.h"
#include "core/modules/plugged_module.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "peripherals/modules/mod_file.h"
#include "peripherals/modules/module_load.h"
#include "peripherals/modules/module_place.h"
#include "peripherals/modules/testsupport/mod_builder.h"

namespace {

// Builds module files in a temporary directory, plugs them into a simulated HP-41 and compares
// what the simulator then holds with what was asked for. A page goes from page_at into a build,
// the fixture's file writes the build to disk and load hands that path to module_load. The
// fixture's helpers act on the one member sim, so a test that needs a fresh calculator swaps it
// into sim and swaps it back before quitting it. Refusals are checked by taking dump before and
// after and comparing the two texts.
mod_build_page_t page_at(uint8_t page, uint8_t group = 0, uint8_t bank = 1, uint8_t ram = 0) {
  mod_build_page_t p;
  p.page = page;
  p.page_group = group;
  p.bank = bank;
  p.ram = ram;
  // The seed is the page code times 5 plus the bank, so banks 1 to 4 of one page and of its
  // neighbours get different seeds: 0x3F in bank 1 gives 63 * 5 + 1 = 316.
  p.words = mod_pattern_words((uint16_t)(page * 5 + bank));
  return p;
}

// Owns one simulator and one temporary directory per test. The helpers read the member sim at the
// time of the call, so swapping another simulator into it redirects all of them.
class ModuleLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = nut_test_sim(PLATFORM_COCONUT);
    rom_word_t w = 0;
    sim_write_rom(sim, 0, 0x0000, &w);  // the calculator's own pages 0 and 1
    sim_write_rom(sim, 0, 0x1000, &w);
    sim_create_ram(sim, 0, 64);
  }
  // Quits whatever sim holds at the end, so a test that swapped must swap back first or it would
  // quit its temporary simulator twice.
  void TearDown() override { sim_quit(sim); }

  // Without a name each call takes the next number, so the same build written twice has two
  // different paths. A given name keeps the path known to the test.
  std::string file(const mod_build_t& build, const std::string& name = "") {
    std::string n = name.empty() ? "m" + std::to_string(files++) + ".mod" : name;
    return dir.write(n, mod_build_bytes(build));
  }
  // Writes a new file on each call; to load the same path twice, call module_load directly with
  // the path that file returned.
  plugged_module_t* load(const mod_build_t& build, int port) { return module_load(sim, file(build).c_str(), port); }
  bool present(int slot, int page) { return sim_get_page_info(sim, (uint8_t)slot, (uint8_t)page, nullptr, nullptr, nullptr); }
  // Starts from null, so a page that is absent or belongs to no module reads as having no owner.
  plugged_module_t* owner(int slot, int page) {
    plugged_module_t* m = nullptr;
    sim_get_page_info(sim, (uint8_t)slot, (uint8_t)page, &m, nullptr, nullptr);
    return m;
  }
  // Only the success of the read counts: it tells whether the register exists, and the value is
  // dropped.
  bool ram_at(int reg) {
    uint64_t v;
    return sim_read_ram(sim, reg, &v);
  }
  // Everything a load could change: page records, selections, RAM, chips, modules.
  std::string dump() {
    nut_cpu_t* cpu = nut_cpu_of_sim(sim);
    std::ostringstream o;
    for (int s = 0; s < NUT_BANKS; s++)
      for (int p = 0; p < NUT_PAGES; p++)
        for (const nut_page_t* r = cpu->pages[s][p]; r; r = r->below) {
          uint32_t sum = 0;
          // Multiplying by 31 makes the order of the words count: 1, 2 gives 33 but 2, 1 gives 63.
          // Overflow just wraps, as the sum is unsigned.
          for (rom_word_t w : r->words) sum = sum * 31 + w;
          // The module is printed as its address, so two dumps can be compared only when they come
          // from the same simulator.
          o << s << ":" << p << " " << r->module << " g" << r->bank_group << " i" << r->ordinal << " " << r->ram
            << r->write_enable << " " << sum << "\n";
        }
    // The cast prints the bank as a number even where it is stored in a byte, which a stream would
    // print as a character.
    for (int p = 0; p < NUT_PAGES; p++) o << (int)cpu->active_bank[p] << "/" << cpu->bank_group[p] << " ";
    for (int r = 0; r < NUT_RAM_MAX; r++) o << (cpu->ram_present[r] ? '1' : '0');
    // Chips are listed by kind and modules by port, in list order; a change inside a chip's own
    // state does not show.
    for (chip_t* c = sim_get_next_chip(sim, nullptr); c; c = sim_get_next_chip(sim, c)) o << " chip" << c->descriptor->kind;
    for (plugged_module_t* m = sim->first_module; m; m = m->next) o << " module" << m->port;
    return o.str();
  }

  mod_temp_dir_t dir;
  sim_t* sim = nullptr;
  int files = 0;
};

// Port 2 starts at page 10 and port 3 at page 12, so the same pair of pages lands on 10 and 11
// first and on 12 and 13 in the second calculator.
TEST_F(ModuleLoad, LowerAndUpperPagesLandOnThePortsPagesOrTheNextFreePair) {
  mod_build_t build;
  build.pages = {page_at(0x2F, 1), page_at(0x3F, 1)};
  plugged_module_t* m = load(build, 2);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(owner(0, 10), m);
  EXPECT_EQ(owner(0, 11), m);
  rom_word_t w = 0;
  // Address 0xB005 is word 5 of page 11, which must hold the pattern of the file's second page,
  // the one with code 0x3F.
  ASSERT_TRUE(sim_read_rom(sim, 0, 0xB005, &w));
  EXPECT_EQ(w, mod_pattern_words(0x3F * 5 + 1)[5]);
  int slot = -1, page = -1;
  ASSERT_TRUE(module_page_info(sim, m, 1, &slot, &page, nullptr, nullptr));
  EXPECT_EQ(page, 11);

  // The second calculator starts empty. Swapping it into sim lets load and owner work on it, and
  // the first one comes back before this one is quit.
  sim_t* other = nut_test_sim(PLATFORM_COCONUT);
  std::swap(sim, other);
  mod_build_t blocker;
  blocker.pages = {page_at(10)};
  ASSERT_NE(load(blocker, 2), nullptr);
  m = load(build, 3);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(owner(0, 12), m);
  EXPECT_EQ(owner(0, 13), m);
  std::swap(sim, other);
  sim_quit(other);
}

// Asks module_place_pages alone for its plan, one fresh calculator per row. Codes 0x2F and 0x3F
// may start on an odd page, so with 10 taken they get 11 and 12, while 0x4F and 0x5F skip to 12
// and 13. The search runs upward past the port's own pages, but not back down: with 14 and 15
// taken, port 4 is refused. A fixed page from 8 up must lie in the chosen port, while page 5 is
// bound to none.
TEST_F(ModuleLoad, PlacementCases) {
  struct row_t {
    const char* what;
    std::vector<mod_build_page_t> taken;  // fixed pages of a first module (no port)
    std::vector<mod_build_page_t> pages;
    int port;
    std::vector<int> expect;  // placed pages, empty when refused
  } rows[] = {
      {"lower upper port 2", {}, {page_at(0x2F, 1), page_at(0x3F, 1)}, 2, {10, 11}},
      {"lower upper, 10 taken", {page_at(10)}, {page_at(0x2F, 1), page_at(0x3F, 1)}, 2, {11, 12}},
      {"pair never on an odd page", {page_at(10)}, {page_at(0x4F, 1), page_at(0x5F, 1)}, 2, {12, 13}},
      {"ordered group", {}, {page_at(0x6F, 1), page_at(0x6F, 1), page_at(0x6F, 1)}, 1, {8, 9, 10}},
      {"upper without lower", {}, {page_at(0x3F, 1)}, 1, {8}},
      {"any page from port 3", {page_at(12), page_at(13)}, {page_at(0x1F)}, 3, {14}},
      {"any page from port 4, 14 and 15 taken", {page_at(14), page_at(15)}, {page_at(0x1F)}, 4, {}},
      {"code 0x20", {}, {page_at(0x20, 1)}, 1, {}},
      {"fixed page outside the port", {}, {page_at(12)}, 1, {}},
      {"fixed page in the port", {}, {page_at(13)}, 3, {13}},
      {"fixed page inside the calculator", {}, {page_at(5)}, 1, {5}},
      {"fixed page on the calculator's own page", {}, {page_at(1)}, 1, {}},
      {"port 0 starts at 8", {}, {page_at(0x1F)}, 0, {8}},
      {"bank 2 beside bank 1", {}, {page_at(0x1F, 0, 1), page_at(0x1F, 0, 2)}, 2, {10, 10}},
  };
  for (const row_t& r : rows) {
    sim_t* s = nut_test_sim(PLATFORM_COCONUT);
    std::swap(sim, s);
    rom_word_t w = 0;
    // Gives the fresh calculator a page 1 of its own, without which the row asking for fixed page
    // 1 would find it free.
    sim_write_rom(sim, 0, 0x1000, &w);
    if (!r.taken.empty()) {
      mod_build_t first;
      first.pages = r.taken;
      // Port 0 ties the first module to no port, so its fixed pages can sit anywhere and the port
      // under test stays unoccupied.
      ASSERT_NE(load(first, 0), nullptr) << r.what;
    }
    mod_build_t build;
    build.pages = r.pages;
    std::string path = file(build);
    FILE* f = fopen(path.c_str(), "rb");
    mod_header_t h;
    ASSERT_TRUE(mod_read_header(f, &h));
    // Filled in the order of the pages in the file; on a refusal the entries are not looked at.
    uint8_t placed[MOD_MAX_PAGES];
    bool ok = module_place_pages(sim, f, &h, r.port, placed);
    // Placement reads the page records through the same file handle, so it has to leave the
    // position just after the header, where reading of the pages begins.
    EXPECT_EQ(ftell(f), MOD_HEADER_SIZE) << r.what;
    fclose(f);
    EXPECT_EQ(ok, !r.expect.empty()) << r.what;
    for (size_t i = 0; ok && i < r.expect.size(); i++) EXPECT_EQ(placed[i], r.expect[i]) << r.what << " page " << i;
    std::swap(sim, s);
    sim_quit(s);
  }
}

// With hardware type 7, ROM pages must be banks 1, 2, 3 and 4 of one page, once each. A missing
// bank and a doubled bank 1 are both refused, while a file with no pages at all passes.
TEST_F(ModuleLoad, HepaxRomPagesFillAllFourBanksOfOnePage) {
  struct row_t {
    std::vector<uint8_t> banks;
    bool placed;
  } rows[] = {{{1, 2, 3, 4}, true}, {{1, 2, 3}, false}, {{1, 1, 2, 3}, false}, {{}, true}};
  for (const row_t& r : rows) {
    mod_build_t build;
    build.hardware = 7;
    for (uint8_t bank : r.banks) build.pages.push_back(page_at(0x1F, 0, bank));
    std::string path = file(build);
    FILE* f = fopen(path.c_str(), "rb");
    mod_header_t h;
    ASSERT_TRUE(mod_read_header(f, &h));
    uint8_t placed[MOD_MAX_PAGES];
    EXPECT_EQ(module_place_pages(sim, f, &h, 2, placed), r.placed) << r.banks.size();
    // Port 2 starts at page 10, and the four banks must share it instead of spreading over
    // neighbouring pages.
    for (size_t i = 0; r.placed && i < r.banks.size(); i++) EXPECT_EQ(placed[i], 10);
    fclose(f);
  }
}

// A RAM page of bank 1 can share page 9 with another module's ROM: the ROM keeps slot 0 and the
// RAM goes to slot 4, the fifth counting from zero.
TEST_F(ModuleLoad, RamOfBankOneBesideAnotherModulesRomGoesToTheFifthSlot) {
  mod_build_t rom;
  rom.pages = {page_at(9)};
  plugged_module_t* a = load(rom, 1);
  ASSERT_NE(a, nullptr);
  mod_build_t ram;
  ram.pages = {page_at(9, 0, 1, 1)};
  plugged_module_t* b = load(ram, 1);
  EXPECT_EQ(b, nullptr);  // port 1 is taken
  // Port 0 avoids both obstacles: port 1 is occupied, and any other port would refuse fixed page 9
  // as lying outside it.
  b = load(ram, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(owner(0, 9), a);
  EXPECT_EQ(owner(4, 9), b);
}

// A module titled exactly "FORTH 41" has its fixed page 5 moved to 7 when 5 is in use. One more
// letter in the title, as in the last check, and page 5 stays the answer although it is taken.
TEST_F(ModuleLoad, Forth41PageFiveMovesToSevenWhenTaken) {
  mod_build_t other;
  other.pages = {page_at(5)};
  ASSERT_NE(load(other, 0), nullptr);
  mod_build_t forth;
  forth.title = "FORTH 41";
  forth.pages = {page_at(5)};
  plugged_module_t* m = load(forth, 1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(owner(0, 7), m);
  EXPECT_EQ(forth41_page(sim, "FORTH 41x", 5), 5);
}

// An 82106A brings 64 registers, placed by port: port 3 starts at 256 + 2 * 64 = 384 and ends at
// 447. An 82181A brings 239, from 513 in port 1 and from 769 in ports 2 and 4. Checking one
// register on either side catches a block that is too long or shifted.
TEST_F(ModuleLoad, MemoryModulesTakeTheirRegions) {
  struct row_t {
    const char* name;
    uint8_t mem, xmem;
    int port;
    int first, last;  // registers present after, first - 1 and last + 1 absent
  } rows[] = {
      {"82106A", 1, 0, 3, 384, 447},
      {"82106A", 1, 0, 1, 256, 319},
      {"82181A", 0, 1, 2, 769, 1007},
      {"82181A", 0, 1, 1, 513, 751},
      {"82181A", 0, 1, 4, 769, 1007},
      {"82170A", 4, 0, 2, 256, 511},
      {"82180A", 0, 0, 1, -1, -1},
  };
  for (const row_t& r : rows) {
    sim_t* s = nut_test_sim(PLATFORM_COCONUT);
    std::swap(sim, s);
    mod_build_t build;
    build.name = r.name;
    build.mem_modules = r.mem;
    build.xmem_modules = r.xmem;
    plugged_module_t* m = load(build, r.port);
    ASSERT_NE(m, nullptr) << r.name;
    // The row with -1 brings no registers to look for; its memory mask is still compared below.
    if (r.first >= 0) {
      EXPECT_TRUE(ram_at(r.first)) << r.name << r.port;
      EXPECT_TRUE(ram_at(r.last)) << r.name << r.port;
      // This holds for register 255 too, because the fresh calculator lacks the RAM that SetUp
      // created in the other one.
      EXPECT_FALSE(ram_at(r.first - 1)) << r.name << r.port;
      EXPECT_FALSE(ram_at(r.last + 1)) << r.name << r.port;
    }
    // With one module plugged, its own mask has to equal the mask of the whole calculator.
    EXPECT_EQ(module_memory_mask(m), modules_memory_mask(sim));
    std::swap(sim, s);
    sim_quit(s);
  }
}

// Regions are bits of a mask: 0 to 3 are main memory for ports 1 to 4, 4 is the extended functions
// memory, 5 and 6 are extended memory. An 82106A in port 3 gives 0x04 and an 82181A in port 3
// gives 0x20. A request is met whole or not at all, and the result 0 stands both for a refusal and
// for nothing asked.
TEST(ModuleMemoryRegions, ChosenAndNextFreeRegions) {
  struct row_t {
    int n, m;
    const char* name;
    int port;
    uint32_t present, expect;
  } rows[] = {
      {0, 0, "", 1, 0, 0},
      {4, 0, "", 1, 0, 0x0F},
      {4, 0, "", 1, 0x01, 0},            // a port region is there already
      {1, 0, "82106A", 3, 0, 0x04},
      {1, 0, "82106A", 3, 0x04, 0},      // refused: the region exists
      {1, 0, "82106A", 0, 0, 0x01},      // without a port: the next free one
      {0, 1, "82181A", 3, 0, 0x20},
      {0, 1, "82181A", 2, 0x40, 0},
      {2, 0, "", 1, 0x01, 0x06},         // region 0 alone present: regions 1 and 2
      {1, 0, "", 1, 0x0F, 0},            // no main region left
      {0, 1, "", 1, 0x10, 0x20},         // after the extended functions memory
      {0, 2, "", 1, 0x30, 0},
      {0, 1, "", 1, 0x70, 0},
  };
  for (const row_t& r : rows)
    EXPECT_EQ(module_memory_regions(r.n, r.m, r.name, r.port, r.present), r.expect)
        << r.n << " " << r.m << " " << r.name << " " << r.port;
}

// Both modules take any free page and the second goes into the free port 2, so only the conflict
// between their hardware can refuse it. Running both orders shows that the check does not depend
// on which came first.
TEST_F(ModuleLoad, PrinterAndInfraredRefuseEachOtherBothWays) {
  for (bool printer_first : {true, false}) {
    sim_t* s = nut_test_sim(PLATFORM_COCONUT);
    std::swap(sim, s);
    mod_build_t printer, infrared;
    printer.hardware = 1;
    printer.pages = {page_at(0x1F)};
    infrared.hardware = 6;
    infrared.pages = {page_at(0x1F)};
    ASSERT_NE(load(printer_first ? printer : infrared, 1), nullptr);
    std::string before = dump();
    EXPECT_EQ(load(printer_first ? infrared : printer, 2), nullptr);
    EXPECT_EQ(dump(), before);
    // The chip of the module plugged first must have survived the refusal of the second.
    EXPECT_NE(chip_lookup_kind(sim, printer_first ? CHIP_KIND_HELIOS : CHIP_KIND_BLINKY), nullptr);
    std::swap(sim, s);
    sim_quit(s);
  }
}

TEST_F(ModuleLoad, HardwareRefusals) {
  struct row_t {
    const char* what;
    uint8_t hardware;
    uint8_t bank_setting;
    bool first_rambox;
    bool loads;
  } rows[] = {
      {"RAMBOX setting 3", 8, 3, false, true},
      {"RAMBOX setting 4", 8, 4, false, false},
      {"second RAMBOX", 8, 0, true, false},
      {"MLDL2000", 9, 0, false, false},
      {"CLONIX-41", 10, 0, false, false},
      {"wand", 4, 0, false, true},
  };
  for (const row_t& r : rows) {
    sim_t* s = nut_test_sim(PLATFORM_COCONUT);
    std::swap(sim, s);
    // The first module sits in port 1 and the one under test goes to port 3, so a refusal comes
    // from the repeated hardware type and not from an occupied port.
    if (r.first_rambox) {
      mod_build_t first;
      first.hardware = 8;
      ASSERT_NE(load(first, 1), nullptr);
    }
    mod_build_t build;
    build.hardware = r.hardware;
    build.bank_setting = r.bank_setting;
    build.pages = {page_at(0x1F)};
    // Taken after the optional first module, so that module is part of the state a refusal has to
    // preserve.
    std::string before = dump();
    plugged_module_t* m = load(build, 3);
    EXPECT_EQ(m != nullptr, r.loads) << r.what;
    if (!m) {
      EXPECT_EQ(dump(), before) << r.what;
    }
    std::swap(sim, s);
    sim_quit(s);
  }
}

// Matches the signature of a chip's create function but makes nothing, which lets a load get as
// far as its chip and then fail there.
chip_t* failing_create(sim_t*, plugged_module_t*, int, int32_t, int32_t) { return nullptr; }

// Makes loads fail at successive stages: creating the chip, reading a later page, placing the
// pages and checking the file. The good module in port 1 gives the dump something that a careless
// undo would disturb.
TEST_F(ModuleLoad, FailedLoadsLeaveTheSimulatorByteIdentical) {
  mod_build_t base;
  base.pages = {page_at(0x1F)};
  ASSERT_NE(load(base, 1), nullptr);
  std::string before = dump();

  // The card reader's chip cannot be made after the pages (and memory) were planned.
  mod_build_t reader;
  reader.name = "82104A";
  reader.hardware = 2;
  reader.xmem_modules = 1;
  reader.pages = {page_at(0x1F), page_at(0x1F, 0, 2)};
  // The replacement lives in the chip type and not in this simulator, so the former function is
  // kept and put back; otherwise later loads of this chip would fail too.
  chip_create_fn old = chip_type_replace_create(CHIP_KIND_HYSTER, failing_create);
  // The message printed here is captured only to keep it out of the test output; its text is not
  // compared.
  testing::internal::CaptureStderr();
  EXPECT_EQ(load(reader, 4), nullptr);
  testing::internal::GetCapturedStderr();
  chip_type_replace_create(CHIP_KIND_HYSTER, old);
  EXPECT_EQ(dump(), before);

  // The second page record is bad: the first page was already created.
  mod_build_t bad;
  bad.pages = {page_at(0x1F), page_at(0x1F, 0, 7)};
  testing::internal::CaptureStderr();
  EXPECT_EQ(load(bad, 2), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Bad mod page field Bank value 7 (0x07)\n");
  EXPECT_EQ(dump(), before);

  // A second page that finds no room.
  mod_build_t full;
  // The first page would fit on page 10, but fixed page 8 lies outside port 2 and is also held by
  // the module in port 1. One page without room refuses the whole file.
  full.pages = {page_at(0x1F), page_at(8)};
  EXPECT_EQ(load(full, 2), nullptr);
  EXPECT_EQ(dump(), before);

  // Truncated and oversized files are refused with a message.
  mod_build_t ok;
  ok.pages = {page_at(0x1F)};
  std::vector<uint8_t> bytes = mod_build_bytes(ok);
  // A single byte too few or too many is enough for a refusal, so the file size must match the
  // header exactly.
  for (int delta : {-1, 1, -5188}) {
    std::vector<uint8_t> b = bytes;
    if (delta > 0) b.resize(b.size() + (size_t)delta, 0);
    else b.resize(b.size() - (size_t)(-delta));
    std::string path = dir.write("sized.mod", b);
    testing::internal::CaptureStderr();
    EXPECT_EQ(module_load(sim, path.c_str(), 3), nullptr) << delta;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unrecognized or inconsistent values in MOD1 file header\n");
    EXPECT_EQ(dump(), before);
  }
  // 700 bytes end inside the header, so this fails earlier than the size check and gives a
  // different message.
  std::string header_cut = dir.write("cut.mod", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 700));
  testing::internal::CaptureStderr();
  EXPECT_EQ(module_load(sim, header_cut.c_str(), 3), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't read MOD1 file header\n");
  EXPECT_EQ(dump(), before);
}

// Plugging is repeatable for the same path and port: the second call returns the same module. The
// same contents under a new path count as another module, and the occupied port refuses it.
TEST_F(ModuleLoad, SamePathInTheSamePortStaysPluggedAnotherIsRefused) {
  mod_build_t build;
  build.pages = {page_at(0x1F)};
  std::string path = file(build);
  plugged_module_t* m = module_load(sim, path.c_str(), 2);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(module_load(sim, path.c_str(), 2), m);
  EXPECT_EQ(load(build, 2), nullptr);
  EXPECT_EQ(module_at_port(sim, 2), m);
  EXPECT_EQ(module_port(m), 2);
  FILE* f = fopen(path.c_str(), "rb");
  // 64 characters of digest and the terminating null.
  char digest[65];
  ASSERT_TRUE(mod_file_digest(f, digest));
  fclose(f);
  EXPECT_STREQ(module_digest(m), digest);
  EXPECT_STREQ(module_name(m), "Test Module");
}

// Banks 1 and 2 share page 8 in slots 0 and 1, and the RAM page follows on page 9. Pages are
// addressed by their index in the file, so index 2 is the RAM page and 3 is out of range.
TEST_F(ModuleLoad, BankGroupsWriteEnableAndPageAccess) {
  mod_build_t build;
  mod_build_page_t b1 = page_at(0x1F, 0, 1), b2 = page_at(0x1F, 0, 2), ram = page_at(0x1F, 0, 1, 1);
  b1.bank_group = b2.bank_group = 1;
  build.pages = {b1, b2, ram};
  plugged_module_t* m = load(build, 1);
  ASSERT_NE(m, nullptr);
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  ASSERT_NE(cpu->pages[0][8], nullptr);
  ASSERT_NE(cpu->pages[1][8], nullptr);
  // The file's group number is 1, but the test asks only for a number that is not zero and is the
  // same for both banks.
  EXPECT_NE(cpu->pages[0][8]->bank_group, 0u);
  EXPECT_EQ(cpu->pages[0][8]->bank_group, cpu->pages[1][8]->bank_group);
  bool is_ram = false, we = false;
  int slot = -1, page = -1;
  ASSERT_TRUE(module_page_info(sim, m, 2, &slot, &page, &is_ram, &we));
  EXPECT_EQ(page, 9);
  EXPECT_TRUE(is_ram);
  EXPECT_TRUE(we);
  uint16_t w = 0;
  EXPECT_TRUE(module_page_write(sim, m, 2, 4095, 0x3FF));
  // Words have 10 bits, so 0x3FF is the largest and 0x400 is refused. The read below still finds
  // 0x3FF, which shows that the refused write stored nothing.
  EXPECT_FALSE(module_page_write(sim, m, 2, 4095, 0x400));
  EXPECT_FALSE(module_page_read(sim, m, 2, 4096, &w));
  ASSERT_TRUE(module_page_read(sim, m, 2, 4095, &w));
  EXPECT_EQ(w, 0x3FF);
  EXPECT_FALSE(module_page_info(sim, m, 3, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(module_page_set_write(sim, m, 2, false));
  ASSERT_TRUE(module_page_info(sim, m, 2, nullptr, nullptr, nullptr, &we));
  EXPECT_FALSE(we);
  EXPECT_FALSE(module_page_set_write(sim, m, 0, true));  // ROM
  // Clearing write enable on a ROM page succeeds, while setting it fails; an index past the last
  // page fails even when clearing.
  EXPECT_TRUE(module_page_set_write(sim, m, 0, false));
  EXPECT_FALSE(module_page_set_write(sim, m, 3, false));
}

// The symbol file is the module's path plus ".sym". Its first line must be the digest of the
// module file, then come lines of page index, bank, three hex digits and name. One bad line, or
// two names for one address, drops all the symbols, yet the module itself still loads.
TEST_F(ModuleLoad, SymbolFileOfThisDigestOnlyAndWithoutDuplicates) {
  mod_build_t build;
  build.pages = {page_at(0x1F)};
  std::string path = file(build, "sym.mod");
  FILE* f = fopen(path.c_str(), "rb");
  char digest[65];
  ASSERT_TRUE(mod_file_digest(f, digest));
  fclose(f);
  struct row_t {
    std::string text;
    int count;
  } rows[] = {
      {std::string(digest) + "\n# comment\n\n0 1 0A2 START\n0 2 FFF end.$-_\n", 2},
      {std::string(digest) + "\r\n0 1 0A2 START", 1},
      {std::string(64, '0') + "\n0 1 0A2 START\n", 0},
      {std::string(digest) + "\n0 1 0A2 START\n0 1 0A2 AGAIN\n", 0},
      {std::string(digest) + "\n1 1 0A2 START\n", 0},   // page index beyond the file
      {std::string(digest) + "\n0 5 0A2 START\n", 0},
      {std::string(digest) + "\n0 1 A2 START\n", 0},
      {std::string(digest) + "\n0 1 0A2 ST*RT\n", 0},
      {std::string(digest) + "\n0 1 0A2 START extra\n", 0},
  };
  for (const row_t& r : rows) {
    sim_t* s = nut_test_sim(PLATFORM_COCONUT);
    FILE* out = fopen((path + ".sym").c_str(), "wb");
    fwrite(r.text.data(), 1, r.text.size(), out);
    fclose(out);
    plugged_module_t* m = module_load(s, path.c_str(), 1);
    ASSERT_NE(m, nullptr);
    // Starts at -1 so that a count of 0 must have been written by the call.
    int count = -1;
    const module_symbol_t* sym = module_symbols(m, &count);
    EXPECT_EQ(count, r.count) << r.text;
    if (count > 0) {
      EXPECT_STREQ(sym[0].name, "START");
      EXPECT_EQ(sym[0].address, 0x0A2u);
      // The file counts banks from 1 and the symbol from 0, so bank 1 in the text is stored as 0.
      EXPECT_EQ(sym[0].bank, 0u);
    }
    sim_quit(s);
  }
}

}  // namespace

namespace {

// Memory is shared only where both calculators hold the same file in the same port. Calculator a
// has regions 0 and 6, mask 0x41; in b the extended memory sits in port 3, which is region 5, so
// only region 0 is common.
TEST(ModuleTwins, SharedMemoryOfTheSameFileInTheSamePort) {
  mod_temp_dir_t dir;
  mod_build_t mem;
  mem.name = "82106A";
  mem.mem_modules = 1;
  mod_build_t xmem;
  xmem.name = "82181A";
  xmem.xmem_modules = 1;
  std::string mem_path = dir.write("mem.mod", mod_build_bytes(mem));
  std::string xmem_path = dir.write("xmem.mod", mod_build_bytes(xmem));
  sim_t* a = nut_test_sim(PLATFORM_COCONUT);
  sim_t* b = nut_test_sim(PLATFORM_COCONUT);
  ASSERT_NE(module_load(a, mem_path.c_str(), 1), nullptr);
  ASSERT_NE(module_load(a, xmem_path.c_str(), 2), nullptr);
  ASSERT_NE(module_load(b, mem_path.c_str(), 1), nullptr);
  ASSERT_NE(module_load(b, xmem_path.c_str(), 3), nullptr);  // another port: no twin
  EXPECT_EQ(modules_memory_mask(a), 0x41u);
  EXPECT_EQ(modules_shared_memory(a, b), 0x01u);
  EXPECT_EQ(module_find_same(b, module_at_port(a, 2)), nullptr);
  EXPECT_EQ(module_find_same(b, module_at_port(a, 1)), module_at_port(b, 1));
  sim_quit(a);
  sim_quit(b);
  // Model names are matched without regard to case, and null is accepted and gives 0.
  EXPECT_EQ(hp41_model_index("41cv"), 2);
  EXPECT_EQ(hp41_model_index("41CX"), 0);
  EXPECT_EQ(hp41_model_index(nullptr), 0);
}

TEST_F(ModuleLoad, RemoveTakesOutPagesAndTheirBreakpointsOnly) {
  const std::string before = dump();
  mod_build_t rom;
  rom.pages = {page_at(0x1F), page_at(0x1F, 0, 2)};
  plugged_module_t* m = load(rom, 1);
  ASSERT_NE(m, nullptr);
  int slot = 0, page = 0;
  ASSERT_TRUE(module_page_info(sim, m, 0, &slot, &page, nullptr, nullptr));
  sim_recorder_t* rec = sim_recorder_create(sim);
  ASSERT_NE(rec, nullptr);
  // A position holds the slot plus one from bit 16 up, the page in bits 12 to 15 and the offset
  // below. Slot 0, page 8, offset 0x123 gives 0x18123; a RAM position such as 0xFFFF has zero
  // above bit 15.
  const uint32_t on_module = (uint32_t)(slot + 1) << 16 | (uint32_t)page << 12 | 0x123;
  const uint32_t on_os = 1u << 16 | 0x0456, in_ram = 0xFFFF;
  rec->program_breakpoints[0] = {in_ram, 1, 1};
  // The module's breakpoint stands between the two others, so taking it out has to close the gap:
  // the one on page 0 moves from index 2 to index 1.
  rec->program_breakpoints[1] = {on_module, 2, 1};
  rec->program_breakpoints[2] = {on_os, 3, 1};
  rec->program_breakpoint_count = 3;
  EXPECT_TRUE(module_remove(sim, m));
  // Both banks, the page selections and the list entry must be gone, leaving the state from before
  // the load.
  EXPECT_EQ(dump(), before);
  ASSERT_EQ(rec->program_breakpoint_count, 2u);
  EXPECT_EQ(rec->program_breakpoints[0].position, in_ram);
  EXPECT_EQ(rec->program_breakpoints[1].position, on_os);
  EXPECT_FALSE(module_remove(sim, nullptr));
}

// Only a module of plain pages can be taken out of a running calculator. One that brought
// registers or a chip is refused, and so is one plugged into another simulator.
TEST_F(ModuleLoad, RemoveRefusesModulesWithMemoryOrAChip) {
  mod_build_t memory, printer, plain;
  memory.name = "82106A";
  memory.mem_modules = 1;
  printer.hardware = 1;
  printer.pages = {page_at(0x1F)};
  plain.pages = {page_at(0x1F)};
  plugged_module_t* a = load(memory, 1);
  plugged_module_t* b = load(printer, 2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const std::string before = dump();
  EXPECT_FALSE(module_remove(sim, a));
  EXPECT_FALSE(module_remove(sim, b));
  EXPECT_EQ(dump(), before);
  sim_t* other = nut_test_sim(PLATFORM_COCONUT);
  // Calls module_load directly because load would use sim. This module has just a ROM page, so
  // belonging to the other calculator is the one reason left to refuse it.
  plugged_module_t* elsewhere = module_load(other, file(plain).c_str(), 3);
  ASSERT_NE(elsewhere, nullptr);
  EXPECT_FALSE(module_remove(sim, elsewhere));  // not on this simulator's list
  EXPECT_EQ(dump(), before);
  sim_quit(other);
}

}  // namespace
