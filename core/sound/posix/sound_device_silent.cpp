// The native build's sound device: plays nothing, but gives each buffer back
// only once it would have played, so the output is paced as on Windows.
#include <cstdlib>

#include "core/sound/sound_device.h"
#include "core/util/clock.h"

namespace {

enum { MAX_BUFFERS = 8 };

int16_t* buffers[MAX_BUFFERS];
uint64_t done_at[MAX_BUFFERS];  // microsecond time a queued buffer has played out, 0 when free
int buffer_count;
uint64_t buffer_us;  // playing time of one buffer
uint64_t queue_end;  // when the last queued buffer ends

void silent_close() {
  for (int i = 0; i < buffer_count; i++) {
    free(buffers[i]);
    buffers[i] = nullptr;
    done_at[i] = 0;
  }
  buffer_count = 0;
}

bool silent_open(int rate, int count, int samples) {
  silent_close();
  if (rate <= 0 || samples <= 0 || count <= 0 || count > MAX_BUFFERS) return false;
  for (int i = 0; i < count; i++) {
    buffers[i] = (int16_t*)calloc((size_t)samples, sizeof(int16_t));
    if (!buffers[i]) {
      buffer_count = i;
      silent_close();
      return false;
    }
  }
  buffer_count = count;
  buffer_us = (uint64_t)samples * 1000000u / (uint64_t)rate;
  queue_end = 0;
  return true;
}

int16_t* silent_free_buffer(int i) {
  if (i < 0 || i >= buffer_count) return nullptr;
  if (done_at[i] && get_microseconds() < done_at[i]) return nullptr;
  done_at[i] = 0;
  return buffers[i];
}

bool silent_queue(int i) {
  if (i < 0 || i >= buffer_count) return false;
  uint64_t now = get_microseconds();
  if (queue_end < now) queue_end = now;
  queue_end += buffer_us;
  done_at[i] = queue_end;
  return true;
}

void silent_reset() {
  for (int i = 0; i < buffer_count; i++) done_at[i] = 0;
  queue_end = 0;
}

const sound_device_ops_t silent_device = {silent_open, silent_free_buffer, silent_queue, silent_reset, silent_close};

}  // namespace

const sound_device_ops_t* sound_device_platform() { return &silent_device; }
