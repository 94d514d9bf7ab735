// One timer tick of the main window: its order, its clock and what it
// waits for, with an injected clock and recording services.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/debug/breakpoint.h"
#include "core/debug/sim_recorder.h"
#include "core/sim/sim.h"
#include "instance/calc.h"
#include "instance/calc_run.h"
#include "native/face_mouse.h"
#include "native/main_tick.h"
#include "native/settings.h"
#include "native/tests/native_test_files.h"

namespace {

// The state behind the recording services. Each logging service appends one string to log, so a
// test can compare both which services ran and in what order; the flags are the answers the tick
// gets back when it asks about paste, focus, keeper or paper.
struct recorder_t {
  std::vector<std::string> log;
  // Taken from the front, one per now_ms call. Once it is empty the last reading repeats, so a
  // further clock call sees time stand still and not jump back to 0.
  std::deque<uint64_t> clock;  // the clock's next readings
  uint64_t last_clock = 0;
  bool paste = false, active = true, keeper_free = false, live_views = false, real_run = false;
  bool paper_rect = false;
};

recorder_t* rec_of(void* ctx) { return (recorder_t*)ctx; }
void note(void* ctx, const std::string& s) { rec_of(ctx)->log.push_back(s); }

// Starts from the default services, so an operation that is not replaced here keeps its default
// behaviour. The lambdas capture nothing; they reach the recorder through ctx, or through the
// calculator where no ctx is passed. The recorder must therefore outlive the returned table.
main_tick_ops_t recording_ops(recorder_t* r) {
  main_tick_ops_t ops = main_tick_default_ops();
  ops.ctx = r;
  ops.now_ms = [](void* ctx) {
    recorder_t* r = rec_of(ctx);
    if (!r->clock.empty()) {
      r->last_clock = r->clock.front();
      r->clock.pop_front();
    }
    return r->last_clock;
  };
  ops.menu_refresh = [](void* ctx) { note(ctx, "menu"); };
  ops.invalidate_all = [](void* ctx) { note(ctx, "invalidate all"); };
  // The rectangle is filled in either way; the return value alone tells the tick whether there is
  // a paper area to invalidate.
  ops.paper_client_rect = [](void* ctx, int* rect) {
    rect[0] = 1, rect[1] = 2, rect[2] = 3, rect[3] = 4;
    return rec_of(ctx)->paper_rect;
  };
  ops.invalidate_rect = [](void* ctx, const int*) { note(ctx, "invalidate paper"); };
  ops.check_pause = [](void* ctx, bool on) { note(ctx, on ? "pause checked" : "pause unchecked"); };
  ops.window_active = [](void* ctx) { return rec_of(ctx)->active; };
  ops.post_paste_note = [](void* ctx) { note(ctx, "paste note"); };
  ops.refresh_title = [](void* ctx) { note(ctx, "title"); };
  ops.paste_running = [](void* ctx) { return rec_of(ctx)->paste; };
  // Logs the time it was handed, which shows which of the two clock readings the paste uses, and
  // gives a reason that the tick should work into its note. It leaves the paste flag set, so the
  // next tick still finds a paste running.
  ops.paste_step = [](void* ctx, calc_t*, uint64_t now, const char** reason) {
    note(ctx, "paste step " + std::to_string(now));
    *reason = "The display changed.";
    return 3;
  };
  ops.paste_cancel = [](void* ctx, bool notice) {
    note(ctx, notice ? "paste cancelled with notice" : "paste cancelled");
    // From here on paste_running answers false, as it would after a real cancel.
    rec_of(ctx)->paste = false;
  };
  ops.autosave_quiet = [](void* ctx, calc_t*) {
    note(ctx, "autosave");
    return true;
  };
  ops.claim_keeper = [](void* ctx, const char* name) {
    note(ctx, std::string("claim ") + name);
    return rec_of(ctx)->keeper_free;
  };
  ops.paper_autosave = [](void* ctx, calc_t*) { note(ctx, "paper saved"); };
  // Gets no ctx, so the log is found through clock_data, which SetUp points at the recorder. The
  // calculator executes code only when real_run is set; otherwise a test sees the requested time
  // and the simulator state stays as the test left it.
  ops.run_for = [](calc_t* calc, double seconds) {
    recorder_t* r = (recorder_t*)calc->clock_data;
    char text[40];
    snprintf(text, sizeof text, "run %.3f", seconds);
    r->log.push_back(text);
    if (r->real_run) calc_run_for(calc, seconds);
  };
  ops.follow_model = [](calc_t* calc) {
    ((recorder_t*)calc->clock_data)->log.push_back("follow");
    return false;
  };
  ops.live_views_open = [](void* ctx) { return rec_of(ctx)->live_views; };
  ops.live_views_refresh = [](void* ctx) { note(ctx, "live views"); };
  ops.notify_changed = [](void* ctx) { note(ctx, "notify"); };
  ops.open_program_debugger = [](void* ctx) { note(ctx, "program debugger"); };
  ops.open_debugger = [](void* ctx) { note(ctx, "debugger"); };
  ops.debugger_status = [](void* ctx, const char* text) { note(ctx, std::string("status ") + text); };
  // Folds both arguments into one string: enabled and muted is "sound on quiet", enabled and
  // audible is "sound on".
  ops.sound = [](void* ctx, bool enable, bool quiet) {
    note(ctx, std::string("sound ") + (enable ? "on" : "off") + (quiet ? " quiet" : ""));
  };
  return ops;
}

// Gives each test a freshly opened sample calculator, a zeroed window state and the recording
// services. ops holds the address of rec, which stays valid because both live in the same fixture
// object.
struct tick_fixture_t : ::testing::Test {
  recorder_t rec;
  main_tick_ops_t ops = recording_ops(&rec);
  main_window_state_t st{};
  calc_t* calc = nullptr;
  // Copied when the fixture is constructed, before a test changes flags. The settings are global,
  // so TearDown puts them back to keep one test's flags out of the next.
  settings_t saved_settings = settings_active;

  void SetUp() override {
    std::string vcd = test_path(test_build_dir(), "vantrel/calculators/sample/sample.vcd");
    calc = calc_open_definition(vcd.c_str());
    ASSERT_NE(calc, nullptr) << calc_open_error();
    calc->clock_data = &rec;  // the recording run and follow steps find the log here
    // Starts with no repaint pending, so an "invalidate all" in the log comes from what the test
    // itself set up.
    calc->repaint = 0;
    st.calc = calc;
  }
  void TearDown() override {
    calc_free(calc);
    settings_active = saved_settings;
  }
  // One tick whose two clock readings are `now` and `now2`.
  std::vector<std::string> tick(uint64_t now, uint64_t now2) {
    // The returned log covers this tick alone, and readings left over from an earlier tick are
    // replaced below.
    rec.log.clear();
    rec.clock = {now, now2};
    main_tick(&st, &ops);
    return rec.log;
  }
  // Compares whole entries, not parts: "debugger" does not match "program debugger", nor does
  // "sound on" match "sound on quiet".
  static bool has(const std::vector<std::string>& log, const std::string& s) {
    for (const std::string& e : log)
      if (e == s) return true;
    return false;
  }
};

using MainTick = tick_fixture_t;

TEST_F(MainTick, OrderAndTheTimeItRuns) {
  // The run time is counted from here to the second reading: 1016 - 1000 = 16 ms, logged as 0.016.
  // Counting to the first reading would give 0.010.
  st.last_tick = 1000;
  std::vector<std::string> expected = {"menu", "run 0.016", "follow", "sound on"};
  EXPECT_EQ(tick(1010, 1016), expected) << "the run takes the second reading";
  EXPECT_EQ(st.last_tick, 1016u);
  EXPECT_FALSE(st.in_tick);

  // 0x8029 restarted the clock after the first reading: the run gets 0 s.
  st.last_tick = 5000;
  // 4995 lies before 5000, and a plain unsigned difference would wrap to a huge run time. The run
  // gets 0, and last_tick still moves back to 4995 so that the next tick measures from the new
  // clock.
  EXPECT_EQ(tick(4990, 4995)[1], "run 0.000");
  EXPECT_EQ(st.last_tick, 4995u);

  st.in_tick = true;  // a timer message from a box inside a tick
  EXPECT_TRUE(tick(6000, 6000).empty());
  EXPECT_EQ(st.last_tick, 4995u);

  // Without a calculator only the menus and the sound are served.
  st.in_tick = false;
  // Clears only the window's pointer; the fixture keeps its own in calc and frees that in
  // TearDown.
  st.calc = nullptr;
  expected = {"menu", "sound on"};
  EXPECT_EQ(tick(7000, 7000), expected);
}

TEST_F(MainTick, PeriodicAutosaveWaitsForAQuietCalculator) {
  settings_active.flags |= SETTINGS_AUTO_SAVE_FILES;
  // last_autosave starts at 0 in the zeroed state. The first tick sets it to its own time, 100, so
  // the first save falls due at 60100.
  EXPECT_FALSE(has(tick(100, 100), "autosave")) << "the first tick never saves";
  EXPECT_EQ(st.last_autosave, 100u);
  EXPECT_FALSE(has(tick(60099, 60099), "autosave"));
  // The save is due at 60100, but each of the following conditions holds it back. last_autosave
  // must stay at 100 meanwhile, so that the save remains due and is not put off by another minute.
  calc->key_down = 42;  // a key is held with the mouse
  EXPECT_FALSE(has(tick(60100, 60100), "autosave"));
  calc->key_down = CALC_NO_KEY;
  // Switch 0 counts as being dragged; -1 means that none is.
  face_drag()->dragged_switch = 0;
  EXPECT_FALSE(has(tick(60200, 60200), "autosave"));
  face_drag()->dragged_switch = -1;
  // A running paste blocks the save too. Because the window is inactive, the tick cancels the
  // paste, and the recording cancel clears rec.paste, so nothing holds the save back at 60400.
  rec.paste = true;
  rec.active = false;
  EXPECT_FALSE(has(tick(60300, 60300), "autosave"));
  EXPECT_EQ(st.last_autosave, 100u);
  std::vector<std::string> log = tick(60400, 60400);
  EXPECT_TRUE(has(log, "autosave")) << "the first tick that allows it";
  EXPECT_EQ(st.last_autosave, 60400u);
  // The next minute counts from the save itself, not from when it was due: 60400 + 60000 = 120400,
  // so 120399 is still 1 ms early.
  EXPECT_FALSE(has(tick(120399, 120399), "autosave"));
  EXPECT_TRUE(has(tick(120400, 120400), "autosave")) << "60,000 ms later";

  settings_active.flags &= ~SETTINGS_AUTO_SAVE_FILES;
  EXPECT_FALSE(has(tick(500000, 500000), "autosave"));
}

TEST_F(MainTick, KeeperRetryAndPaperDebounce) {
  st.companion = true;
  st.last_keeper_try = 1000;
  // 5999 - 1000 = 4999 ms, one short of the 5 s between attempts; 6000 reaches it.
  EXPECT_FALSE(has(tick(5999, 5999), "claim keeper:sample"));
  EXPECT_TRUE(has(tick(6000, 6000), "claim keeper:sample"));
  EXPECT_TRUE(st.companion) << "refused: tried again in 5 s";
  rec.keeper_free = true;
  // Set before the claim succeeds. Taking over the paper must record the current count as seen, or
  // this older change would look new and start a save.
  calc->paper.change_count = 7;
  EXPECT_TRUE(has(tick(11001, 11001), "claim keeper:sample"));
  EXPECT_FALSE(st.companion);
  EXPECT_EQ(st.paper_owner, calc);
  EXPECT_EQ(st.paper_version_seen, 7u);
  EXPECT_STREQ(st.status_text, "This window now keeps the HP-SAMPLE's autosave and paper.");

  // A new change starts a wait of 2000 ms from the tick that notices it, not from the change
  // itself: noticed at 20000, not yet saved at 21999 (1999 ms), saved at 22000.
  calc->paper.change_count = 8;
  EXPECT_FALSE(has(tick(20000, 20000), "paper saved"));
  EXPECT_EQ(st.paper_changed_at, 20000u);
  EXPECT_FALSE(has(tick(21999, 21999), "paper saved"));
  EXPECT_TRUE(has(tick(22000, 22000), "paper saved"));
}

TEST_F(MainTick, StopsAreReportedOnceAndResumingUnchecksPause) {
  // Stops the simulator without touching st.paused, so the tick has to find the stop by itself and
  // bring the window's pause state into line.
  sim_stop(calc->sim);
  std::vector<std::string> log = tick(100, 116);
  EXPECT_TRUE(has(log, "status Execution stopped"));
  EXPECT_TRUE(has(log, "pause checked"));
  EXPECT_TRUE(has(log, "notify"));
  EXPECT_TRUE(st.paused);
  log = tick(132, 132);
  EXPECT_FALSE(has(log, "status Execution stopped")) << "still stopped: nothing new";
  EXPECT_FALSE(has(log, "pause checked"));

  sim_start(calc->sim);  // resumed from the debugger
  log = tick(148, 148);
  EXPECT_TRUE(has(log, "pause unchecked"));
  EXPECT_FALSE(st.paused);

  // A breakpoint in the firmware's key loop stops the run; the debugger
  // comes up once.
  rec.real_run = true;
  // The address is an octal literal, 11 in decimal. The breakpoint can be hit only because
  // real_run lets the tick execute firmware.
  sim_set_breakpoint(calc->sim, 013);
  log = tick(164, 200);
  EXPECT_FALSE(sim_running(calc->sim));
  EXPECT_TRUE(has(log, "debugger"));
  EXPECT_TRUE(has(log, "status Breakpoint hit"));
  log = tick(216, 232);
  EXPECT_FALSE(has(log, "debugger"));
}

// Program stepping attached is not enough: only a stop the record decided at
// a program step brings up the Program Debugger.
TEST_F(MainTick, OnlyADecidedProgramStepStopOpensTheProgramDebugger) {
  sim_recorder_t* record = sim_recorder_create(calc->sim);
  ASSERT_NE(record, nullptr);
  record->step_pending = 1;  // the record is stepping, but decided no stop
  sim_stop(calc->sim);
  std::vector<std::string> log = tick(100, 116);
  EXPECT_FALSE(has(log, "program debugger"));
  EXPECT_TRUE(has(log, "status Execution stopped"));
  record->stop_decided = 1;
  // Running for one tick between the two stops makes the second one a new stop. Without it the
  // tick would see the stop it has already reported and would not look at stop_decided.
  sim_start(calc->sim);
  tick(132, 132);
  sim_stop(calc->sim);
  log = tick(148, 148);
  EXPECT_TRUE(has(log, "program debugger"));
}

TEST_F(MainTick, PasteStepsOnlyInTheForeground) {
  rec.paste = true;
  std::vector<std::string> log = tick(100, 116);
  EXPECT_TRUE(has(log, "paste step 116"));
  EXPECT_TRUE(has(log, "title"));
  EXPECT_TRUE(has(log, "paste note"));
  // The note wraps the reason that the recording paste_step returned, so a change to that string
  // must be made here as well.
  EXPECT_STREQ(st.paste_note,
               "Paste stopped: The display changed. Any input already entered remains on the calculator.");
  rec.active = false;
  log = tick(132, 132);
  EXPECT_TRUE(has(log, "paste cancelled with notice"));
  EXPECT_FALSE(has(log, "paste step 132"));
}

TEST_F(MainTick, RepaintDecision) {
  calc->repaint = 1;
  EXPECT_TRUE(has(tick(100, 100), "invalidate all"));
  calc->repaint = 0;
  EXPECT_FALSE(has(tick(116, 116), "invalidate all"));

  calc->paper.redraw = 1;  // only the paper in the face moved
  EXPECT_TRUE(has(tick(132, 132), "invalidate all")) << "no paper rectangle: the whole window";
  rec.paper_rect = true;
  std::vector<std::string> log = tick(148, 148);
  EXPECT_TRUE(has(log, "invalidate paper"));
  EXPECT_FALSE(has(log, "invalidate all"));
  calc->paper.redraw = 0;

  // The pause banner goes at the first tick after its time, or on resume.
  st.banner_shown = BANNER_PAUSE;
  // The state of a pause that is already known: paused is set and the halt count matches the
  // simulator's, so the tick does not report a new stop and the banner's time alone decides the
  // repaint.
  st.paused = true;
  sim_stop(calc->sim);
  st.last_halt_count = sim_halt_count(calc->sim);
  st.pause_note_until = 2000;
  EXPECT_FALSE(has(tick(1999, 1999), "invalidate all"));
  EXPECT_TRUE(has(tick(2000, 2000), "invalidate all"));
  // The status banner runs until 5000, so a tick at 4000 has no reason to repaint. The explicit
  // request then forces one although the time is still not up.
  st.banner_shown = BANNER_STATUS;
  st.status_until = 5000;
  EXPECT_FALSE(has(tick(4000, 4000), "invalidate all"));
  st.status_wants_repaint = true;
  EXPECT_TRUE(has(tick(4016, 4016), "invalidate all"));
}

TEST_F(MainTick, SoundFollowsPauseAndTheBeepSetting) {
  settings_active.flags |= SETTINGS_BEEP_OFF;
  EXPECT_TRUE(has(tick(100, 100), "sound on")) << "the sample cannot beep, so it is not muted";
  // A paused calculator is muted with the sound still enabled, so the expected entry is "sound on
  // quiet" and not "sound off".
  sim_stop(calc->sim);  // held by the user: the tick keeps it paused
  st.paused = true;
  st.last_halt_count = sim_halt_count(calc->sim);
  EXPECT_TRUE(has(tick(116, 116), "sound on quiet"));
}

TEST(StopReport, Table) {
  struct row_t {
    bool record, stop_decided, breakpoint;
    uint32_t events;
    const char* reason;
    int window;
    const char* status;
  };
  // The rows fix the precedence. A decided program step wins over all else and leaves the status
  // null. Next come the event bits: 0x8 beats the breakpoint flag, 0x6 beats the reason, and 0x10
  // opens the debugger without a text. Then a breakpoint opens the debugger, with a non-empty
  // reason as its status and "Breakpoint hit" for a null or empty one. With none of these no
  // window opens, and the reason or "Execution stopped" is the status.
  const row_t rows[] = {
      {true, true, true, 1, "x", STOP_WINDOW_PROGRAM_DEBUGGER, nullptr},
      {false, false, true, 0, nullptr, STOP_WINDOW_DEBUGGER, "Breakpoint hit"},
      {true, false, false, 0x6, "x", STOP_WINDOW_DEBUGGER, "41 clock alarm"},
      {true, false, true, 0x8, nullptr, STOP_WINDOW_DEBUGGER, "Watch wake"},
      {true, false, false, 0x10, "x", STOP_WINDOW_DEBUGGER, nullptr},
      {true, false, true, 0, "Run to address", STOP_WINDOW_DEBUGGER, "Run to address"},
      {true, false, true, 0, "", STOP_WINDOW_DEBUGGER, "Breakpoint hit"},
      {false, false, false, 0, nullptr, STOP_WINDOW_NONE, "Execution stopped"},
      {true, false, false, 0, "Returned", STOP_WINDOW_NONE, "Returned"},
      {true, false, false, 0, nullptr, STOP_WINDOW_NONE, "Execution stopped"},
  };
  for (const row_t& r : rows) {
    stop_report_t got = stop_report_decide(r.record, r.stop_decided, r.breakpoint, r.events, r.reason);
    EXPECT_EQ(got.window, r.window) << r.record << r.stop_decided << r.breakpoint << r.events;
    if (r.status)
      EXPECT_STREQ(got.status, r.status);
    else
      EXPECT_EQ(got.status, nullptr);
  }
}

}  // namespace
