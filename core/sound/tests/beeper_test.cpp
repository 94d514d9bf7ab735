// Tone requests, the synthesiser's samples and the output pump.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/sound/beeper.h"
#include "core/sound/beeper_device.h"
#include "core/sound/testsupport/wav_file.h"

namespace {

// Every test starts with no request and the sound on.
struct beeper_scope_t {
  // The request word and both silencing switches are shared by the whole process, so they are put
  // back on entry and again on exit; otherwise one test's leftovers would change the next.
  beeper_scope_t() {
    beeper_take_request();
    beeper_enable(true);
    beeper_set_quiet(false);
  }
  ~beeper_scope_t() {
    beeper_take_request();
    beeper_enable(true);
    beeper_set_quiet(false);
  }
};

// Synthesises buffers of 512 until the request is gone (at most `limit`
// samples) and returns every sample.
std::vector<int16_t> play_out(size_t limit = 200000) {
  // A zeroed state makes whatever request is pending count as new.
  beeper_synth_t synth = {};
  std::vector<int16_t> out;
  // The limit matters for tones of duration 0, which never complete by themselves and would loop
  // here forever.
  while (beeper_peek_request() && out.size() < limit) {
    size_t at = out.size();
    out.resize(at + BEEPER_BUFFER_SAMPLES);
    beeper_synthesise(&synth, out.data() + at, BEEPER_BUFFER_SAMPLES, BEEPER_RATE);
  }
  return out;
}

// Counts the samples before the first zero. That works as a length because a square wave steps
// straight from high to low without passing through 0.
size_t sounding(const std::vector<int16_t>& s) {
  size_t n = 0;
  while (n < s.size() && s[n] != 0) n++;
  return n;
}

TEST(BeeperRequest, SimpleToneWordAndItsHalfSecond) {
  beeper_scope_t scope;
  int32_t seq = beeper_tone(440, 8192);
  ASSERT_GT(seq, 0);
  uint64_t word = beeper_peek_request();
  EXPECT_EQ(beeper_kind(word), BEEPER_TONE);
  EXPECT_EQ(beeper_sequence(word), (uint32_t)seq);
  // 440 Hz is stored as 44000 in the low 21 bits, with the duration directly above it.
  EXPECT_EQ(word & ((1ull << 48) - 1), 44000u | 8192ull << 21);
  std::vector<int16_t> s = play_out();
  // 8192 / 16384 is half a second, which is 12000 samples at 24 kHz.
  EXPECT_EQ(sounding(s), 12000u);
  for (size_t i = sounding(s); i < s.size(); i++) ASSERT_EQ(s[i], 0);
  // A 440 Hz square wave at 24 kHz: 28 samples high, then low.
  for (int i = 0; i < 28; i++) EXPECT_EQ(s[i], 3276) << i;
  EXPECT_EQ(s[28], -3276);
  EXPECT_EQ(beeper_peek_request(), 0u);
}

TEST(BeeperRequest, ShapedToneWord) {
  beeper_scope_t scope;
  struct row_t {
    double frequency, amplitude, duration;
    uint64_t payload;
    size_t samples;
  } rows[] = {
      {1000, 0.5, 0.25, 25ull << 36 | 16383ull << 21 | 100000, 6000},
      {4000, 0.4, 2.5, 250ull << 36 | 13106ull << 21 | 400000, 60000},
      {261.63, 1, 0.001, 1ull << 36 | 32767ull << 21 | 26163, 240},  // at least one hundredth
  };
  // First row worked through: 0.25 s is 25 hundredths, 0.5 x 32767 = 16383.5 is cut to 16383, 1000
  // Hz becomes 100000, and 25 x 24000 / 100 gives 6000 samples.
  for (const row_t& r : rows) {
    ASSERT_GT(beeper_tone_shaped(r.frequency, r.amplitude, r.duration, beeper_square_wave, 2), 0);
    uint64_t word = beeper_peek_request();
    EXPECT_EQ(beeper_kind(word), BEEPER_SHAPED);
    EXPECT_EQ(word & ((1ull << 48) - 1), r.payload) << r.frequency;
    std::vector<int16_t> s = play_out();
    EXPECT_EQ(sounding(s), r.samples) << r.frequency;
    // Phase 0 is in the high half, so the first sample is the amplitude field itself.
    EXPECT_EQ(s[0], (int16_t)((r.payload >> 21) & 0x7FFF));
  }
}

TEST(BeeperRequest, OutOfRangeRequestsAreRefused) {
  beeper_scope_t scope;
  // Holds the same two values as the built-in wave and is still refused, because the check
  // compares the address and not the contents.
  const double other_wave[2] = {1, -1};
  EXPECT_EQ(beeper_tone_shaped(12000, 0.5, 1, beeper_square_wave, 2), -1);
  EXPECT_EQ(beeper_tone_shaped(0, 0.5, 1, beeper_square_wave, 2), -1);
  EXPECT_EQ(beeper_tone_shaped(440, 1.01, 1, beeper_square_wave, 2), -1);
  EXPECT_EQ(beeper_tone_shaped(440, -0.1, 1, beeper_square_wave, 2), -1);
  EXPECT_EQ(beeper_tone_shaped(440, 0.5, 40.96, beeper_square_wave, 2), -1);
  EXPECT_EQ(beeper_tone_shaped(440, 0.5, 1, other_wave, 2), -1);
  EXPECT_EQ(beeper_tone_shaped(440, 0.5, 1, beeper_square_wave, 3), -1);
  EXPECT_EQ(beeper_tone(12000, 100), -1);
  EXPECT_EQ(beeper_tone(-5, 100), -1);
  EXPECT_EQ(beeper_click(0), -1);
  EXPECT_EQ(beeper_click(2049), -1);
  // Refusals return before publishing, so the word is still empty after all of them.
  EXPECT_EQ(beeper_peek_request(), 0u);
  EXPECT_GT(beeper_click(1), 0);
  EXPECT_GT(beeper_click(2048), 0);
  // Upper edges that must pass: just under 12000 Hz, and 40.95 s, which is 4095 hundredths and
  // fills the 12-bit field. Amplitude 0 is valid too.
  EXPECT_GT(beeper_tone_shaped(11999.99, 0, 40.95, beeper_square_wave, 2), 0);
}

TEST(BeeperRequest, SequenceNumbersSkipZeroAndCancelNeverErasesANewerRequest) {
  beeper_scope_t scope;
  // With duration 0 neither tone ends on its own, so only replacing or cancelling can change the
  // word.
  int32_t first = beeper_tone(440, 0);
  int32_t second = beeper_tone(880, 0);
  EXPECT_NE(first, second);
  EXPECT_FALSE(beeper_cancel_request(first));  // stale
  EXPECT_EQ(beeper_sequence(beeper_peek_request()), (uint32_t)second);
  EXPECT_FALSE(beeper_cancel_request(0));
  EXPECT_FALSE(beeper_cancel_request(-1));
  EXPECT_TRUE(beeper_cancel_request(second));
  EXPECT_EQ(beeper_peek_request(), 0u);
  // 20000 is more than the 16383 numbers there are, so the counter must wrap at least once, and a
  // 0 would show up here.
  for (int i = 0; i < 20000; i++) {
    uint32_t seq = beeper_publish(1, BEEPER_CLICKS);
    ASSERT_TRUE(seq >= 1 && seq <= 16383) << seq;
  }
  uint64_t word = beeper_take_request();
  // The sequence number is at least 1, so a published word can never equal the 0 that stands for
  // no request.
  EXPECT_NE(word, 0u);
  EXPECT_EQ(beeper_peek_request(), 0u);
}

TEST(BeeperSynth, ClickTrains) {
  beeper_scope_t scope;
  beeper_click(1);
  std::vector<int16_t> one = play_out();
  // A last click is 154.17 units long and each sample uses about 25.49, so the count runs out on
  // the 7th sample.
  EXPECT_EQ(sounding(one), 7u);
  EXPECT_EQ(one[0], -3276);  // an odd number of clicks left: low
  beeper_click(2);
  std::vector<int16_t> two = play_out();
  // The first of two clicks is 166.17 units and overshoots by about 12.2 on its 7th sample; that
  // shortens the second to 6.
  ASSERT_EQ(sounding(two), 13u);
  for (int i = 0; i < 7; i++) EXPECT_EQ(two[i], 3276) << i;
  for (int i = 7; i < 13; i++) EXPECT_EQ(two[i], -3276) << i;
  beeper_click(300);
  std::vector<int16_t> many = play_out();
  EXPECT_GT(sounding(many), BEEPER_BUFFER_SAMPLES * 2u);  // runs on across buffers
  EXPECT_EQ(beeper_peek_request(), 0u);
}

// Exact lengths: the whole train, and its first click, whose length follows
// the count modulo 256 (256 clicks start long, 257 start as short as one).
TEST(BeeperSynth, ClickTrainSampleCounts) {
  // For 256 clicks the first has 255 to follow: 255 x 12 + 154.17 = 3214.17 units, or 127 samples.
  // For 257 the 256 that follow wrap to 0, which gives 7 again.
  struct {
    int count;
    size_t samples, first_click;
  } rows[] = {{1, 7, 7},           {2, 13, 7},           {3, 20, 7},          {255, 16791, 126},
              {256, 16917, 127}, {257, 16923, 7}, {300, 17629, 27}};
  for (const auto& r : rows) {
    // Made anew for each row, so no request or switch setting carries over.
    beeper_scope_t scope;
    ASSERT_GT(beeper_click(r.count), 0);
    std::vector<int16_t> s = play_out();
    EXPECT_EQ(sounding(s), r.samples) << r.count;
    size_t first = 0;
    while (first < s.size() && s[first] == s[0]) first++;
    EXPECT_EQ(first, r.first_click) << r.count;
    EXPECT_EQ(s[0], (r.count & 1) ? -3276 : 3276) << r.count;
  }
}

TEST(BeeperSynth, SilencedOutputStillPlaysTheRequestOut) {
  beeper_scope_t scope;
  // First pass mutes through the user's switch, second through the window's quiet flag; either
  // alone must silence the output.
  for (int way = 0; way < 2; way++) {
    if (way == 0)
      EXPECT_TRUE(beeper_enable(false));
    else
      beeper_set_quiet(true);
    beeper_tone(440, 8192);
    std::vector<int16_t> s = play_out();
    EXPECT_EQ(s.size(), 24u * BEEPER_BUFFER_SAMPLES);  // 12000 samples take 24 buffers
    EXPECT_EQ(sounding(s), 0u);
    EXPECT_EQ(beeper_peek_request(), 0u);
    // Returns the earlier setting while switching sound on again: off after the first pass, on
    // after the second, where only quiet was set.
    EXPECT_EQ(beeper_enable(true), way == 1);  // whether sound was on
    beeper_set_quiet(false);
  }
}

TEST(BeeperSynth, UnendingToneContinuesAcrossBuffersUntilReplaced) {
  beeper_scope_t scope;
  beeper_tone(1000, 0);
  // One state is shared by all three calls below; a fresh one per buffer would restart the wave at
  // phase 0.
  beeper_synth_t synth = {};
  std::vector<int16_t> a(BEEPER_BUFFER_SAMPLES), b(BEEPER_BUFFER_SAMPLES);
  beeper_synthesise(&synth, a.data(), BEEPER_BUFFER_SAMPLES, BEEPER_RATE);
  beeper_synthesise(&synth, b.data(), BEEPER_BUFFER_SAMPLES, BEEPER_RATE);
  // 24 samples a period: 512 = 21 periods and 8 samples, so the second
  // buffer starts 8 samples into a period (still high).
  EXPECT_EQ(b[0], 3276);
  // This is sample 12 of the period, where the exact phase would be 0.5. The high level expected
  // here relies on the summed steps landing just short of it, so changing how the phase is added
  // up can break this line.
  EXPECT_EQ(b[4], 3276);
  EXPECT_EQ(b[5], -3276);
  EXPECT_NE(beeper_peek_request(), 0u);
  beeper_click(1);  // replaces it
  beeper_synthesise(&synth, a.data(), BEEPER_BUFFER_SAMPLES, BEEPER_RATE);
  // The new word differs from last_request, so the state starts afresh in the middle of the old
  // tone, with one click left and therefore low.
  EXPECT_EQ(a[0], -3276);
  // The single click takes samples 0 to 6; the rest of the buffer must be cleared of the old tone.
  EXPECT_EQ(a[7], 0);
}

TEST(BeeperSynth, SameRequestAtAnotherRateKeepsItsLength) {
  beeper_scope_t scope;
  beeper_tone(500, 16384);  // one second
  beeper_synth_t synth = {};
  std::vector<int16_t> buf(24000);
  // Uses 12000 of the 24000 samples, and the request stays pending.
  beeper_synthesise(&synth, buf.data(), 12000, 24000);  // half a second
  // The 12000 samples left are rescaled to 6000 at the new rate, so this call ends the tone
  // exactly.
  beeper_synthesise(&synth, buf.data(), 6000, 12000);   // the other half at 12 kHz
  EXPECT_EQ(synth.samples_left, 0u);
  EXPECT_EQ(beeper_peek_request(), 0u);
}

TEST(BeeperNut, FlagOutPeriodSetsThePitch) {
  beeper_scope_t scope;
  // 6300000 / (100 x 112) = 562.5; the -1 says there is no earlier tone to cancel.
  int32_t first = beeper_follow_period(6300000, 100, -1);  // 562.5 Hz
  ASSERT_GT(first, 0);
  uint64_t word = beeper_peek_request();
  EXPECT_EQ(beeper_kind(word), BEEPER_SHAPED);
  // Amplitude 0.1 gives 3276 after cutting 3276.7, and the duration field is 0, so the tone lasts
  // until it is replaced or cancelled.
  EXPECT_EQ(word & ((1ull << 48) - 1), 3276ull << 21 | 56250);
  // Half the period doubles the pitch to 1125 Hz, stored as 112500.
  int32_t second = beeper_follow_period(6300000, 50, first);
  EXPECT_EQ(beeper_sequence(beeper_peek_request()), (uint32_t)second);
  EXPECT_EQ(beeper_peek_request() & 0x1FFFFF, 112500u);
}

// A sound device that records what is queued; buffers come back when the
// test says so.
struct test_device_t {
  int16_t buffers[BEEPER_BUFFERS][BEEPER_BUFFER_SAMPLES];
  bool queued[BEEPER_BUFFERS];
  bool refuse_open;
  int opens, queues, resets, closes;
} device;

bool device_open(int rate, int buffers, int samples) {
  // Counted before the refusal test, so failed attempts are included in opens.
  device.opens++;
  return !device.refuse_open && rate == BEEPER_RATE && buffers == BEEPER_BUFFERS && samples == BEEPER_BUFFER_SAMPLES;
}
// Follows the device contract: a queued buffer is withheld until reset or the test clears its
// flag.
int16_t* device_free_buffer(int i) { return device.queued[i] ? nullptr : device.buffers[i]; }
bool device_queue(int i) {
  device.queued[i] = true;
  device.queues++;
  return true;
}
void device_reset() {
  device.resets++;
  for (bool& q : device.queued) q = false;
}
void device_close() { device.closes++; }
const sound_device_ops_t test_device_ops = {device_open, device_free_buffer, device_queue, device_reset,
                                            device_close};

TEST(BeeperOutput, PumpFillsOnlyTheBuffersTheDeviceGaveBack) {
  beeper_scope_t scope;
  device = test_device_t{};
  beeper_set_device(&test_device_ops);
  device.refuse_open = true;
  EXPECT_FALSE(beeper_open());
  EXPECT_FALSE(beeper_is_open());
  // With nothing open the pump must return before it asks for a buffer.
  beeper_pump();
  EXPECT_EQ(device.queues, 0);
  device.refuse_open = false;
  // Set on purpose before opening, to show that a successful open clears it.
  beeper_set_quiet(true);
  ASSERT_TRUE(beeper_open());
  EXPECT_TRUE(beeper_open());  // already open
  // One refused attempt and one that worked; the repeated beeper_open returned early without
  // reaching the device.
  EXPECT_EQ(device.opens, 2);
  beeper_tone(1000, 0);  // quiet was cleared by the open
  beeper_pump();
  EXPECT_EQ(device.queues, 3);
  EXPECT_EQ(device.buffers[0][0], 3276);
  EXPECT_EQ(device.buffers[1][0], 3276);  // 512 = 21 periods and 8 samples: still high
  beeper_pump();
  EXPECT_EQ(device.queues, 3);  // all three still at the device
  // Gives back the middle buffer alone, so exactly one more queue call is expected.
  device.queued[1] = false;
  beeper_pump();
  EXPECT_EQ(device.queues, 4);
  beeper_close();
  EXPECT_EQ(device.closes, 1);
  EXPECT_EQ(beeper_peek_request(), 0u);
  EXPECT_FALSE(beeper_is_open());
  // A second close still drops any request but must not touch the device again.
  beeper_close();
  EXPECT_EQ(device.closes, 1);
  // Puts the platform device back, as the override would otherwise stay in force for later tests
  // in this process.
  beeper_set_device(nullptr);
}

TEST(BeeperWav, SynthesisedRequestGoesToAFile) {
  beeper_scope_t scope;
  std::filesystem::path path = std::filesystem::temp_directory_path() / "vl_beeper_test.wav";
  beeper_tone(440, 8192);
  ASSERT_TRUE(beeper_write_wav(path.string().c_str(), 1.0));
  FILE* f = fopen(path.string().c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> bytes(100000);
  size_t n = fread(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  // A 44-byte header and one second of sound: 24000 samples of 2 bytes.
  EXPECT_EQ(n, 44u + 48000u);
  EXPECT_EQ(std::string((const char*)bytes.data(), 4), "RIFF");
  // The rate is stored low byte first, from offset 24.
  EXPECT_EQ(bytes[24] | bytes[25] << 8, 24000);                    // sample rate
  EXPECT_EQ((int16_t)(bytes[44] | bytes[45] << 8), 3276);          // first sample
  // Byte 24000 of the data is sample 12000, the first one after the half-second tone.
  EXPECT_EQ((int16_t)(bytes[44 + 24000] | bytes[45 + 24000] << 8), 0);  // silent after 0.5 s
  std::filesystem::remove(path);
  // A person listening: VL_BEEPER_WAV names a folder for a few examples.
  if (const char* dir = getenv("VL_BEEPER_WAV")) {
    std::filesystem::path out(dir);
    // With an error code the call does not throw; the directory test below decides whether the
    // folder can be used.
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    ASSERT_TRUE(std::filesystem::is_directory(out)) << "VL_BEEPER_WAV names " << dir
                                                    << ", which is no folder and cannot be made one";
    // Publishes a tone without an end, which would stay pending; each request below replaces
    // whatever is left of the one before.
    beeper_follow_period(6300000, 100, -1);
    EXPECT_TRUE(beeper_write_wav((out / "hp41_tone.wav").string().c_str(), 0.5)) << "cannot write into " << dir;
    beeper_click(40);
    EXPECT_TRUE(beeper_write_wav((out / "hp75_clicks.wav").string().c_str(), 0.5)) << "cannot write into " << dir;
    // The tone lasts 2.5 s, shorter than the 3 s asked of the file.
    beeper_tone_shaped(4000, 0.4, 2.5, beeper_square_wave, 2);
    EXPECT_TRUE(beeper_write_wav((out / "hp01_alarm.wav").string().c_str(), 3)) << "cannot write into " << dir;
  }
}

}  // namespace
