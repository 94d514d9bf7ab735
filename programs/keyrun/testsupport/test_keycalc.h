// A small key-code calculator for the keystroke tools' tests: a simulator
// whose processor is a little program-memory machine behind the key, run and
// display requests. Two keyboards: "25" (a PRGM/RUN slide switch, GTO 00 in
// RUN goes to the top, SST 11) and "11c" (PRGM toggled by g P/R 43 31, the
// top reached with GTO . 000 in PRGM, SST 21). Steps live in the RAM
// registers 1 to 63; a RUN display shows the number being typed. A "95c"
// keyboard reads its four program slots (sizes in packed BCD in registers
// 49, 50, 57 and 60, steps one a register from 19 on) in PRGM (switch 2 at
// 0) with GTO . and the slot key, and SST. Other
// models (an HP-41 keyboard, "41cx") only record their keys.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "programs/keyrun/key_calc.h"

struct keycode_desc_t;
struct keymap_t;

struct test_keycalc_t {
  key_calc_t calc;
  std::string model;
  const keycode_desc_t* desc = nullptr;
  const keymap_t* map = nullptr;

  // Machine state.
  bool on = true;
  bool prgm_toggled = false;  // the 11c's mode
  int slot = 0;               // the HP-95C's program shown, 0 to 3 for A to D
  std::vector<int32_t> buffer;  // keys of the step being keyed
  std::string entry;            // number typed in RUN
  bool negative = false;
  bool error = false;

  // The key down and whether the firmware took it yet.
  int32_t key_down = INT32_MIN;
  uint64_t key_down_at = 0;
  bool key_taken = false;
  uint64_t last_key_cycle = 0;

  // Faults and timings for tests.
  int corrupt_step = 0;          // keying this step (1-based) stores a wrong last code
  uint64_t format_delay = 0;     // cycles after a RUN key before the number shows formatted
  int stop_after_keys = -1;      // the calculator stops after this many keys taken
  std::vector<int32_t> taken;    // every key the firmware took, in order
  std::vector<std::string> printed;  // ENTER prints the number (with `prints`)
  bool prints = false;
  bool sleeps = false;  // the cycle count stands still 300 instructions after a key change
  uint64_t key_change_cycle = 0;
  bool has_switches = true;
  bool card_busy = false;
  std::vector<uint8_t> missing_buttons;  // key codes the skin lacks (0..99 as code + 100)
  std::string missing_scancodes;         // PC characters the skin binds to no key

  // What the paste reads: the display words, the display's decimal
  // separator (0: not shown), ALPHA, the window's own held key and speed.
  uint64_t display_words[15] = {1};
  char separator = '.';
  bool radix_readable = true;
  uint8_t alpha = 0;
  bool key_held = false;
  double speed = 1;
  // The "Coconut LCD" chip of the HP-41 keyboard: its "ann" and "enable" registers.
  uint32_t* lcd_ann = nullptr;
  uint32_t* lcd_enable = nullptr;

  test_keycalc_t(const char* model);
  ~test_keycalc_t();
  test_keycalc_t(const test_keycalc_t&) = delete;
  test_keycalc_t& operator=(const test_keycalc_t&) = delete;

  // The display as the calculator shows it now.
  std::string display() const;
  bool prgm() const;
  // The program step shown in PRGM (a register of the processor chip).
  int32_t pointer() const;
  void set_pointer(int32_t step);
  // Writes a program directly (steps as key-code texts "13 05"), one a
  // register from `first` on.
  void store(const std::vector<std::string>& steps, int first = 1);
  void set_ram(int n, uint64_t value);
  // The codes of step n (1-based) as blank-separated text, "" when empty.
  std::string step_text(int n) const;
  uint64_t ram(int n) const;
  void lack_button(int32_t code);
};

// The shadows that shadow_open made and that are still open.
extern int test_keycalc_shadows_open;
