// The platform's sound output as the beeper uses it: a few buffers of 16-bit
// mono samples, played in the order they were queued and given back when
// done. The win64 build plays them through waveOut; the native build has a
// silent device that gives buffers back at the pace they would play.
#pragma once
#include <cstdint>

struct sound_device_ops_t {
  // Opens the device for `buffers` buffers of `samples` samples at `rate`;
  // false (with nothing left open) on any failure.
  bool (*open)(int rate, int buffers, int samples);
  // Buffer i when the device does not hold it (never queued or played out),
  // else none.
  int16_t* (*free_buffer)(int i);
  // Queues buffer i, filled with its samples; false when the device refused it.
  bool (*queue)(int i);
  // Stops playing; every queued buffer comes back.
  void (*reset)();
  // Releases the device and its buffers.
  void (*close)();
};

const sound_device_ops_t* sound_device_platform();
