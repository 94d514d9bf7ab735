// The synthesiser: square-wave tones and click trains from the request word.
#include <cstring>

#include "core/sound/beeper.h"

namespace {

// Turns the pending request word into samples, one buffer per call. beeper_synthesise peeks at the
// word and compares it with last_request: a different word starts afresh, the same word goes on
// from the phase and counts kept in the state. Once played out, the word is cleared only if it is
// still the pending one, so a newer request survives.
const int16_t CLICK_LEVEL = 3276;
const int16_t TONE_LEVEL = 3276;
const double CLICK_STEP = 611669.3333;  // click phase used per second of samples

// C++ gives a negative remainder for a negative value; adding 256 brings it into 0 to 255, so -1
// becomes 255.
int mod256(int64_t v) { return (int)(((v % 256) + 256) % 256); }

// Length of one click, in units of CLICK_STEP per second, for the clicks still
// to play after this one.
double click_length(int64_t n) { return mod256(n) * 12 + 154 + 1.0 / 6.0; }

void fill_silence(int16_t* out, int from, int n) {
  if (from < n) memset(out + from, 0, sizeof(int16_t) * (size_t)(n - from));
}

void synthesise_clicks(beeper_synth_t* s, uint64_t word, bool afresh, bool silent, int16_t* out, int n, int rate) {
  if (afresh) {
    s->clicks_left = (uint32_t)(word & 0xFFFF);
    s->click_phase = click_length((int64_t)s->clicks_left - 1);
  }
  int i = 0;
  for (; i < n && s->clicks_left; i++) {
    int16_t level = (s->clicks_left & 1) ? -CLICK_LEVEL : CLICK_LEVEL;
    out[i] = silent ? 0 : level;
    s->click_phase -= CLICK_STEP / rate;
    if (s->click_phase <= 0) {
      // The overshoot is carried into the next click, so rounding does not add up. The 2 accounts
      // for the decrement that follows. With two clicks at 24 kHz, the first takes 7 samples and
      // the second only 6.
      s->click_phase += click_length((int64_t)s->clicks_left - 2);
      s->clicks_left--;
    }
  }
  if (s->clicks_left) return;
  fill_silence(out, i, n);
  beeper_complete_request(word);
}

void synthesise_tone(beeper_synth_t* s, uint64_t word, bool afresh, bool silent, int16_t* out, int n, int rate) {
  int kind = beeper_kind(word);
  uint64_t duration = kind == BEEPER_SHAPED ? (word >> 36) & 0xFFF : (word >> 21) & 0xFFFFFF;
  uint64_t quantum = kind == BEEPER_SHAPED ? 100 : 16384;
  if (afresh) {
    s->phase = 0;
    // Half a quantum is added to round to the nearest sample: 8192 units at 24000 Hz give 12000.
    s->samples_left = ((uint64_t)rate * duration + quantum / 2) / quantum;
  } else if (s->last_rate != rate && s->last_rate > 0) {
    uint64_t old = (uint64_t)s->last_rate;
    // Rescales what is left, so the remaining time stays the same: 12000 samples at 24000 Hz
    // become 6000 at 12000 Hz.
    s->samples_left = (s->samples_left * (uint64_t)rate + old / 2) / old;
  }
  int16_t amplitude = kind == BEEPER_SHAPED ? (int16_t)((word >> 21) & 0x7FFF) : TONE_LEVEL;
  double step = (double)(word & 0x1FFFFF) / ((double)rate * 100.0);
  int i = 0;
  for (; i < n; i++) {
    if (duration && !s->samples_left) break;
    int16_t level = s->phase < 0.5 ? amplitude : (int16_t)-amplitude;
    out[i] = silent ? 0 : level;
    s->phase += step;
    // Keeps only the fraction, so the phase stays below 1 however long the tone runs.
    s->phase -= (double)(int64_t)s->phase;
    if (duration) s->samples_left--;
  }
  if (i == n) {
    // A tone that ends exactly with the buffer is completed now, not one buffer later.
    if (duration && !s->samples_left) beeper_complete_request(word);
    return;
  }
  fill_silence(out, i, n);
  beeper_complete_request(word);
}

}  // namespace

void beeper_synthesise(beeper_synth_t* s, int16_t* out, int n, int rate) {
  if (n <= 0) return;
  uint64_t word = beeper_peek_request();
  if (!word || rate <= 0) {
    fill_silence(out, 0, n);
    // Forgets the finished request. A bad rate alone leaves it in place, so the tone can go on
    // later.
    if (!word) s->last_request = 0;
    return;
  }
  bool afresh = word != s->last_request;
  bool silent = beeper_silenced();
  if (beeper_kind(word) == BEEPER_CLICKS)
    synthesise_clicks(s, word, afresh, silent, out, n, rate);
  else
    synthesise_tone(s, word, afresh, silent, out, n, rate);
  s->last_request = word;
  s->last_rate = rate;
}
