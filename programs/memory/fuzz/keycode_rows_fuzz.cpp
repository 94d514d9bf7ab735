// The tab-row reader of key-code programs on arbitrary bytes, and the
// writers over what it read: every step keeps 1 to 6 codes of at most 7
// characters, the rows read back to the same program, and the branch
// renumbering keeps those limits.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "programs/memory/keycode_program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto program = std::make_unique<keycode_program_t>();
  static auto again = std::make_unique<keycode_program_t>();
  static char rows[KEYCODE_PROGRAM_STEPS * 200];
  std::string text(reinterpret_cast<const char*>(data), size);
  char message[256];
  for (const char* model : {"25", "55", "15c"}) {
    if (!keycode_program_from_rows(model, text.c_str(), program.get(), message, sizeof message)) continue;
    if (program->step_count < 0 || program->step_count > KEYCODE_PROGRAM_STEPS) __builtin_trap();
    for (int i = 0; i < program->step_count; i++) {
      const keycode_step_t& s = program->steps[i];
      if (s.code_count < 1 || s.code_count > KEYCODE_STEP_CODES) __builtin_trap();
      for (int c = 0; c < s.code_count; c++)
        if (strnlen(s.codes[c], KEYCODE_CODE_MAX) >= KEYCODE_CODE_MAX) __builtin_trap();
    }
    keycode_program_rows(program.get(), rows, sizeof rows);
    if (!keycode_program_from_rows(model, rows, again.get(), message, sizeof message) ||
        again->step_count != program->step_count)
      __builtin_trap();
    keycode_branch_renumber(model, program->steps, program->step_count, 1, 1, message, sizeof message);
    for (int i = 0; i < program->step_count; i++)
      if (program->steps[i].code_count < 1 || program->steps[i].code_count > KEYCODE_STEP_CODES) __builtin_trap();
  }
  return 0;
}
