// V41 configurations and DM41 dumps on the micro-ROM HP-41 test machines:
// what an import puts where, what it refuses, and export round trips.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/chips/chip.h"
#include "core/debug/breakpoint.h"
#include "core/sim/sim.h"
#include "core/state/state_reader.h"
#include "core/util/file_read.h"
#include "instance/calc.h"
#include "instance/calc_registers.h"
#include "instance/hp41_exchange.h"
#include "peripherals/modules/v41_config.h"
#include "instance/testsupport/hp41_port_calc.h"
#include "peripherals/modules/module_load.h"
#include "peripherals/modules/v41_import.h"
#include "peripherals/modules/xmem_regions.h"
#include "programs/hp41/hp41_memory.h"

namespace {

// The import with its failure text kept for the checks below.
char import_error[V41_ERROR_MAX];
bool v41_import(calc_t* calc, const char* lod_path) {
  return ::v41_import(calc, lod_path, import_error, sizeof import_error);
}
const char* v41_last_error() { return import_error; }

}  // namespace

namespace {

constexpr uint64_t ABSENT = ~0ull;

std::string read_text(const std::string& path) {
  char* data = nullptr;
  size_t size = 0;
  if (file_read_all(path.c_str(), 1 << 20, &data, &size) != FILE_READ_OK) return "<unreadable>";
  std::string s(data, size);
  free(data);
  return s;
}

std::set<std::string> files_in(const std::string& dir) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
  return out;
}

bool make_folder(const std::string& path) { return std::filesystem::create_directory(path); }

uint64_t nut(calc_t* calc, const char* name, int element = 0) { return cpu_register_value(calc, name, element); }

void set_nut(calc_t* calc, const char* name, uint64_t value, int element = 0) {
  ASSERT_TRUE(chip_kind_register_write(calc->sim, CHIP_KIND_NUT, name, element, value)) << name;
}

struct Hp41Exchange : Hp41PortTest {
  std::string text(const std::string& name, const std::string& body) {
    return dir.write(name, std::vector<uint8_t>(body.begin(), body.end()));
  }
  // Opens a machine of another model from a definition of its own.
  calc_t* open_model(const char* model) {
    const std::string def = hp41_port_definition(56000.0, nullptr, model);
    return hp41_port_calc(dir.write(std::string(model) + ".vcd", std::vector<uint8_t>(def.begin(), def.end())));
  }
};

// --- DM41 ---

TEST_F(Hp41Exchange, Dm41ExportWritesTheNonZeroRowsAndTheCpuRegisters) {
  sim_stop(calc->sim);
  for (int r = 0; r < 1024; r++) {
    uint64_t v = 0;
    if (sim_read_ram(calc->sim, r, &v)) hp41_port_set_ram(calc, r, 0);
  }
  hp41_port_set_ram(calc, 0xC1, 0x12);
  hp41_port_set_ram(calc, 0xFF, 0xFFFFFFFFFFFFFFull);
  const char* names[] = {"a", "b", "c", "m", "n"};
  for (int i = 0; i < 5; i++) set_nut(calc, names[i], 0x10u + (uint64_t)i);
  set_nut(calc, "g", 0xAB);
  set_nut(calc, "s", 0x2001);  // s13 and s0
  const std::string path = dir.path + "/out.d41";
  ASSERT_TRUE(dm41_export(calc, path.c_str()));
  EXPECT_EQ(read_text(path),
            "DM41\n"
            "0c0  00000000000000  00000000000012  00000000000000  00000000000000\n"
            "0fc  00000000000000  00000000000000  00000000000000  ffffffffffffff\n"
            "A: 00000000000010\nB: 00000000000011\nC: 00000000000012\nM: 00000000000013\nN: 00000000000014\n"
            "G: ab\nS: 10000000000001\n");
  // Read back into a machine whose RAM differs: what the dump leaves out is cleared.
  hp41_port_set_ram(calc, 0xC5, 0x77);
  set_nut(calc, "g", 0);
  ASSERT_TRUE(dm41_import(calc, path.c_str()));
  EXPECT_EQ(ram(0xC1), 0x12u);
  EXPECT_EQ(ram(0xC5), 0u);
  EXPECT_EQ(nut(calc, "g"), 0xABu);
  EXPECT_EQ(nut(calc, "s"), 0x2001u);
  EXPECT_EQ(nut(calc, "pc"), 0u);
  EXPECT_EQ(nut(calc, "awake"), 0u);
}

TEST_F(Hp41Exchange, Dm41ImportCreatesTheXMemoryItNeedsAndRefusesWhatCannotFit) {
  const std::string cpu =
      "A: 00000000000000\nB: 00000000000000\nC: 00000000000000\nM: 00000000000000\nN: 00000000000000\n"
      "G: 00\nS: 00000000000000\n";
  const std::string row202 = "200  00000000000000  00000000000000  00000000000005  00000000000000\n";
  ASSERT_EQ(memory_module_count(calc->sim), 0);
  EXPECT_FALSE(dm41_import(calc, text("nog.d41", "DM41\n" + row202 + cpu.substr(0, cpu.find("G:"))).c_str()));
  EXPECT_EQ(memory_module_count(calc->sim), 0);  // refused before anything changed
  // A non-zero register outside any X-Memory region that the machine lacks.
  EXPECT_FALSE(dm41_import(calc, text("main.d41", "DM41\n100  00000000000001  00000000000000  00000000000000  "
                                                  "00000000000000\n" + cpu).c_str()));
  const std::string good = text("xmem.d41", "DM41\n" + row202 + cpu);
  ASSERT_TRUE(dm41_import(calc, good.c_str()));
  EXPECT_EQ(xmem_regions_present(calc->sim), 3);  // regions 0 and 1
  EXPECT_EQ(ram(0x202), 5u);

  // Region 2 without region 0: the regions are irregular and nothing is made.
  calc_t* other = open_model("41cv");
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(sim_create_ram(other->sim, 769, 239));
  EXPECT_FALSE(dm41_import(other, good.c_str()));
  EXPECT_EQ(hp41_port_ram(other, 0x202), ABSENT);
  calc_free(other);
  EXPECT_FALSE(memory_modules_install(calc->sim, 1));  // region 1 is present
}

// --- V41 import ---

const char* const base_lines = "$MODULE NUT-C\n";

TEST_F(Hp41Exchange, V41RegistersRamAndBreakpointsLandInTheirChips) {
  const std::string lod = text("set.lod", std::string("; from elsewhere\n") + base_lines +
                                              ":A_REG 0123456789ABCD\n:G_REG 5A\n:PC_REG 1234\n:RET_STK2 0BEE\n"
                                              ":CARRY 1\n:DIS_A_REG 000000ABCDEF\n:ST_REG 81\n:XST_REG 3F\n"
                                              ":FI_REG 0005 3000\n:hex_mode 1\n:sleep_mode 1\n"
                                              ":RAM 0C1 01 02 03 04 05 06 07\n:BREAKPT 1 14000\n:BREAKPT 0 0100\n"
                                              "$TCPIP host 1\n$EDITOR x y\n");
  sim_t* before = calc->sim;
  ASSERT_TRUE(v41_import(calc, lod.c_str())) << v41_last_error();
  EXPECT_NE(calc->sim, before);
  EXPECT_EQ(nut(calc, "a"), 0x0123456789ABCDull);
  EXPECT_EQ(nut(calc, "g"), 0x5Au);
  EXPECT_EQ(nut(calc, "pc"), 0x1234u);
  EXPECT_EQ(nut(calc, "stack", 2), 0xBEEu);
  EXPECT_EQ(nut(calc, "carry"), 1u);
  EXPECT_EQ(nut(calc, "prev_carry"), 1u);
  EXPECT_EQ(nut(calc, "s"), 0x3F81u);
  EXPECT_EQ(nut(calc, "ext_flag"), 0x3005u);
  EXPECT_EQ(nut(calc, "decimal"), 0u);
  EXPECT_EQ(nut(calc, "awake"), 0u);
  uint64_t lcd = 0;
  EXPECT_TRUE(chip_kind_register_read(calc->sim, CHIP_KIND_COCONUT_LCD, "a", 0, &lcd));
  EXPECT_EQ(lcd, 0xABCDEFu);
  EXPECT_EQ(ram(0xC1), 0x01020304050607ull);
  ASSERT_EQ(sim_breakpoint_count(calc->sim), 2);
  uint32_t address = 0;
  int32_t bank = 0;
  bool enabled = false;
  ASSERT_TRUE(sim_breakpoint_get(calc->sim, 0, &address, &bank, &enabled));
  EXPECT_EQ(address, 0x100u);
  EXPECT_EQ(bank, 0);
  EXPECT_FALSE(enabled);
  ASSERT_TRUE(sim_breakpoint_get(calc->sim, 1, &address, &bank, &enabled));
  EXPECT_EQ(address, 0x4000u);
  EXPECT_EQ(bank, 1);
  EXPECT_TRUE(enabled);
  EXPECT_STREQ(v41_last_error(), "");
}

TEST_F(Hp41Exchange, V41RefusalsKeepTheRunningMachine) {
  for (int i = 0; i < 5; i++) file(hp41_rom_module(std::string(1, (char)('p' + i)).c_str()));
  const struct {
    std::string body;
    const char* error;  // the start of the failure text
  } cases[] = {
      {std::string(base_lines) + "$MODULE p\n$MODULE q\n$MODULE r\n$MODULE s\n$MODULE t\n",
       "Module t cannot be placed: no free HP-41 port satisfies its page positions. Nothing was relocated."},
      {std::string(base_lines) + "$MODULE missing\n", "Module file missing was not found"},
      {std::string(base_lines) + "$MODULE NUT-C\n", "The base machine NUT-C is not this calculator."},
      {"$MODULE NUT-CV\n", "The base machine NUT-CV is not this calculator."},
      {":A_REG 1\n", "The configuration names no base machine"},
      {std::string(base_lines) + "$BOGUS 1\n", "Line 2: unknown key $BOGUS."},
      {std::string(base_lines) + ":BOGUS 1\n", "Line 2: unknown key :BOGUS."},
      {std::string(base_lines) + ":RAM 0C0 00 00 00 00 00 00\n", "Line 2: wrong number of values for :RAM."},
      {std::string(base_lines) + ":RAM 100 00 00 00 00 00 00 01\n", "Line 2 (:RAM) cannot be applied"},
      {std::string(base_lines) + ":HPIL_REG 0 0 0 0 0 0 0 0 0\n", "Line 2 (:HPIL_REG) cannot be applied"},
      {std::string(base_lines) + ":PC_REG 0 ; Vantrel HEPAX ROM page 8\n",
       "The configuration places a HEPAX that is not plugged."},
  };
  for (const auto& c : cases) {
    sim_t* before = calc->sim;
    hp41_port_set_ram(calc, 0xC2, 0x42);
    EXPECT_FALSE(v41_import(calc, text("bad.lod", c.body).c_str())) << c.body;
    EXPECT_EQ(std::string(v41_last_error()).rfind(c.error, 0), 0u) << v41_last_error();
    EXPECT_EQ(calc->sim, before);
    EXPECT_EQ(ram(0xC2), 0x42u);
  }
  // Four modules fit, in ports 1 to 4.
  ASSERT_TRUE(v41_import(calc, text("four.lod", std::string(base_lines) + "$MODULE p\n$MODULE q.mod\n"
                                                                           "$MODULE MOD/../r\n$MODULE s\n")
                                   .c_str()))
      << v41_last_error();
  for (int port = 1; port <= 4; port++) EXPECT_NE(module_at_port(calc->sim, port), nullptr) << port;
}

TEST_F(Hp41Exchange, MemoryThePortsCannotKeepIsCountedInTheNotice) {
  // V41 gives the memory module the first free region (256..319); with port
  // 1 held by a module fixed there, the module lands in port 2 (320..383).
  file(hp41_rom_module("fixed", 0, 9));
  file(hp41_memory_module("82106A", 1, 0));
  const std::string head = std::string(base_lines) + "$MODULE fixed\n$MODULE 82106A\n:RAM 140 00 00 00 00 00 00 09\n";
  const struct {
    std::string rows;
    const char* tail;
  } cases[] = {
      {":RAM 100 00 00 00 00 00 00 01\n:RAM 101 00 00 00 00 00 00 00\n",
       "1 nonzero register at addresses this configuration does not have was not restored."},
      {":RAM 100 00 00 00 00 00 00 01\n:RAM 13F 01 00 00 00 00 00 00\n",
       "2 nonzero registers at addresses this configuration does not have were not restored."},
      {":RAM 100 00 00 00 00 00 00 00\n", ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(v41_import(calc, text("plan.lod", head + c.rows).c_str())) << v41_last_error();
    const std::string notice = state_error();
    EXPECT_EQ(notice.size() >= strlen(c.tail) ? notice.substr(notice.size() - strlen(c.tail)) : notice, c.tail);
    if (!c.tail[0]) {
      EXPECT_EQ(notice, "");
    }
    if (c.tail[0]) {
      EXPECT_EQ(notice.rfind("V41 gives module memory the next free addresses; a real HP-41 gives each port its own "
                             "(82106A guide 82106-90006, 82180A manual p. 20), and no placement of these modules "
                             "keeps them. ", 0),
                0u);
    }
    EXPECT_EQ(ram(0x140), 9u);
    EXPECT_EQ(ram(0x100), ABSENT);
  }
}

TEST_F(Hp41Exchange, AFixedPageAlreadyTakenIsNamed) {
  file(hp41_rom_module("fixed", 0, 9));
  mod_build_t other = hp41_rom_module("again", 0, 9);
  file(other);
  EXPECT_FALSE(v41_import(calc, text("two.lod", std::string(base_lines) + "$MODULE fixed\n$MODULE again\n").c_str()));
  EXPECT_STREQ(v41_last_error(),
               "Module again needs its fixed page 9 (bank 1), which is already occupied by fixed ROM. V41 "
               "configurations with explicit pages are imported to those pages or rejected; nothing was relocated.");
}

TEST_F(Hp41Exchange, TheBaseMachineChoosesTheModel) {
  const std::string lod = text("cx.lod", "$MODULE NUT-CX\n:G_REG 11\n");
  int opened = 0;
  for (const char* model : {"41c", "41cv", "41cx"}) {
    calc_t* c = open_model(model);
    ASSERT_NE(c, nullptr);
    const bool ok = v41_import(c, lod.c_str());
    EXPECT_EQ(ok, std::string(model) == "41cx") << model;
    if (ok) {
      EXPECT_EQ(nut(c, "g"), 0x11u);
    }
    opened += ok;
    calc_free(c);
  }
  EXPECT_EQ(opened, 1);
}

TEST_F(Hp41Exchange, ModulePathsAndDeviceNames) {
  const std::string lod = text("p.lod", base_lines);
  file(hp41_rom_module("beside"));
  const std::string sub = dir.path + "/MOD";
  ASSERT_TRUE(make_folder(sub));
  text("MOD/inner.MOD", "x");
  text("with space.mod", "x");
  char out[V41_PATH_MAX];
  ASSERT_TRUE(v41_module_path(lod.c_str(), calc->sim, "beside", ".MOD", "MOD/", out, sizeof out));
  EXPECT_TRUE(std::filesystem::equivalent(out, dir.path + "/beside.mod")) << out;
  ASSERT_TRUE(v41_module_path(lod.c_str(), calc->sim, "inner", ".MOD", "MOD/", out, sizeof out));
  EXPECT_TRUE(std::filesystem::equivalent(out, dir.path + "/MOD/inner.MOD")) << out;
  ASSERT_TRUE(v41_module_path(lod.c_str(), calc->sim, "with%20space", ".MOD", "MOD/", out, sizeof out));
  // A rooted path or one with ".." is taken by its file name alone.
  ASSERT_TRUE(v41_module_path(lod.c_str(), calc->sim, "/elsewhere/beside.mod", ".MOD", "MOD/", out, sizeof out));
  EXPECT_TRUE(std::filesystem::equivalent(out, dir.path + "/beside.mod")) << out;
  ASSERT_TRUE(v41_module_path(lod.c_str(), calc->sim, "x/../beside", ".MOD", "MOD/", out, sizeof out));
  EXPECT_FALSE(v41_module_path(lod.c_str(), calc->sim, "c:", ".MOD", "MOD/", out, sizeof out));
  EXPECT_FALSE(v41_module_path(lod.c_str(), calc->sim, "", ".MOD", "MOD/", out, sizeof out));
  // Not a plain file: a folder, and names that Windows opens as devices.
#ifndef _WIN32
  // Here they are plain files; on Windows the names open the devices.
  text("nul.mod", "x");
  text("COM1.mod", "x");
#endif
  EXPECT_FALSE(v41_module_path(lod.c_str(), calc->sim, "MOD", ".MOD", "", out, sizeof out));
  EXPECT_FALSE(v41_module_path(lod.c_str(), calc->sim, "nul", ".MOD", "MOD/", out, sizeof out));
  EXPECT_FALSE(v41_module_path(lod.c_str(), calc->sim, "COM1.mod", ".MOD", "MOD/", out, sizeof out));
  EXPECT_FALSE(v41_module_path(lod.c_str(), calc->sim, "aux/beside", ".MOD", "MOD/", out, sizeof out));
  EXPECT_FALSE(v41_module_path(lod.c_str(), calc->sim, std::string(2048, 'a'), ".MOD", "MOD/", out, sizeof out));
}

TEST_F(Hp41Exchange, GetAppendsARawProgram) {
  const std::vector<uint8_t> program = {0x59, 0xC0, 0x00, 0x0D};  // one step and END
  dir.write("prog.raw", program);
  // Empty memory below the curtain at 0x100: .END. alone in register 0xFF.
  const std::string lod = text("get.lod", std::string(base_lines) +
                                              ":RAM 00D 00 00 00 00 10 00 FF\n:RAM 0FF 00 00 00 00 C0 00 2D\n"
                                              "$GET prog\n");
  ASSERT_TRUE(v41_import(calc, lod.c_str())) << v41_last_error();
  hp41_calc_t h;
  h.sim = calc->sim;
  std::vector<program_entry_t> programs(8);
  EXPECT_EQ(hp41_list_programs(&h, programs.data(), programs.size()), 1u);
  EXPECT_NE(ram(0xFF), 0x00000000C0002Dull);  // the program went in below the curtain
  EXPECT_FALSE(v41_import(calc, text("noget.lod", std::string(base_lines) + "$GET absent\n").c_str()));
  EXPECT_EQ(std::string(v41_last_error()), "Program file absent was not found beside the configuration.");
}

// --- V41 export ---

struct Hp41Export : Hp41Exchange {
  std::string out_dir() {
    const std::string d = dir.path + "/out";
    make_folder(d);
    return d;
  }
};

TEST_F(Hp41Export, ExportThenImportReproducesRamRegistersAndBreakpoints) {
  plug(hp41_rom_module("fixed", 0, 9), 1);   // a ROM page at its file's page: copied
  plug(hp41_rom_module("ram", 0, 0x1F, true), 2);  // a RAM page: written as MOD2
  sim_stop(calc->sim);
  hp41_port_set_ram(calc, 0xC3, 0x123456789ABCDEull);
  hp41_port_set_ram(calc, 9, 0x77);
  set_nut(calc, "a", 0xA1A2A3);
  set_nut(calc, "g", 0x3C);
  set_nut(calc, "ext_flag", 0x1234);
  sim_set_breakpoint_bank(calc->sim, 0x4000, -1);
  sim_set_breakpoint_bank(calc->sim, 0x0123, 2);
  const std::string lod = out_dir() + "/set.lod";
  ASSERT_TRUE(v41_export(calc, lod.c_str()));
  const std::string body = read_text(lod);
  EXPECT_EQ(body.rfind("; Vantrel native V41 interchange\n$MODULE NUT-c\n$MODULE fixed\n$MODULE ram-", 0), 0u)
      << body;
  EXPECT_NE(body.find(":BREAKPT 1 04000\r\n:BREAKPT 1 14000\r\n:BREAKPT 1 24000\r\n:BREAKPT 1 34000\r\n"),
            std::string::npos);
  EXPECT_NE(body.find(":BREAKPT 1 20123\r\n"), std::string::npos);
  EXPECT_NE(body.find(":RAM 0C3 12 34 56 78 9A BC DE\n"), std::string::npos);
  EXPECT_NE(body.find(":A_REG 00000000A1A2A3\n"), std::string::npos);
  EXPECT_EQ(read_text(dir.path + "/out/fixed.mod"), read_text(dir.path + "/fixed.mod"));

  calc_t* back = open_model("41c");
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(v41_import(back, lod.c_str())) << v41_last_error();
  EXPECT_EQ(hp41_port_ram(back, 0xC3), 0x123456789ABCDEull);
  EXPECT_EQ(hp41_port_ram(back, 9), 0x77u);
  EXPECT_EQ(nut(back, "a"), 0xA1A2A3u);
  EXPECT_EQ(nut(back, "g"), 0x3Cu);
  EXPECT_EQ(nut(back, "ext_flag"), 0x1234u);
  EXPECT_EQ(sim_breakpoint_count(back->sim), 5);
  EXPECT_NE(module_at_port(back->sim, 1), nullptr);
  EXPECT_NE(module_at_port(back->sim, 2), nullptr);
  calc_free(back);
}

TEST_F(Hp41Export, TwoExportsGiveTheSameNamesAndReuseTheFiles) {
  plug(hp41_rom_module("ram", 0, 0x1F, true), 2);
  sim_stop(calc->sim);
  const std::string d = out_dir();
  ASSERT_TRUE(v41_export(calc, (d + "/a.lod").c_str()));
  const std::set<std::string> first = files_in(d);
  ASSERT_TRUE(v41_export(calc, (d + "/b.lod").c_str()));
  std::set<std::string> second = files_in(d);
  second.erase("b.lod");
  EXPECT_EQ(second, first);
  std::string a = read_text(d + "/a.lod"), b = read_text(d + "/b.lod");
  EXPECT_EQ(a, b);
  // A different file under the copied name gets a hashed name; nothing is replaced.
  plug(hp41_rom_module("fixed", 0, 9), 1);
  text("out/fixed.mod", "someone else's");
  ASSERT_TRUE(v41_export(calc, (d + "/c.lod").c_str()));
  EXPECT_EQ(read_text(d + "/fixed.mod"), "someone else's");
  EXPECT_NE(read_text(d + "/c.lod").find("$MODULE fixed-"), std::string::npos);
}

TEST_F(Hp41Export, AFailedExportRemovesTheFilesItCreated) {
  plug(hp41_rom_module("fixed", 0, 9), 1);
  plug(hp41_rom_module("ram", 0, 0x1F, true), 2);
  sim_stop(calc->sim);
  const std::string d = out_dir();
  ASSERT_TRUE(make_folder(d + "/taken.lod"));  // the .lod cannot be saved
  EXPECT_FALSE(v41_export(calc, (d + "/taken.lod").c_str()));
  EXPECT_EQ(files_in(d), std::set<std::string>{"taken.lod"});
  // A file that was already there with the same bytes is reused and stays.
  text("out/fixed.mod", read_text(dir.path + "/fixed.mod"));
  EXPECT_FALSE(v41_export(calc, (d + "/taken.lod").c_str()));
  EXPECT_EQ(files_in(d), (std::set<std::string>{"fixed.mod", "taken.lod"}));
  // A held key, or a machine asleep inside an instruction, refuses the export
  // before anything is written.
  set_nut(calc, "key_down", 1);
  EXPECT_FALSE(v41_export(calc, (d + "/k.lod").c_str()));
  set_nut(calc, "key_down", 0);
  set_nut(calc, "awake", 0);
  set_nut(calc, "inst_state", 1);
  EXPECT_FALSE(v41_export(calc, (d + "/k.lod").c_str()));
  set_nut(calc, "inst_state", 0);
  EXPECT_TRUE(v41_export(calc, (d + "/k.lod").c_str()));
}

TEST_F(Hp41Export, ExtendedMemoryNoModuleAccountsForTravelsAsADescriptor) {
  sim_stop(calc->sim);
  const std::string d = out_dir();
  ASSERT_TRUE(v41_export(calc, (d + "/none.lod").c_str()));
  EXPECT_EQ(read_text(d + "/none.lod").find("vantrel-xmem"), std::string::npos);
  ASSERT_TRUE(memory_modules_install(calc->sim, 1));
  hp41_port_set_ram(calc, 100, 0x5151);
  ASSERT_TRUE(v41_export(calc, (d + "/x.lod").c_str()));
  const std::string body = read_text(d + "/x.lod");
  const size_t at = body.find("$MODULE vantrel-xmem-1-");
  ASSERT_NE(at, std::string::npos) << body;
  calc_t* back = open_model("41c");
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(v41_import(back, (d + "/x.lod").c_str())) << v41_last_error();
  EXPECT_EQ(memory_module_count(back->sim), 1);
  EXPECT_EQ(hp41_port_ram(back, 100), 0x5151u);
  calc_free(back);
}

}  // namespace
