// Key scripts on arbitrary text, run on the test calculator's two keyboards
// and its HP-41 keyboard: every status is one of the script statuses, the
// checks passed never exceed those run, and the texts stay terminated.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "programs/keyrun/key_script.h"
#include "programs/keyrun/testsupport/test_keycalc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  static auto result = std::make_unique<key_script_result_t>();
  std::string text(reinterpret_cast<const char*>(data), size);
  for (const char* model : {"25", "11c", "41cx"}) {
    test_keycalc_t calc(model);
    int32_t status = key_script_run(&calc.calc, text.c_str(), result.get());
    if (status != result->status || (status != 0 && status != 2 && status != 3 && status != 5 && status != 7))
      __builtin_trap();
    if (result->checks_passed > result->checks_run || result->checks_passed < 0) __builtin_trap();
    if (!memchr(result->message, 0, sizeof result->message) || !memchr(result->report, 0, sizeof result->report))
      __builtin_trap();
  }
  return 0;
}
