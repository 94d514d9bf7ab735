// Port rules: exclusive peripherals, the card reader's port, fixed ports,
// built-in memory of the CV and CX, plugging once, memory module counts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "peripherals/modules/module_load.h"
#include "peripherals/modules/port_rules.h"
#include "peripherals/modules/testsupport/mod_builder.h"

namespace {

// Checks the rules on which modules may sit together in the four ports, and the messages that
// explain a refusal. Most tests need no simulator: info makes a module record, ports lays records
// out by port, and the rule functions judge the set for a calculator model. The later tests plug
// real files to check records read from a simulator and page conflicts inside the calculator.
// Messages are compared word for word, so a changed wording has to be changed here too.
module_file_info_t info(const char* name, int hardware = 0, const char* title = "", int fixed = 0) {
  // Fields not set below stay zero.
  module_file_info_t r{};
  r.present = 1;
  snprintf(r.name, sizeof r.name, "%s", name);
  snprintf(r.title, sizeof r.title, "%s", title);
  r.hardware = hardware;
  r.fixed_port = fixed;
  // Only these two names get memory counts. An 82170A gets none here, so the rules must know it by
  // its name.
  if (!strcmp(name, "82106A")) r.mem_modules = 1;
  if (!strcmp(name, "82181A")) r.xmem_modules = 1;
  return r;
}

// One record per port, with port 1 at index 0. A zeroed record has present 0 and means an empty
// port.
struct set_t {
  module_file_info_t p[4]{};
};

// Ports must be 1 to 4, as port - 1 is used as an index without a check. If a port is given twice,
// the later record replaces the earlier.
set_t ports(std::initializer_list<std::pair<int, module_file_info_t>> items) {
  set_t s;
  for (const auto& [port, r] : items) s.p[port - 1] = r;
  return s;
}

// Models 1, 2 and 3 are the HP-41C, CV and CX. The set is judged from port 1 up, so the module in
// the lower port is named first in a conflict. One message is given even when several rules are
// broken: two 82170A beside an 82106A report the second 82170A. Modules without a name are told
// apart by hardware type or title.
TEST(PortRules, CheckCases) {
  const char* pair_printer_hpil = "The HP 82143A Printer and HP 82160A HP-IL Module cannot be installed together.";
  const char* no_gap =
      "82106A Memory Modules go in port 1, then 2, 3 and 4, with no gap; remove them from the highest port first "
      "(82106A guide 82106-90006; HP-41C/41CV Operating Manual p. 20).";
  struct row_t {
    const char* what;
    // The model decides whether memory, extended functions and time modules are needless: an
    // 82106A passes on model 1 but is refused on 2 and 3.
    int model;
    set_t set;
    const char* message;  // "" passes
  } rows[] = {
      {"card reader in port 3", 1, ports({{3, info("82104A", 2)}}), "The 82104A Card Reader fits only in port 4."},
      {"card reader in port 4", 1, ports({{4, info("82104A", 2)}}), ""},
      {"printer judged first", 1, ports({{1, info("82143A", 1)}, {3, info("82160A", 5)}}), pair_printer_hpil},
      {"HP-IL judged first", 1, ports({{1, info("82160A", 5)}, {3, info("82143A", 1)}}),
       "The HP 82160A HP-IL Module and HP 82143A Printer cannot be installed together."},
      {"printer and infrared by hardware type", 1, ports({{2, info("", 1, "P")}, {4, info("", 6, "IR")}}),
       "The HP 82143A Printer and HP 82242A Infrared Printer Module cannot be installed together."},
      {"two printers", 1, ports({{1, info("82143A", 1)}, {2, info("82143A", 1)}}),
       "HP 82143A Printer is already in port 1; a module can be plugged in only once."},
      {"two 82106A in 1 and 2", 1, ports({{1, info("82106A")}, {2, info("82106A")}}), ""},
      {"two 82106A in 1 and 3", 1, ports({{1, info("82106A")}, {3, info("82106A")}}), no_gap},
      {"82106A on a CV", 2, ports({{1, info("82106A")}}),
       "The HP-41CV has full memory built in: it takes no 82106A or 82170A memory module."},
      {"82170A on a CX", 3, ports({{1, info("82170A")}}),
       "The HP-41CX has full memory built in: it takes no 82106A or 82170A memory module."},
      {"82106A beside 82170A", 1, ports({{1, info("82106A")}, {2, info("82170A")}}),
       "82106A Memory Modules cannot be used with the 82170A Quad Memory Module."},
      {"two 82170A", 1, ports({{1, info("82170A")}, {2, info("82170A")}, {3, info("82106A")}}),
       "Only one 82170A Quad Memory Module can be plugged in."},
      {"82181A in 1 and 4", 1, ports({{1, info("82181A")}, {4, info("82181A")}}), ""},
      {"82181A in 2 and 4", 1, ports({{2, info("82181A")}, {4, info("82181A")}}),
       "Two 82181A Extended Memory Modules must not be one above the other: use ports 1 and 2, 3 and 4, 1 and 4, or "
       "2 and 3 (82181A instructions 82181-90001 pp. 1, 15; 82180A manual pp. 8, 20)."},
      {"three 82181A", 1, ports({{1, info("82181A")}, {2, info("82181A")}, {3, info("82181A")}}),
       "At most two 82181A Extended Memory Modules can be plugged in."},
      {"82180A on a CX", 3, ports({{1, info("82180A")}}),
       "The HP-41CX has the Extended Functions built in: it takes no 82180A."},
      {"82182A on a CX", 3, ports({{1, info("82182A")}}), "The HP-41CX has the Time module built in: it takes no 82182A."},
      {"82180A and 82182A on a CV", 2, ports({{1, info("82180A")}, {2, info("82182A")}}), ""},
      {"fixed port 2 in port 3", 1, ports({{3, info("", 0, "Fixed Pac", 2)}}),
       "Fixed Pac has fixed addresses: it fits only in port 2."},
      {"fixed port 2 in port 2", 1, ports({{2, info("", 0, "Fixed Pac", 2)}}), ""},
      {"same titles without names", 1, ports({{1, info("", 0, "Games")}, {4, info("", 0, "Games")}}),
       "Games is already in port 1; a module can be plugged in only once."},
      {"empty set", 3, ports({}), ""},
  };
  for (const row_t& r : rows) {
    // Starts with text in it, so a set that passes has to clear the message.
    char message[600] = "x";
    bool ok = port_rules_check(r.model, r.set.p, message, sizeof message);
    EXPECT_EQ(ok, r.message[0] == 0) << r.what;
    EXPECT_STREQ(message, r.message) << r.what;
    // Without a buffer the verdict must be the same, for callers that need only yes or no.
    EXPECT_EQ(port_rules_check(r.model, r.set.p, nullptr, 0), ok) << r.what;
  }
}

// The new module is judged in a set where it takes the place of whatever its port held. An
// infrared module is refused in port 2 beside the printer in port 1, but accepted in port 1, where
// the printer goes out.
TEST(PortRules, PlugReplacesThePortsModule) {
  set_t s = ports({{1, info("82143A", 1)}, {4, info("82104A", 2)}});
  char message[600];
  EXPECT_FALSE(port_rules_plug(1, s.p, 5, &s.p[0], message, sizeof message));
  EXPECT_STREQ(message, "Choose a module and a port from 1 to 4.");
  module_file_info_t ir = info("82242A", 6);
  EXPECT_FALSE(port_rules_plug(1, s.p, 2, &ir, message, sizeof message));
  // The newly plugged module is named first although it is in the higher port, unlike the order
  // used when a whole set is checked.
  EXPECT_STREQ(message, "The HP 82242A Infrared Printer Module and HP 82143A Printer cannot be installed together.");
  EXPECT_TRUE(port_rules_plug(1, s.p, 1, &ir, message, sizeof message));  // replaces the printer
  module_file_info_t reader = info("82104A", 2);
  // Port 3 is also wrong for a card reader, but the message about the second copy comes first.
  EXPECT_FALSE(port_rules_plug(1, s.p, 3, &reader, message, sizeof message));
  EXPECT_STREQ(message, "HP 82104A Card Reader is already in port 4; a module can be plugged in only once.");
  // Plugging the reader into port 4 again replaces the old copy, so it does not count as a
  // duplicate.
  EXPECT_TRUE(port_rules_plug(1, s.p, 4, &reader, message, sizeof message));
  EXPECT_STREQ(message, "");
}

// A name known to the catalog brings its own title, whatever the file says. Otherwise the name is
// put before the title, unless the title already contains it: X1 with "Tools" gives "X1 Tools",
// but "Tools X1" stays as it is.
TEST(PortRules, DisplayNames) {
  struct row_t {
    module_file_info_t r;
    const char* expect;
  } rows[] = {
      {module_file_info_t{}, "Empty"},
      {info("82104A", 2, "whatever"), "HP 82104A Card Reader"},  // the catalog's title
      {info("X1", 0, "Tools X1"), "Tools X1"},
      {info("X1", 0, "Tools"), "X1 Tools"},
      {info("", 0, ""), "Unnamed module"},
      {info("", 0, "Plain"), "Plain"},
  };
  for (const row_t& r : rows) {
    char text[100];
    module_display_name(&r.r, text, sizeof text);
    EXPECT_STREQ(text, r.expect);
  }
}

// The records are made from the plugged modules and filled in from their files. With the file
// deleted, port 2 still counts as occupied and keeps its title and hardware type.
TEST(PortRules, PortInfosKeepAModuleWhoseFileIsGone) {
  mod_temp_dir_t dir;
  mod_build_t build;
  build.title = "Gone";
  build.hardware = 4;
  std::string path = dir.write("gone.mod", mod_build_bytes(build));
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  ASSERT_NE(module_load(sim, path.c_str(), 2), nullptr);
  module_file_info_t p[4];
  ASSERT_TRUE(module_port_infos(sim, p));
  EXPECT_EQ(p[1].present, 1);
  // Just the file name is kept, without its directory.
  EXPECT_STREQ(p[1].file_name, "gone.mod");
  remove(path.c_str());
  ASSERT_TRUE(module_port_infos(sim, p));
  // Empty ports are written too: the array starts without values, and port 1 must come back with
  // present 0.
  EXPECT_EQ(p[0].present, 0);
  EXPECT_EQ(p[1].present, 1);
  EXPECT_STREQ(p[1].title, "Gone");
  EXPECT_EQ(p[1].hardware, 4);
  EXPECT_EQ(p[1].page_count, 0);
  sim_quit(sim);
  sim_t* voyager = nut_test_sim(PLATFORM_VOYAGER);
  EXPECT_FALSE(module_port_infos(voyager, p));
  sim_quit(voyager);
}

// Finds ports that satisfy the rules, starting from the wanted ones. In these cases the result is
// the number of modules that got another port, 0 when the wish already fits and -1 when no
// arrangement does.
TEST(PortRules, MemoryModulePlacement) {
  int out[4] = {0};
  module_file_info_t one[] = {info("82181A")};
  int want2[] = {2};
  // With region 4 present the next extended memory is region 5, which belongs to odd ports; port 2
  // would give region 6.
  EXPECT_EQ(memory_module_placement(one, want2, 1, 0x10, out), 1);  // a CX: region 4 present
  EXPECT_EQ(out[0], 3);
  module_file_info_t two[] = {info("82106A"), info("82106A")};
  int want21[] = {2, 1};
  // The two want ports 2 and 1 and get 1 and 2, so both count as moved, although the same two
  // ports are filled.
  EXPECT_EQ(memory_module_placement(two, want21, 2, 0, out), 2);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 2);
  int want12[] = {1, 2};
  EXPECT_EQ(memory_module_placement(two, want12, 2, 0, out), 0);
  module_file_info_t five[5] = {};
  int want5[5] = {1, 2, 3, 4, 1};
  // Five modules cannot fit into four ports, whatever they are.
  EXPECT_EQ(memory_module_placement(five, want5, 5, 0, out), -1);
  module_file_info_t fixed[] = {info("A", 0, "", 2), info("B", 0, "", 2)};
  // The count of 1 hides the second record, so the first can move from port 1 to its fixed port 2.
  EXPECT_EQ(memory_module_placement(fixed, want12, 1, 0, out), 1);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(memory_module_placement(fixed, want12, 2, 0, out), -1);  // both need port 2
}

}  // namespace

namespace {

// Tells the user why a module file with a fixed page inside the calculator cannot be plugged. The
// text depends on who holds the page: a module, named by its port, or the calculator's own ROM.
TEST(PortRules, PageClashInsideTheCalculator) {
  mod_temp_dir_t dir;
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  rom_word_t zero = 0;
  sim_write_rom(sim, 0, 0x3000, &zero);  // the calculator's own page 3
  mod_build_t first, second, own;
  mod_build_page_t p5, p3;
  p5.page = 5;
  p3.page = 3;
  first.title = "First";
  first.pages = {p5};
  second.title = "Second";
  second.pages = {p5};
  own.title = "Own";
  own.pages = {p3};
  // Page 5 is bound to no port, so this module can hold it from port 2, and that port must appear
  // in the message.
  ASSERT_NE(module_load(sim, dir.write("first.mod", mod_build_bytes(first)).c_str(), 2), nullptr);
  char message[400];
  // The second file is only examined, not plugged, and true means that a clash was found and
  // described.
  EXPECT_TRUE(module_page_clash_text(sim, dir.write("second.mod", mod_build_bytes(second)).c_str(), message, sizeof message));
  EXPECT_STREQ(message, "Second needs page 05 inside the calculator, which the module in port 2 uses. Nothing changed.");
  EXPECT_TRUE(module_page_clash_text(sim, dir.write("own.mod", mod_build_bytes(own)).c_str(), message, sizeof message));
  EXPECT_STREQ(message, "Own needs page 03 inside the calculator, and this calculator's own ROM uses it. Nothing changed.");
  mod_build_t free_page;
  mod_build_page_t p6;
  p6.page = 6;
  free_page.pages = {p6};
  // Page 6 is free, so there is no clash and the result is false.
  EXPECT_FALSE(module_page_clash_text(sim, dir.write("free.mod", mod_build_bytes(free_page)).c_str(), message, sizeof message));
  sim_quit(sim);
}

}  // namespace
