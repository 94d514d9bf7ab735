// An HP-75 calculator for tests: opened from a definition beside a ROM
// folder holding an assembled system ROM, with its loop devices installed.
#pragma once
#include <filesystem>
#include <string>

struct calc_t;
struct hp75_machine_t;

// Firmware that light-sleeps and takes typed keys; the key code `off`
// (SHIFT ATTN, 160) turns it off.
std::string hp75_idle_firmware(int off = 160);

// Sets an environment variable for the test (none removes it).
void hp75_test_set_env(const char* name, const char* value);

struct hp75_test_calc_t {
  std::filesystem::path dir;
  calc_t* calc = nullptr;
  hp75_machine_t* m = nullptr;
  // The folder name is made from the tag and the test's name.
  explicit hp75_test_calc_t(const char* tag, const std::string& firmware = hp75_idle_firmware());
  ~hp75_test_calc_t();
  hp75_test_calc_t(const hp75_test_calc_t&) = delete;
  hp75_test_calc_t& operator=(const hp75_test_calc_t&) = delete;
};
