// The Program Memory window's text readers on arbitrary bytes: the bytes as
// a clipboard block of UTF-16 units, and as text for the listing editor.
// Clipboard text comes out as valid UTF-8 of at most 3 bytes a unit; the
// editor's text is the input with a CR before every lone LF and nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/util/utf8_decode.h"
#include "native/program_memory_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint16_t> units(size / 2);
  if (!units.empty()) memcpy(units.data(), data, units.size() * 2);
  std::string text;
  if (program_clipboard_text(units.data(), units.size(), &text) &&
      (!utf8_valid(text.data(), text.size()) || text.size() > units.size() * 3))
    __builtin_trap();
  std::string input(reinterpret_cast<const char*>(data), size);
  input.resize(strlen(input.c_str()));
  char* shown = program_editor_text(input.c_str());
  if (shown) {
    std::string back;
    for (size_t i = 0; shown[i]; i++) {
      if (shown[i] == '\n' && (i == 0 || shown[i - 1] != '\r')) __builtin_trap();
      // Drop the CR the editor added before an LF the input had alone.
      bool added = shown[i] == '\r' && shown[i + 1] == '\n' && back.size() < input.size() && input[back.size()] == '\n';
      if (!added) back += shown[i];
    }
    if (back != input) __builtin_trap();
    free(shown);
  }
  return 0;
}
