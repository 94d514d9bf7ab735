// One step of a key-code program as the program memory tools hold it.
#pragma once
#include <cstdint>

enum { KEYCODE_STEP_CODES = 6, KEYCODE_CODE_MAX = 8, KEYCODE_TEXT_MAX = 72 };

struct keycode_step_t {
  int32_t number;  // 1-based
  int32_t code_count;  // 1 to 6
  char codes[KEYCODE_STEP_CODES][KEYCODE_CODE_MAX];
  char text[KEYCODE_TEXT_MAX];  // the mnemonic
  bool user;
};
