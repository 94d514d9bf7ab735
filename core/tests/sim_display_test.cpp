// The display hand-off to the simulator's owner: the simulator's words with
// their count (at most 15), or a fitted board's own fifteen words when it
// has them.
#include <gtest/gtest.h>

#include "core/sim/sim.h"
#include "core/testsupport/fake_processor.h"

namespace {

// The -1 start of count matches no row's expected count, so a callback that never ran fails the
// count check as well as the call check.
struct handed_t {
  int calls = 0;
  int count = -1;
  uint64_t first = 0;
};

// Reads the first word without looking at count, so it must be handed at least one word.
void record_display(void* data, int count, const uint64_t* words) {
  handed_t* h = (handed_t*)data;
  h->calls++;
  h->count = count;
  h->first = words[0];
}

// Fills the whole array with 0xB0, 0xB1 and so on. The simulator's own first word is 0xA0 in each
// row, so the first word alone tells which source was used.
bool board_has_words(sim_t*, uint64_t* words) {
  for (int i = 0; i < SIM_DISPLAY_WORDS; i++) words[i] = 0xB0 + i;
  return true;
}
bool board_has_none(sim_t*, uint64_t*) { return false; }

TEST(SimDisplay, HandsOverOwnOrBoardWords) {
  const sim_board_ops_t with_words{.display = board_has_words, .set_switch = nullptr},
      without_words{.display = board_has_none, .set_switch = nullptr};
  // A word count of 16 must arrive as 15, and a board with words of its own gives 15 whatever
  // word_count says.
  const struct {
    const char* what;
    const sim_board_ops_t* board;
    uint32_t word_count;
    int count;
    uint64_t first;
  } rows[] = {
      {"own words", nullptr, 12, 12, 0xA0},
      {"own words, all fifteen", nullptr, 15, 15, 0xA0},
      {"own words, the count capped", nullptr, 16, 15, 0xA0},
      {"the board's words", &with_words, 12, 15, 0xB0},
      {"a board without words of its own", &without_words, 12, 12, 0xA0},
  };
  for (const auto& r : rows) {
    sim_t* sim = fake_sim_new();
    ASSERT_NE(sim, nullptr);
    sim->board_ops = r.board;
    sim->display_word_count = r.word_count;
    sim->display_words[0] = 0xA0;
    sim_send_display(sim);  // no callback: nothing to call
    handed_t h;
    sim->display_callback = record_display;
    sim->display_data = &h;
    sim_send_display(sim);
    EXPECT_EQ(h.calls, 1) << r.what;
    EXPECT_EQ(h.count, r.count) << r.what;
    EXPECT_EQ(h.first, r.first) << r.what;
    // The board tables are locals of this test, so they are detached before the simulator is torn
    // down.
    sim->board_ops = nullptr;
    sim_quit(sim);
  }
}

}  // namespace
