#include "core/sound/testsupport/wav_file.h"

#include <cstdio>
#include <vector>

#include "core/sound/beeper.h"

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back((uint8_t)v);
  out.push_back((uint8_t)(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void put_tag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

bool wav_write_mono16(const char* path, const int16_t* samples, size_t count, int rate) {
  if (count > 0x3FFFFFFF || rate <= 0) return false;
  uint32_t data_bytes = (uint32_t)count * 2;
  std::vector<uint8_t> out;
  put_tag(out, "RIFF");
  put32(out, 36 + data_bytes);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, (uint32_t)rate);
  put32(out, (uint32_t)rate * 2);
  put16(out, 2);
  put16(out, 16);
  put_tag(out, "data");
  put32(out, data_bytes);
  for (size_t i = 0; i < count; i++) put16(out, (uint16_t)samples[i]);
  FILE* f = fopen(path, "wb");
  if (!f) return false;
  bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
  return fclose(f) == 0 && ok;
}

bool beeper_write_wav(const char* path, double seconds) {
  const size_t chunk = BEEPER_BUFFER_SAMPLES;
  size_t total = seconds > 0 ? (size_t)(seconds * (double)BEEPER_RATE) : 0;
  std::vector<int16_t> samples(total);
  beeper_synth_t synth = {};
  for (size_t at = 0; at < total; at += chunk) {
    size_t n = total - at < chunk ? total - at : chunk;
    beeper_synthesise(&synth, samples.data() + at, (int)n, BEEPER_RATE);
  }
  return wav_write_mono16(path, samples.data(), samples.size(), BEEPER_RATE);
}
