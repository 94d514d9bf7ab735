// Changing the HP-75's modules: ports, the memory module and the Pod.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/hp75_modules.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"

namespace {

// A bare machine with its own temporary ROM folder. There is no simulator to find the folder, so
// the path is set by hand. The machine starts in deep sleep, because modules may be changed only
// while it is off.
struct rig_t {
  std::filesystem::path dir;
  hp75_machine_t* m = hp75_test_bare();
  char msg[200] = "";
  rig_t() {
    dir = std::filesystem::temp_directory_path() /
          ("vl_hp75_mod_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir);
    snprintf(m->rom_folder, sizeof m->rom_folder, "%s", dir.string().c_str());
    m->deep_sleep = 1;
  }
  ~rig_t() {
    // A null name takes the module out of the port.
    hp75_set_port_module(m, 1, nullptr, nullptr, 0);
    // Frees the images still plugged in; free accepts the null pointer of an empty slot.
    for (hp75_module_t& mod : m->modules) free(mod.image);
    free(m);
    std::filesystem::remove_all(dir);
  }
  void file(const char* name, size_t size) {
    std::ofstream out(dir / name, std::ios::binary);
    std::vector<char> bytes(size, 0);
    out.write(bytes.data(), (std::streamsize)bytes.size());
  }
};

TEST(Hp75Modules, PortModuleChecks) {
  rig_t r;
  r.file("MATH.BIN", 8192);
  r.file("ODD.BIN", 8000);
  EXPECT_FALSE(hp75_set_port_module(r.m, 4, "MATH.BIN", r.msg, sizeof r.msg));
  EXPECT_STREQ(r.msg, "There is no HP-75 port 4.");
  // This check is stricter than hp75_add_module, which pads 8000 bytes to 8 KB.
  EXPECT_FALSE(hp75_set_port_module(r.m, 1, "ODD.BIN", r.msg, sizeof r.msg));
  EXPECT_STREQ(r.msg, "An HP-75 ROM module is 8, 16, 24 or 32 KB; this file is 8000 bytes.");
  EXPECT_FALSE(hp75_set_port_module(r.m, 1, "NONE.BIN", r.msg, sizeof r.msg));
  EXPECT_STREQ(r.msg, "The module file cannot be read.");
  // The file exists in the folder, but a name with a path in it gets the same answer as a missing
  // file.
  EXPECT_FALSE(hp75_set_port_module(r.m, 1, "../MATH.BIN", r.msg, sizeof r.msg));
  EXPECT_STREQ(r.msg, "The module file cannot be read.");
  ASSERT_TRUE(hp75_set_port_module(r.m, 1, "MATH.BIN", r.msg, sizeof r.msg)) << r.msg;
  char label[64];
  hp75_port_label(r.m, 1, label, sizeof label);
  EXPECT_STREQ(label, "Math ROM");
  hp75_port_label(r.m, 2, label, sizeof label);
  EXPECT_STREQ(label, "Empty");
  EXPECT_FALSE(hp75_set_port_module(r.m, 2, "MATH.BIN", r.msg, sizeof r.msg));
  EXPECT_STREQ(r.msg, "That module is already in port 1.");
  // Now awake: the same request is refused for the power state, before the duplicate is looked at.
  r.m->deep_sleep = 0;
  EXPECT_FALSE(hp75_set_port_module(r.m, 2, "MATH.BIN", r.msg, sizeof r.msg));
  EXPECT_STREQ(r.msg, "Turn the HP-75 off before changing its modules.");
}

TEST(Hp75Modules, MemoryModuleAndPod) {
  rig_t r;
  r.file("MATH.BIN", 8192);
  ASSERT_TRUE(hp75_set_ram_module(r.m, true, r.msg, sizeof r.msg));
  // The map is renewed within the call: RAM now ends at E000. The byte checked next is address
  // D000, inside the added 8 KB.
  EXPECT_EQ(r.m->ram_end, 0xE000u);
  EXPECT_EQ(r.m->ram[0x5000], 0x20);
  EXPECT_FALSE(hp75_set_expansion_pod(r.m, 48, r.msg, sizeof r.msg));
  EXPECT_STREQ(r.msg, "The Expansion Pod has 32 or 64 KB of memory.");
  // The size is accepted this time, so the check gets as far as the missing ROM file.
  EXPECT_FALSE(hp75_set_expansion_pod(r.m, 64, r.msg, sizeof r.msg));
  EXPECT_STREQ(r.msg, "The Expansion Pod's ROM (EXPPOD.BIN) is not in the ROM folder.");
  r.file("EXPPOD.BIN", 16384);
  // Puts a module in port 3, the port the Pod needs. Neither may displace the other: the Pod is
  // refused here, and once it is in, the module is.
  ASSERT_TRUE(hp75_set_port_module(r.m, 3, "MATH.BIN", r.msg, sizeof r.msg));
  EXPECT_FALSE(hp75_set_expansion_pod(r.m, 64, r.msg, sizeof r.msg));
  EXPECT_STREQ(r.msg, "The Expansion Pod goes in port 3: take the module out of port 3 first.");
  ASSERT_TRUE(hp75_set_port_module(r.m, 3, nullptr, r.msg, sizeof r.msg));
  ASSERT_TRUE(hp75_set_expansion_pod(r.m, 64, r.msg, sizeof r.msg)) << r.msg;
  EXPECT_EQ(r.m->pod_kb, 64u);
  char label[64];
  hp75_port_label(r.m, 3, label, sizeof label);
  EXPECT_STREQ(label, "Expansion Pod");
  EXPECT_FALSE(hp75_set_port_module(r.m, 3, "MATH.BIN", r.msg, sizeof r.msg));
  EXPECT_STREQ(r.msg, "The Expansion Pod is in port 3. Take the Pod away first.");
  // Size 0 takes the Pod away.
  ASSERT_TRUE(hp75_set_expansion_pod(r.m, 0, r.msg, sizeof r.msg));
  // Stands for a machine that found no ROMs, which refuses module changes even while off.
  r.m->up = false;
  EXPECT_FALSE(hp75_set_ram_module(r.m, false, r.msg, sizeof r.msg));
  EXPECT_STREQ(r.msg, "The HP-75 has no ROMs.");
}

}  // namespace
