// Which banner shows over the picture, and what a key press does to it.
#include <gtest/gtest.h>

#include "native/banner.h"
#include "native/status_text.h"

namespace {

TEST(Banner, PriorityAndDeadlines) {
  main_window_state_t st{};
  const char* note = "Error at first switch-on is the real Continuous Memory message: press any key to clear it.";
  // The note needs its own deadline: at 0 it stays hidden even though the display says Error.
  EXPECT_EQ(banner_choose(&st, 100, note, "Error").kind, BANNER_NONE);
  status_text_show(&st, "Saved.", 100);
  EXPECT_EQ(banner_choose(&st, 100, note, "Error").kind, BANNER_STATUS);
  // Shown at 100, the text ends at 100 + 15000 = 15100, and that moment itself is already too
  // late.
  EXPECT_EQ(banner_choose(&st, 15099, nullptr, nullptr).kind, BANNER_STATUS);
  EXPECT_EQ(banner_choose(&st, 15100, nullptr, nullptr).kind, BANNER_NONE) << "15 s";
  st.switch_on_note_until = 1000;
  // The status text is still running here, so this shows that the note outranks it.
  EXPECT_EQ(banner_choose(&st, 500, note, " Error").kind, BANNER_SWITCH_ON_NOTE);
  EXPECT_EQ(banner_choose(&st, 500, note, " 0.00").kind, BANNER_STATUS) << "only while the display says Error";
  st.paused = true;
  st.pause_note_until = 600;
  // All three banners are within their time at 500, and the pause banner wins.
  banner_choice_t c = banner_choose(&st, 500, note, " Error");
  EXPECT_EQ(c.kind, BANNER_PAUSE);
  EXPECT_STREQ(c.text, "The calculator is paused.\nEdit > Pause resumes it.");
  // The pause deadline of 600 is still ahead, but it counts only while paused.
  st.paused = false;
  EXPECT_EQ(banner_choose(&st, 500, note, " Error").kind, BANNER_SWITCH_ON_NOTE);
}

TEST(Banner, KeyPresses) {
  main_window_state_t st{};
  status_text_show(&st, "Saved.", 0);
  st.switch_on_note_until = 9000;
  st.banner_shown = BANNER_STATUS;
  EXPECT_FALSE(banner_on_key_press(&st, false, 10)) << "not a calculator key: nothing changes";
  EXPECT_STREQ(st.status_text, "Saved.");
  // One calculator key clears both the status text and the waiting switch-on note.
  EXPECT_TRUE(banner_on_key_press(&st, true, 20));
  EXPECT_STREQ(st.status_text, "");
  EXPECT_EQ(st.switch_on_note_until, 0u);
  st.paused = true;
  EXPECT_TRUE(banner_on_key_press(&st, true, 1000));
  // The press at 1000 sets the deadline to 1000 + 2500.
  EXPECT_EQ(st.pause_note_until, 3500u) << "2.5 s of pause banner";
}

}  // namespace
