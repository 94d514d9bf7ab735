// The readers of V41 configurations and DM41 dumps on any bytes: the first
// byte chooses the reader; whatever they accept must be consistent.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "peripherals/modules/dm41_dump.h"
#include "peripherals/modules/v41_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char* text = reinterpret_cast<const char*>(data + 1);
  if (data[0] & 1) {
    auto dump = std::make_unique<dm41_dump_t>();
    if (dm41_parse(text, size - 1, dump.get()))
      for (int r = 0; r < DM41_REGISTERS; r++)
        if (dump->ram[r] >> 56) abort();
  } else {
    v41_config_t config;
    char error[V41_ERROR_MAX];
    if (v41_parse(text, size - 1, &config, error, sizeof error)) {
      if (config.lines.size() > V41_LINES_MAX || config.hepax_page > 15) abort();
      for (const v41_line_t& line : config.lines)
        if (line.count < 1 || line.count > V41_TOKENS_MAX) abort();
    }
  }
  return 0;
}
