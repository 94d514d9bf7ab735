// The texts typed into the Internal Debugger: the value editor's hexadecimal
// value for every width and the code address of the Go field. An accepted
// value fits its width; an accepted address has at most 4 hex digits.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "debugger/code_rows.h"
#include "debugger/debugger_panels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string text((const char*)data, size);
  for (int width = 0; width <= 65; width++) {
    uint64_t v = 0;
    if (!editor_parse_value(text.c_str(), width, &v)) continue;
    if (width < 1 || width > 64 || (width < 64 && v >> width)) abort();
  }
  uint32_t address = 0;
  if (code_address_parse(nullptr, text.c_str(), &address) && address > 0xFFFF) abort();
  return 0;
}
