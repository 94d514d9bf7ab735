// Writing synthesised sound to a WAV file, so a person can listen to what
// the beeper makes.
#pragma once
#include <cstddef>
#include <cstdint>

// 16-bit mono PCM at `rate`; false when the file cannot be written.
bool wav_write_mono16(const char* path, const int16_t* samples, size_t count, int rate);
// Publishes nothing: synthesises the pending request for `seconds` at the
// beeper's rate into the file (the request plays out as it would).
bool beeper_write_wav(const char* path, double seconds);
