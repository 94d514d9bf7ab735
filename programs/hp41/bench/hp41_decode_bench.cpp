// Decoding a full HP-41 main memory (320 registers) into listing lines.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "programs/hp41/hp41_usercode.h"

namespace {

// 2240 bytes of programs: labels, numbers, texts, register and jump rows.
std::vector<uint8_t> full_memory() {
  static const uint8_t program[] = {0xC0, 0x00, 0xF4, 0x00, 0x41, 0x42, 0x43, 0x11, 0x1A, 0x12, 0x00, 0x13,
                                    0x91, 0x16, 0xF3, 0x48, 0x49, 0x21, 0x59, 0xD0, 0x00, 0x0F, 0x9C, 0x05,
                                    0xA7, 0x54, 0x1E, 0xF2, 0x41, 0x42, 0xCF, 0x66, 0x40, 0xC0, 0x00, 0x0D};
  std::vector<uint8_t> b;
  while (b.size() + sizeof program <= 320 * 7) b.insert(b.end(), program, program + sizeof program);
  // The loop adds whole copies only: 62 of 36 bytes make 2232, and the last 8 bytes are zero. No
  // copy is cut at the end.
  b.resize(320 * 7, 0x00);
  return b;
}

void BM_DecodeFullMemory(benchmark::State& state) {
  std::vector<uint8_t> memory = full_memory();
  char text[128];
  for (auto _ : state) {
    size_t pos = 0, lines = 0;
    while (pos < memory.size()) {
      size_t n = 0;
      hp41_instruction_text(memory.data(), memory.size(), pos, &n, text, sizeof text);
      // A reported length of zero still moves on one byte, or the loop would never end.
      pos += n ? n : 1;
      lines++;
    }
    // Keeps the line count in use, so the compiler cannot drop the decoding as dead code.
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)memory.size());
}
BENCHMARK(BM_DecodeFullMemory);

}  // namespace
