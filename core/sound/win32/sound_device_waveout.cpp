// The win64 build's sound device: the default waveOut device, PCM 16-bit
// mono, with a prepared header on each buffer.
#include <windows.h>
#include <mmsystem.h>

#include <cstdlib>

#include "core/sound/sound_device.h"

namespace {

enum { MAX_BUFFERS = 8 };

HWAVEOUT wave_out;
WAVEHDR headers[MAX_BUFFERS];
int16_t* buffers[MAX_BUFFERS];
bool prepared[MAX_BUFFERS];
int buffer_count;
DWORD buffer_bytes;

void wave_close() {
  if (wave_out) {
    waveOutReset(wave_out);
    for (int i = 0; i < buffer_count; i++)
      if (prepared[i]) waveOutUnprepareHeader(wave_out, &headers[i], sizeof(WAVEHDR));
    waveOutClose(wave_out);
    wave_out = nullptr;
  }
  for (int i = 0; i < MAX_BUFFERS; i++) {
    free(buffers[i]);
    buffers[i] = nullptr;
    prepared[i] = false;
  }
  buffer_count = 0;
}

bool wave_open(int rate, int count, int samples) {
  if (wave_out) return true;
  if (rate <= 0 || samples <= 0 || count <= 0 || count > MAX_BUFFERS) return false;
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = (DWORD)rate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 2;
  format.nAvgBytesPerSec = (DWORD)rate * 2;
  if (waveOutOpen(&wave_out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
    wave_out = nullptr;
    return false;
  }
  buffer_count = count;
  buffer_bytes = (DWORD)samples * 2;
  for (int i = 0; i < count; i++) {
    buffers[i] = (int16_t*)calloc((size_t)samples, sizeof(int16_t));
    headers[i] = WAVEHDR{};
    headers[i].lpData = (LPSTR)buffers[i];
    headers[i].dwBufferLength = buffer_bytes;
    if (!buffers[i] || waveOutPrepareHeader(wave_out, &headers[i], sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
      wave_close();
      return false;
    }
    prepared[i] = true;
  }
  return true;
}

int16_t* wave_free_buffer(int i) {
  if (!wave_out || i < 0 || i >= buffer_count) return nullptr;
  if (headers[i].dwFlags & WHDR_INQUEUE) return nullptr;
  return buffers[i];
}

bool wave_queue(int i) {
  if (!wave_out || i < 0 || i >= buffer_count) return false;
  headers[i].dwBufferLength = buffer_bytes;
  return waveOutWrite(wave_out, &headers[i], sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
}

void wave_reset() {
  if (wave_out) waveOutReset(wave_out);
}

const sound_device_ops_t wave_device = {wave_open, wave_free_buffer, wave_queue, wave_reset, wave_close};

}  // namespace

const sound_device_ops_t* sound_device_platform() { return &wave_device; }
