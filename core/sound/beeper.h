// Tone requests and the sound they make. The emulation publishes one 64-bit
// request word at a time (a new request replaces the old one); a small
// synthesiser turns the current request into square-wave samples, and the
// output keeps three buffers of 24 kHz 16-bit mono sound queued at the
// sound device.
//
// The request word:
//   bits 63-62  kind: 0 shaped tone, 1 simple tone, 2 click train
//   bits 61-48  sequence number (14 bits, never 0)
//   kind 0: bits 47-36 duration in 1/100 s (0: until replaced or cancelled),
//           bits 35-21 amplitude 0..32767, bits 20-0 frequency x 100
//   kind 1: bits 44-21 duration in 1/16384 s (0: until replaced or cancelled),
//           bits 20-0 frequency x 100
//   kind 2: bits 15-0 click count
#pragma once
#include <cstdint>

enum beeper_kind_t : uint32_t { BEEPER_SHAPED = 0, BEEPER_TONE = 1, BEEPER_CLICKS = 2 };

enum {
  BEEPER_RATE = 24000,         // samples per second of the output
  BEEPER_BUFFERS = 3,          // buffers kept queued at the device
  BEEPER_BUFFER_SAMPLES = 512  // 16-bit samples per buffer
};

// --- the request word ---
int beeper_kind(uint64_t word);
uint32_t beeper_sequence(uint64_t word);

// Publishes payload (bits 47-0) with the kind and the next sequence number;
// returns the sequence number.
uint32_t beeper_publish(uint64_t payload, uint32_t kind);
// The built-in two-level square wave that beeper_tone_shaped accepts.
extern const double beeper_square_wave[2];
// Sequence number, or -1 unless 0 < frequency < 12000 Hz, 0 <= amplitude <= 1,
// 0 <= duration <= 40.95 s and the waveform is beeper_square_wave (length 2).
int32_t beeper_tone_shaped(double frequency, double amplitude, double duration, const double* waveform,
                           int waveform_length);
// Duration in 1/16384 s (2^24 or more: until replaced); -1 unless
// 0 < frequency < 12000 Hz.
int32_t beeper_tone(double frequency, uint32_t duration);
// -1 unless 1 to 2048 clicks.
int32_t beeper_click(int count);
// Clears the pending request when it carries this sequence number (a newer
// request is never erased).
bool beeper_cancel_request(int32_t sequence);
// The pending request, cleared.
uint64_t beeper_take_request();
// The pending request, left in place.
uint64_t beeper_peek_request();

// Clears the pending request when it is still exactly `word` (a request that
// has played out); false when a newer one took its place.
bool beeper_complete_request(uint64_t word);

// Sound switched on or off by the user; returns whether it was on.
bool beeper_enable(bool on);
// Set by the main window each tick while the window wants silence.
void beeper_set_quiet(bool quiet);
// Muted or quiet: the synthesiser writes silence (and still plays requests out).
bool beeper_silenced();

// --- the synthesiser ---
struct beeper_synth_t {
  uint64_t last_request;  // the request the state belongs to
  int last_rate;
  uint64_t samples_left;
  double phase;  // square-wave phase, 0 to 1
  uint32_t clicks_left;
  double click_phase;
};

// n samples at `rate` of the pending request into out; completes (clears)
// the request when it has played out.
void beeper_synthesise(beeper_synth_t* synth, int16_t* out, int n, int rate);

// --- the output ---
// Opens the sound device (24 kHz, 16-bit mono, three buffers); true when open.
bool beeper_open();
// Fills and queues every buffer that the device has given back.
void beeper_pump();
// Drops the pending request and closes the device.
void beeper_close();
// Stops what plays.
void beeper_reset();
bool beeper_is_open();

// --- the HP-41 beeper ---
// A flag-out toggle period of the Nut changed: cancels the tone the machine
// started before (previous sequence, -1 none) and starts the tone of the new
// period (instructions between toggles); returns its sequence number.
int32_t beeper_follow_period(double clock_hz, uint64_t period, int32_t previous_sequence);
