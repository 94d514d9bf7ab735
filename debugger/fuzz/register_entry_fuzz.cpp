// The texts typed for register rows and for the Nut RAM Editor's registers
// and module rows: the decimal and HP-16C integer readers in every radix,
// base, complement and a few word sizes, and the hexadecimal row readers.
// An accepted decimal is a valid BCD register; an accepted integer fits its
// word size.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "debugger/memmap.h"
#include "debugger/register_edit.h"

namespace {

bool valid_bcd(uint64_t v) {
  for (int i = 0; i < 14; i++) {
    unsigned d = (unsigned)(v >> (4 * i)) & 15;
    if ((i == 13 || i == 2) ? (d != 0 && d != 9) : d > 9) return false;
  }
  return v >> 56 == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string text((const char*)data, size);
  char message[256];
  for (int comma = 0; comma < 2; comma++) {
    uint64_t reg = 0;
    if (parse_decimal(text.c_str(), comma != 0, &reg, message, sizeof message) && !valid_bcd(reg)) abort();
  }
  static const int word_sizes[] = {1, 8, 16, 63, 64, 65, 127, 128};
  for (int base = 0; base < 4; base++)
    for (int complement = 0; complement < 3; complement++)
      for (int word_size : word_sizes) {
        voyager_display_t vd = {};
        vd.model = VOYAGER_16C;
        vd.integer_mode = 1;
        vd.base = base;
        vd.complement = complement;
        vd.word_size = word_size;
        uint64_t v[2] = {0, 0};
        if (!parse_integer(&vd, text.c_str(), v, message, sizeof message)) continue;
        bool fits = word_size >= 128 || (word_size > 64 ? v[1] >> (word_size - 64) == 0
                                                          : v[1] == 0 && (word_size == 64 || v[0] >> word_size == 0));
        if (!fits) abort();
      }
  uint64_t reg = 0;
  if (memmap_parse_register(text.c_str(), &reg, message, sizeof message) && reg >> 56) abort();
  uint16_t words[8];
  if (memmap_parse_row(text.c_str(), words, message, sizeof message))
    for (uint16_t w : words)
      if (w > 0x3FF) abort();
  return 0;
}
