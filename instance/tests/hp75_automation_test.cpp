// The HP-75 automation's texts and memory readers: the date answer, the
// ASSIGN IO list, the file directory and the device file, the loader's
// ASSIGN IO and its temporary image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/capricorn/hp75_clock.h"
#include "core/capricorn/hp75_loop.h"
#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "core/sim/sim.h"
#include "hp75/hp75_options.h"
#include "hp75/hp75_services.h"
#include "instance/calc.h"
#include "instance/hp75_modules_command.h"
#include "instance/hp75_automation.h"
#include "instance/hp75_load_program.h"
#include "instance/hp75_loop_settings.h"
#include "instance/testsupport/hp75_test_calc.h"

namespace {

TEST(Hp75Automation, DateAnswerUsesTheTwelveHourDial) {
  struct row_t {
    hp75_date_t date;
    const char* answer;
  } rows[] = {
      {{2026, 3, 7, 13, 5, 9}, "03072026010509P\r"},
      {{2026, 3, 7, 0, 30, 0}, "03072026123000A\r"},
      {{2026, 12, 31, 12, 0, 0}, "12312026120000P\r"},
      {{2000, 1, 1, 11, 59, 59}, "01012000115959A\r"},
  };
  for (const row_t& r : rows) {
    char text[32];
    hp75_date_answer(&r.date, text, sizeof text);
    EXPECT_STREQ(text, r.answer);
  }
}

struct memory_t {
  hp75_machine_t* m = hp75_test_bare();
  ~memory_t() { free(m); }
  void put(uint16_t a, uint8_t v) { hp75_debug_write(m, a, v); }
  void word(uint16_t a, uint16_t v) {
    put(a, (uint8_t)v);
    put((uint16_t)(a + 1), (uint8_t)(v >> 8));
  }
  // A directory entry: the file at `address` of `length` bytes.
  void entry(int index, const char* name, uint16_t address, uint16_t length) {
    uint16_t e = (uint16_t)(0x854A + 18 * index);
    word(e, address);
    word((uint16_t)(e + 2), length);
    for (int i = 0; i < 8; i++) put((uint16_t)(e + 10 + i), (uint8_t)(i < (int)strlen(name) ? name[i] : ' '));
  }
  void bytes(uint16_t at, const std::vector<uint8_t>& b) {
    for (size_t i = 0; i < b.size(); i++) put((uint16_t)(at + i), b[i]);
  }
};

TEST(Hp75Automation, FileLookupPadsAndCutsNamesToEight) {
  memory_t t;
  t.entry(0, "WORKFILE", 0x9000, 20);
  t.entry(1, "LOADER", 0x9100, 20);
  EXPECT_EQ(hp75_find_file(t.m, "WORKFILE"), 0x854A);
  EXPECT_EQ(hp75_find_file(t.m, "LOADER"), 0x854A + 18);
  EXPECT_EQ(hp75_find_file(t.m, "WORKFILEX"), 0x854A);  // nine characters: the first eight
  EXPECT_EQ(hp75_find_file(t.m, "LOAD"), 0);
  EXPECT_EQ(hp75_find_file(t.m, "NONE"), 0);
}

// A device file at 9000 with the records' bytes after its 10-byte header.
int devfile(const std::vector<uint8_t>& records, hp75_device_entry_t* out) {
  memory_t t;
  t.entry(0, "devfile", 0x9000, (uint16_t)(10 + records.size()));
  t.bytes(0x900A, records);
  return hp75_read_devfile(t.m, out);
}

std::vector<uint8_t> record(int n, const char* name, uint8_t flag, uint8_t length = 4) {
  std::vector<uint8_t> r = {(uint8_t)(n / 10 << 4 | n % 10), 0, length, (uint8_t)name[0], (uint8_t)name[1], flag,
                            (uint8_t)n};
  r.resize(3 + length, 0);
  return r;
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const std::vector<uint8_t> end_marker = {0x99, 0xA9};

TEST(Hp75Automation, DeviceFileRecordsAndTheirRules) {
  hp75_device_entry_t out[HP75_DEVFILE_MAX];
  // Literal bytes: record 1 "D1" DISPLAY IS, record 2 "PR" PRINTER IS, A999.
  std::vector<uint8_t> literal = {0x01, 0x00, 0x04, 'D', '1', 0x01, 0x01, 0x02, 0x00, 0x05, 'P',
                                  'R',  0x80, 0x02, 0x00, 0x99, 0xA9};
  ASSERT_EQ(devfile(literal, out), 2);
  EXPECT_STREQ(out[0].name, "D1");
  EXPECT_EQ(out[0].flag, 0x01);
  EXPECT_EQ(out[1].number, 2);
  EXPECT_STREQ(out[1].name, "PR");
  EXPECT_EQ(out[1].flag, 0x80);

  struct row_t {
    const char* what;
    std::vector<uint8_t> bytes;
    int count;
  } rows[] = {
      {"empty list", end_marker, 0},
      {"length 3", join({record(1, "D1", 0, 3), end_marker}), -1},
      {"first character a blank", join({record(1, " 1", 0), end_marker}), -1},
      {"second character a blank", join({record(1, "D ", 0), end_marker}), 1},
      {"second character below a blank", join({record(1, "D\x1f", 0), end_marker}), -1},
      {"flag bit 1", join({record(1, "D1", 0x02), end_marker}), -1},
      {"flag bit 6", join({record(1, "D1", 0x40), end_marker}), -1},
      {"no end marker", record(1, "D1", 0), -1},
  };
  for (const row_t& r : rows) EXPECT_EQ(devfile(r.bytes, out), r.count) << r.what;

  std::vector<uint8_t> thirty, thirty_one;
  for (int i = 1; i <= 31; i++) {
    auto r = record(i, "D1", 0);
    if (i <= 30) thirty.insert(thirty.end(), r.begin(), r.end());
    thirty_one.insert(thirty_one.end(), r.begin(), r.end());
  }
  thirty.insert(thirty.end(), end_marker.begin(), end_marker.end());
  thirty_one.insert(thirty_one.end(), end_marker.begin(), end_marker.end());
  EXPECT_EQ(devfile(thirty, out), 30);
  EXPECT_EQ(devfile(thirty_one, out), -1);

  memory_t none;
  EXPECT_EQ(hp75_read_devfile(none.m, out), 0);
}

TEST(Hp75Automation, LoaderAssignNamesFreeDevicesAfterTheTable) {
  hp75_device_entry_t drives[2] = {{"D1", 0, 1}, {"D2", 0, 2}};
  hp75_device_entry_t taken[2] = {{"Z0", 0, 1}, {"LX", 0, 2}};
  struct row_t {
    const hp75_device_entry_t* table;
    int count, devices;
    const char* command;
  } rows[] = {
      {drives, 2, 3, "ASSIGN IO ':D1,:D2,:Z0,:LX'"},
      {drives, 2, 2, "ASSIGN IO ':D1,:D2,:LX'"},
      {nullptr, 0, 0, "ASSIGN IO ':LX'"},
      {nullptr, 0, 2, "ASSIGN IO ':Z0,:Z1,:LX'"},
      {taken, 2, 4, "ASSIGN IO ':Z0,:LX,:Z1,:Z2,:L0'"},
  };
  for (const row_t& r : rows) {
    char command[200];
    hp75_loader_assign_command(r.table, r.count, r.devices, command, sizeof command);
    EXPECT_STREQ(command, r.command);
  }
}

TEST(Hp75Automation, AssignIoListFollowsTheLoopOrder) {
  hp75_test_calc_t t("hp75_auto");
  ASSERT_TRUE(t.m);
  hpil_device_settings_t s = {};
  s.devices = HPIL_DEVICE_BITS;
  hpil_apply_settings(t.calc, &s);
  char list[64];
  hp75_assign_io_list(t.calc->sim, list, sizeof list);
  EXPECT_STREQ(list, ":D1,:D2,:PR,:DL");
  EXPECT_EQ(hp75_loop_device_count(t.calc->sim), 4);
  char small[12];  // room for two names: a third needs five more
  hp75_assign_io_list(t.calc->sim, small, sizeof small);
  EXPECT_STREQ(small, ":D1,:D2");

  s.devices = HPIL_DEVICE_PRINTER | HPIL_DEVICE_DRIVE2;
  hpil_apply_settings(t.calc, &s);
  hp75_assign_io_list(t.calc->sim, list, sizeof list);
  EXPECT_STREQ(list, ":D2,:PR");

  hp75_port_attach(t.m, [](void*, hpil_frame_t) { return true; }, nullptr);
  EXPECT_EQ(hp75_loop_device_count(t.calc->sim), -1);
  hp75_port_attach(t.m, nullptr, nullptr);
  EXPECT_EQ(hp75_loop_device_count(t.calc->sim), 2);
}

TEST(Hp75Automation, LoaderImageIsANewFileInTheTemporaryFolder) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "vl_hp75_loader_temp";
  std::filesystem::create_directories(folder);
  std::string saved = getenv("TMPDIR") ? getenv("TMPDIR") : "";
  hp75_test_set_env("TMPDIR", folder.string().c_str());
  char a[1200], b[1200];
  ASSERT_TRUE(hp75_loader_temp_file(a, sizeof a));
  ASSERT_TRUE(hp75_loader_temp_file(b, sizeof b));
  EXPECT_STRNE(a, b);
  EXPECT_EQ(std::filesystem::path(a).parent_path(), folder);
  EXPECT_TRUE(std::filesystem::exists(a));
  EXPECT_EQ(std::filesystem::file_size(a), 0u);
  EXPECT_EQ(std::filesystem::path(a).filename().string().rfind("vl-hp75-loader-", 0), 0u);
  char tiny[8];
  EXPECT_FALSE(hp75_loader_temp_file(tiny, sizeof tiny));
  hp75_test_set_env("TMPDIR", (folder / "missing").string().c_str());
  EXPECT_FALSE(hp75_loader_temp_file(a, sizeof a));
  hp75_test_set_env("TMPDIR", saved.empty() ? nullptr : saved.c_str());
  std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// The date prompt on the LCD of a machine whose firmware never answers it.
void show_date_prompt(hp75_machine_t* m) {
  const char* prompt = "Set Mo/Dy/Year Hr:Mn:Sc";
  memset(m->lcd, ' ', 32);
  memcpy(m->lcd, prompt, strlen(prompt));
}

TEST(Hp75Automation, DatePromptIsAnsweredOnlyWithTheClockOption) {
  hp75_test_calc_t t("hp75_prompt");
  ASSERT_TRUE(t.m);
  hp75_run_until_idle(t.calc, 5);
  show_date_prompt(t.m);
  ASSERT_TRUE(hp75_date_prompt_shown(t.calc));
  EXPECT_FALSE(hp75_prompt_ready(t.calc));

  hp75_set_host_clock(false);
  t.m->clock_prompt_armed = true;
  uint64_t before = sim_get_cycle_count(t.calc->sim);
  hp75_auto_setup_step(t.calc, 0.016);
  EXPECT_TRUE(t.m->clock_prompt_armed);  // the prompt stays for the user
  EXPECT_EQ(sim_get_cycle_count(t.calc->sim), before);

  hp75_set_host_clock(true);
  hp75_auto_setup_step(t.calc, 0.016);
  EXPECT_FALSE(t.m->clock_prompt_armed);  // answered once, then left alone
  EXPECT_GT(sim_get_cycle_count(t.calc->sim), before);
  before = sim_get_cycle_count(t.calc->sim);
  hp75_auto_setup_step(t.calc, 0.016);
  EXPECT_EQ(sim_get_cycle_count(t.calc->sim), before);
}

TEST(Hp75Automation, HiddenRunGivesUpWhenItsBudgetIsSpent) {
  hp75_test_calc_t t("hp75_budget");
  ASSERT_TRUE(t.m);
  double rate = instruction_rate(t.calc->sim);
  std::string text(200, 'A');  // more than the FIFO holds, and never a prompt
  uint64_t before = sim_get_cycle_count(t.calc->sim);
  EXPECT_FALSE(hp75_hidden_type(t.calc, rate, text.c_str(), hp75_prompt_ready, 0.5));
  double spent = (double)(sim_get_cycle_count(t.calc->sim) - before);
  EXPECT_GE(spent, (200 * 0.25 + 10) * rate);
  EXPECT_LT(spent, (200 * 0.25 + 10) * rate + 2 * 2000);
}

}  // namespace
