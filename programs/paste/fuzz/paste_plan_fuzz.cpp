// The paste's readers on arbitrary bytes: the bytes as clipboard UTF-16
// units, and the text as numbers (with each decimal separator) and as HP-41
// ALPHA text. A plan holds at most its 1024 keys and none that is INT32_MIN;
// a refused plan is empty and says why.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "programs/keyrun/testsupport/test_keycalc.h"
#include "programs/paste/paste.h"

namespace {

void check_plan(test_keycalc_t& calc, const char* text) {
  static auto plan = std::make_unique<paste_plan_t>();
  char message[256] = "";
  bool ok = paste_plan(&calc.calc, text, plan.get(), message, sizeof message);
  if (plan->count > PASTE_KEYS_MAX || (!ok && (plan->count != 0 || !message[0]))) __builtin_trap();
  for (uint64_t i = 0; i < plan->count; i++)
    if (plan->keys[i] == INT32_MIN) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint16_t> units(size / 2);
  if (!units.empty()) memcpy(units.data(), data, units.size() * 2);
  char utf8[PASTE_TEXT_MAX + 1];
  if (paste_clipboard_utf8(units.data(), units.size(), utf8, sizeof utf8) &&
      (strlen(utf8) == 0 || strlen(utf8) > PASTE_TEXT_MAX))
    __builtin_trap();
  std::string text(reinterpret_cast<const char*>(data), size);
  static test_keycalc_t voyager("11c"), woodstock("25"), hp41("41cx");
  for (char separator : {'.', ',', '\0'}) {
    voyager.separator = separator;
    check_plan(voyager, text.c_str());
  }
  check_plan(woodstock, text.c_str());
  hp41.alpha = 1;
  check_plan(hp41, text.c_str());
  return 0;
}
