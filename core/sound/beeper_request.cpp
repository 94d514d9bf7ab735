// The tone request word: publishing, cancelling and taking it, and the two
// switches that silence the output. The word is the only state shared with
// the sound output, so it is touched only by atomic exchange and
// compare-and-exchange of the whole word.
#include <atomic>
#include <cmath>

#include "core/sound/beeper.h"

namespace {

std::atomic<uint64_t> request_word{0};
std::atomic<uint32_t> sequence_counter{0};
std::atomic<bool> muted{false};
std::atomic<bool> quiet{false};

const uint64_t PAYLOAD_MASK = (1ull << 48) - 1;
const uint32_t SEQUENCE_MASK = (1u << 14) - 1;
const double MAX_FREQUENCY = 12000.0;

// The next sequence number: 1 to 16383, skipping 0.
uint32_t next_sequence() {
  uint32_t old = sequence_counter.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    next = (old + 1) & SEQUENCE_MASK;
    if (!next) next = 1;
  } while (!sequence_counter.compare_exchange_weak(old, next, std::memory_order_relaxed));
  return next;
}

bool frequency_valid(double frequency) { return frequency > 0 && frequency < MAX_FREQUENCY; }

}  // namespace

const double beeper_square_wave[2] = {1.0, -1.0};

int beeper_kind(uint64_t word) { return (int)(word >> 62); }
uint32_t beeper_sequence(uint64_t word) { return (uint32_t)(word >> 48) & SEQUENCE_MASK; }

uint32_t beeper_publish(uint64_t payload, uint32_t kind) {
  uint32_t sequence = next_sequence();
  uint64_t word = ((uint64_t)(kind & 3) << 62) | ((uint64_t)sequence << 48) | (payload & PAYLOAD_MASK);
  request_word.exchange(word);
  return sequence;
}

int32_t beeper_tone_shaped(double frequency, double amplitude, double duration, const double* waveform,
                           int waveform_length) {
  if (!frequency_valid(frequency) || !(amplitude >= 0 && amplitude <= 1) || !(duration >= 0 && duration <= 40.95))
    return -1;
  if (waveform != beeper_square_wave || waveform_length != 2) return -1;
  uint64_t hundredths = 0;
  if (duration > 0) {
    hundredths = (uint64_t)std::llround(duration * 100);
    if (hundredths < 1) hundredths = 1;
    if (hundredths > 4095) hundredths = 4095;
  }
  uint64_t level = (uint64_t)(amplitude * 32767);
  uint64_t pitch = (uint64_t)(frequency * 100);
  return (int32_t)beeper_publish(hundredths << 36 | level << 21 | pitch, BEEPER_SHAPED);
}

int32_t beeper_tone(double frequency, uint32_t duration) {
  if (!frequency_valid(frequency)) return -1;
  if (duration >= (1u << 24)) duration = 0;
  uint64_t pitch = (uint64_t)(frequency * 100);
  return (int32_t)beeper_publish((uint64_t)duration << 21 | pitch, BEEPER_TONE);
}

int32_t beeper_click(int count) {
  if (count < 1 || count > 2048) return -1;
  return (int32_t)beeper_publish((uint64_t)count, BEEPER_CLICKS);
}

bool beeper_cancel_request(int32_t sequence) {
  if (sequence <= 0) return false;
  uint64_t word = request_word.load();
  if (!word || beeper_sequence(word) != (uint32_t)sequence) return false;
  return request_word.compare_exchange_strong(word, 0);
}

uint64_t beeper_take_request() { return request_word.exchange(0); }
uint64_t beeper_peek_request() { return request_word.load(); }

// Clears the request when it is still `word`; used by the synthesiser when a
// request has played out.
bool beeper_complete_request(uint64_t word) { return request_word.compare_exchange_strong(word, 0); }

bool beeper_enable(bool on) { return !muted.exchange(!on); }
void beeper_set_quiet(bool flag) { quiet.exchange(flag); }
bool beeper_silenced() { return muted.load() || quiet.load(); }

int32_t beeper_follow_period(double clock_hz, uint64_t period, int32_t previous_sequence) {
  if (previous_sequence > 0) beeper_cancel_request(previous_sequence);
  if (!period) return -1;
  return beeper_tone_shaped(clock_hz / ((double)period * 112.0), 0.1, 0, beeper_square_wave, 2);
}
