// The beeper's sound output: keeps the device's three buffers filled from the
// synthesiser, pumped by the main window's timer.
#include "core/sound/beeper.h"
#include "core/sound/beeper_device.h"
#include "core/sound/sound_device.h"

namespace {

// Joins the synthesiser to one sound device. Opening sets up the state, each pump refills the
// buffers the device has given back, and closing ends it; while nothing is open, pump and reset do
// nothing.
const sound_device_ops_t* device_override;
bool device_open;
beeper_synth_t synth;

const sound_device_ops_t* device() { return device_override ? device_override : sound_device_platform(); }

}  // namespace

const sound_device_ops_t* beeper_set_device(const sound_device_ops_t* ops) {
  const sound_device_ops_t* previous = device_override;
  device_override = ops;
  return previous;
}

bool beeper_open() {
  if (device_open) return true;
  if (!device()->open(BEEPER_RATE, BEEPER_BUFFERS, BEEPER_BUFFER_SAMPLES)) return false;
  device_open = true;
  // A zeroed state has last_request 0, so a request already waiting is started from its beginning.
  synth = beeper_synth_t{};
  beeper_set_quiet(false);
  return true;
}

bool beeper_is_open() { return device_open; }

void beeper_pump() {
  if (!device_open) return;
  const sound_device_ops_t* dev = device();
  for (int i = 0; i < BEEPER_BUFFERS; i++) {
    // Fill and queue go together in index order, because synth carries the wave on from one buffer
    // to the next.
    int16_t* buffer = dev->free_buffer(i);
    if (!buffer) continue;
    beeper_synthesise(&synth, buffer, BEEPER_BUFFER_SAMPLES, BEEPER_RATE);
    dev->queue(i);
  }
}

void beeper_reset() {
  if (device_open) device()->reset();
}

void beeper_close() {
  // Taken before the open test, so the request is dropped even when no device is open.
  beeper_take_request();
  if (!device_open) return;
  device()->reset();
  device()->close();
  device_open = false;
}
