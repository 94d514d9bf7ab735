// Paste: plans for the HP-41 (numbers and ALPHA), a Voyager and a skin whose
// keys come from its scancode bindings, with every refusal; the clipboard
// text's conversion; and the pump against a fake clock with each stop reason.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "core/sim/sim.h"
#include "programs/paste/paste.h"
#include "programs/keyrun/testsupport/test_keycalc.h"

namespace {

using keys_t = std::vector<int32_t>;

// The plan lives on the heap because its key array takes 4 KB.
struct planned_t {
  std::unique_ptr<paste_plan_t> plan = std::make_unique<paste_plan_t>();
  bool ok = false;
  char message[256] = "";
  keys_t keys() const { return keys_t(plan->keys, plan->keys + plan->count); }
};

// Checks on each refusal that no keys are left in the plan, so the tests below need not repeat it.
planned_t plan(test_keycalc_t& calc, const std::string& text) {
  planned_t p;
  p.ok = paste_plan(&calc.calc, text.c_str(), p.plan.get(), p.message, sizeof p.message);
  if (!p.ok) {
    EXPECT_EQ(p.plan->count, 0u);
  }
  return p;
}

TEST(PastePlan, NumbersAndAlphaBecomeKeys) {
  // The codes are key numbers of the model's own keyboard, so the same digit differs between rows:
  // 1 is 72 on the 41cx, 37 on the 11c and 63 on the 25. In the first row 72, 83, 63 type 1.5,
  // then 42 is CHS, 43 is EEX, 42 is CHS again and 74 is the 3.
  struct row_t {
    const char* model;
    uint8_t alpha;
    char separator;
    const char* text;
    keys_t keys;
  } rows[] = {
      // HP-41: CHS 42, EEX 43.
      {"41cx", 0, '.', "-1.5E-3", {72, 83, 63, 42, 43, 42, 74}},
      {"41cx", 0, '.', "1E99", {72, 43, 54, 54}},
      {"41cx", 1, '.', "hello", {23, 15, 33, 33, 42}},
      {"41cx", 1, '.', "A1 ?", {11, 31, 72, 82, 74}},
      // Voyager 11c: CHS 16, EEX 26, ENTER from the skin's binding of Return.
      {"11c", 0, '.', "3\n4", {39, 36, 27}},
      {"11c", 0, '.', "3\r\n4\r\n", {39, 36, 27}},
      {"11c", 0, '.', "-0.5", {47, 48, 28, 16}},
      {"11c", 0, '.', "1,234.5", {37, 38, 39, 27, 48, 28}},
      {"11c", 0, ',', "1,23", {37, 48, 38, 39}},
      {"11c", 0, 0, "15", {37, 28}},
      {"11c", 0, '.', "12.5E1", {37, 48, 38, 28, 26, 38}},  // normalised to 1.25E2
      // A skin whose CHS and EEX come from its scancode bindings of c and e.
      {"25", 0, '.', "-2E-1", {63, 32, 33, 32, 62}},
  };
  for (const row_t& r : rows) {
    // A new calculator for each row keeps one row's ALPHA and separator settings out of the next.
    test_keycalc_t calc(r.model);
    calc.alpha = r.alpha;
    calc.separator = r.separator;
    planned_t p = plan(calc, r.text);
    EXPECT_TRUE(p.ok) << r.text << ": " << p.message;
    EXPECT_EQ(p.keys(), r.keys) << r.text;
    EXPECT_EQ(p.plan->alpha, r.alpha) << r.text;
  }
}

TEST(PastePlan, Refusals) {
  // The lengths sit on both sides of two limits: 4096 bytes of text, and 1024 keys, where an 'a'
  // in ALPHA mode takes one key.
  const std::string long_text(4097, '1'), limit_text(4096, '1'), letters_1024(1024, 'a'), letters_1025(1025, 'a');
  // A row changes one condition through setup and names the first check that must refuse it. The
  // scancode rows pick their text so that the missing key is met in the intended place: without a
  // 2, "12" fails in the mantissa but "1E22" gets through its mantissa and fails in the exponent.
  struct row_t {
    const char* model;
    std::string text;
    void (*setup)(test_keycalc_t&);
    const char* message;  // none: accepted
  } rows[] = {
      {"11c", "", nullptr, "No calculator or empty/oversized text."},
      {"11c", long_text, nullptr, "No calculator or empty/oversized text."},
      {"11c", limit_text, nullptr, "Empty or oversized stack line."},  // 4096 bytes pass the size check
      {"11c", "1", [](test_keycalc_t& c) { c.radix_readable = false; }, "No calculator or empty/oversized text."},
      {"11c", "1", [](test_keycalc_t& c) { sim_stop(c.calc.sim); }, "Resume the calculator before pasting."},
      {"11c", "1", [](test_keycalc_t& c) { c.display_words[0] = 0; }, "Turn on the calculator display before pasting."},
      {"11c", "1", [](test_keycalc_t& c) { c.display_words[3] = 1ull << 17; }, "Leave program/shift mode before pasting."},
      {"41cx", "1", [](test_keycalc_t& c) { c.display_words[10] = 1ull << 17; }, "Leave program/shift mode before pasting."},
      {"41cx", "1", [](test_keycalc_t& c) { c.display_words[3] = 1ull << 17; }, nullptr},  // word 3 is not the 41's
      {"25", "1", [](test_keycalc_t& c) { sim_set_switch(c.calc.sim, 1, 0); }, "Leave program/timer mode before pasting."},
      {"41cx", "a\tb", [](test_keycalc_t& c) { c.alpha = 1; }, "Unsupported ALPHA character or too much text."},
      {"41cx", letters_1025, [](test_keycalc_t& c) { c.alpha = 1; }, "Unsupported ALPHA character or too much text."},
      {"41cx", letters_1024, [](test_keycalc_t& c) { c.alpha = 1; }, nullptr},
      {"16c", "1", nullptr, "Numeric paste mode is not verified for this model."},
      {"11c", "3\n\n4", nullptr, "Empty or oversized stack line."},
      {"11c", std::string(128, '1'), nullptr, "Empty or oversized stack line."},
      {"11c", "1.5", [](test_keycalc_t& c) { c.separator = 0; }, "Calculator decimal separator is not currently observable."},
      {"11c", "1,234.5", [](test_keycalc_t& c) { c.separator = ','; }, "Invalid number, grouping, or decimal separator."},
      {"11c", "1,23", nullptr, "Invalid number, grouping, or decimal separator."},
      {"11c", "12345678901", nullptr, "Number exceeds verified 10-digit / two-digit exponent entry limits."},
      {"11c", "1234567890", nullptr, nullptr},
      {"11c", "1E100", nullptr, "Number exceeds verified 10-digit / two-digit exponent entry limits."},
      {"11c", "1E-99", nullptr, nullptr},
      {"11c", "1\n2", [](test_keycalc_t& c) { c.missing_scancodes = "\r"; }, "ENTER mapping missing or paste too long."},
      {"11c", "12", [](test_keycalc_t& c) { c.missing_scancodes = "2"; }, "Numeric key mapping missing or paste too long."},
      {"25", "-1", [](test_keycalc_t& c) { c.missing_scancodes = "c"; }, "CHS mapping missing."},
      {"25", "1E2", [](test_keycalc_t& c) { c.missing_scancodes = "e"; }, "EEX mapping missing."},
      {"25", "1E-2", [](test_keycalc_t& c) { c.missing_scancodes = "c"; }, "CHS mapping missing."},
      {"25", "1E22", [](test_keycalc_t& c) { c.missing_scancodes = "2"; }, "Exponent key mapping missing."},
  };
  for (const row_t& r : rows) {
    test_keycalc_t calc(r.model);
    // Runs before planning, since the planner reads the switches, display words and separator at
    // the time of the call.
    if (r.setup) r.setup(calc);
    planned_t p = plan(calc, r.text);
    SCOPED_TRACE(r.text.substr(0, 20));
    if (r.message) {
      EXPECT_FALSE(p.ok);
      EXPECT_STREQ(p.message, r.message);
    } else {
      EXPECT_TRUE(p.ok) << p.message;
    }
  }
  // Zero-initialised, so count starts at 0: 1024 pushes fit and the next one is refused.
  paste_plan_t full{};
  for (int i = 0; i < PASTE_KEYS_MAX; i++) ASSERT_TRUE(paste_queue_push(&full, 1));
  EXPECT_FALSE(paste_queue_push(&full, 1));
  // This plan has room, so the refusal can come only from the code INT32_MIN.
  paste_plan_t empty{};
  EXPECT_FALSE(paste_queue_push(&empty, INT32_MIN));
}

TEST(PasteClipboard, Utf16TextBecomesUtf8WithinItsBounds) {
  char out[PASTE_TEXT_MAX + 1];
  // One ASCII unit, one character of two UTF-8 bytes and a surrogate pair of four bytes: five
  // units with the zero become seven bytes and a terminator.
  const uint16_t hello[] = {'1', 0x00E9, 0xD83D, 0xDE00, 0};
  ASSERT_TRUE(paste_clipboard_utf8(hello, 5, out, sizeof out));
  EXPECT_STREQ(out, "1\xC3\xA9\xF0\x9F\x98\x80");
  // A low surrogate without its high half is invalid UTF-16, and the whole text is refused rather
  // than the one unit dropped.
  const uint16_t lone[] = {'1', 0xDC00, 0};
  EXPECT_FALSE(paste_clipboard_utf8(lone, 3, out, sizeof out));
  // Both units are readable, but without a zero among them the end of the text is unknown.
  const uint16_t no_zero[] = {'1', '2'};
  EXPECT_FALSE(paste_clipboard_utf8(no_zero, 2, out, sizeof out));
  // The conversion has nothing to reject here; the length check in paste_clipboard_utf8 is what
  // makes an empty text fail.
  const uint16_t empty[] = {0};
  EXPECT_FALSE(paste_clipboard_utf8(empty, 1, out, sizeof out));
  std::vector<uint16_t> text(4097, 'a');
  text[4096] = 0;  // 4096 units and the zero
  EXPECT_TRUE(paste_clipboard_utf8(text.data(), text.size(), out, sizeof out));
  // The vector now has 4098 units with the zero at index 4097, one past the last place where it
  // may stand.
  text.push_back(0);
  text[4096] = 'a';  // the zero comes after the first 4097 units
  EXPECT_FALSE(paste_clipboard_utf8(text.data(), text.size(), out, sizeof out));
  // From here the byte limit is tested apart from the unit limit, as each character takes two
  // bytes.
  std::vector<uint16_t> wide(2049, 0x00E9);
  wide[2048] = 0;  // 2048 two-byte characters fit 4096 bytes
  EXPECT_TRUE(paste_clipboard_utf8(wide.data(), wide.size(), out, sizeof out));
  // 2049 characters need 4098 bytes. The zero at index 2049 is well within the first 4097 units,
  // so the size of the output is what refuses this text.
  wide.assign(2050, 0x00E9);
  wide[2049] = 0;
  EXPECT_FALSE(paste_clipboard_utf8(wide.data(), wide.size(), out, sizeof out));
}

// The pump ticks every 16 ms; the emulation runs `cycles_per_tick` between ticks.
struct pump_t {
  test_keycalc_t calc;
  // Well above 0, so that a test can set the clock back to before the paste's start.
  uint64_t now = 1000;
  // With a gap of 200 cycles a key is held for about two ticks, with a gap of 100 for one.
  int64_t cycles_per_tick = 100;
  explicit pump_t(const char* model, const char* text) : calc(model) {
    // For these models the pump ends settling only when the cycle count stands still, so the fake
    // has to sleep for a paste to go on.
    calc.sleeps = calc.model != "25";  // the HP-41 and the Voyagers sleep between keys
    // The pump's state is shared by the whole process, and a paste left active by an earlier test
    // would make paste_begin refuse. With a null calculator no key release is sent.
    paste_cancel(nullptr, false);
    paste_message_t m;
    EXPECT_TRUE(paste_begin(&calc.calc, calc.calc.sim, paste_context(), text, now, &m)) << m.text;
  }
  // Keeps the order of a real tick: the emulation runs, time passes, then the pump looks at both.
  int tick(uint64_t ms = 16) {
    key_calc_run(&calc.calc, cycles_per_tick);
    now += ms;
    return paste_step(&calc.calc, paste_context(), now);
  }
  // The limit turns a pump that hangs into a PASTE_GOING result, which fails the caller's check
  // instead of looping for ever.
  int run_to_end(int ticks = 1000) {
    int r = PASTE_GOING;
    for (int i = 0; i < ticks && r == PASTE_GOING; i++) r = tick();
    return r;
  }
};

TEST(PastePump, TypesEveryKeyThenEnds) {
  pump_t p("11c", "12");
  EXPECT_EQ(paste_state()->gap, 200u);
  EXPECT_EQ(p.run_to_end(), PASTE_DONE);
  EXPECT_EQ(p.calc.taken, (keys_t{37, 38}));
  EXPECT_EQ(p.calc.display(), "12.0000");
  // INT32_MIN means that the fake has no key down, so the last key was released as well.
  EXPECT_EQ(p.calc.key_down, INT32_MIN);
  // PASTE_DONE is reported once; the next step finds no active paste.
  EXPECT_EQ(paste_step(&p.calc.calc, paste_context(), p.now), PASTE_IDLE);

  pump_t q("25", "-3");  // other platforms: a gap of 100 cycles
  EXPECT_EQ(paste_state()->gap, 100u);
  EXPECT_EQ(q.run_to_end(), PASTE_DONE);
  EXPECT_EQ(q.calc.display(), "-3.00");
}

TEST(PastePump, AStallIsJudgedAfter32MsDividedByASlowSpeed) {
  for (double speed : {1.0, 0.25}) {
    pump_t p("11c", "1");
    p.calc.speed = speed;
    // A new paste is neither holding a key nor settling, so its first tick goes straight to the
    // press and sets the time from which the stall is measured.
    ASSERT_EQ(p.tick(), PASTE_GOING);  // presses the key
    ASSERT_TRUE(paste_state()->key_down);
    p.cycles_per_tick = 0;  // the calculator stands still
    // 32 ms at full speed and 32 / 0.25 = 128 ms at a quarter of it.
    const uint64_t allowance = speed < 1 ? 128 : 32;
    // One millisecond short of the allowance the key must stay down. The next millisecond reaches
    // it, and the pump releases the key although the gap of 200 cycles has not passed.
    p.tick(allowance - 1);
    EXPECT_TRUE(paste_state()->key_down) << speed;
    p.tick(1);
    EXPECT_FALSE(paste_state()->key_down) << speed;
    EXPECT_TRUE(paste_state()->settling) << speed;
    paste_cancel(nullptr, false);
  }
}

TEST(PastePump, StopReasons) {
  // inject breaks one condition while a key is down. For the time bound the clock stands at 1016
  // after one tick, so adding 300001 gives 300017 ms since the start at 1000; setting it to 10
  // puts it before the start, which reports the same reason.
  struct row_t {
    void (*inject)(pump_t&);
    const char* reason;
  } rows[] = {
      {[](pump_t& p) { p.calc.key_held = true; }, "Manual key input interrupted the paste."},
      {[](pump_t& p) { p.now += 300001; }, "Paste exceeded its five-minute bound."},
      {[](pump_t& p) { p.now = 10; }, "Paste exceeded its five-minute bound."},
      {[](pump_t& p) { p.calc.calc.sim->cycle_count = paste_state()->last_cycles - 1; }, "Calculator state was restored or reset."},
      {[](pump_t& p) { paste_context_bump(); }, "Calculator context changed."},
      {[](pump_t& p) { sim_stop(p.calc.calc.sim); }, "Calculator paused or reached a breakpoint."},
      {[](pump_t& p) { sim_set_hold(p.calc.calc.sim, true); }, "Calculator I/O became busy."},
      {[](pump_t& p) { p.calc.card_busy = true; }, "Calculator I/O became busy."},
  };
  for (const row_t& r : rows) {
    pump_t p("11c", "123");
    ASSERT_EQ(p.tick(), PASTE_GOING);
    ASSERT_TRUE(paste_state()->key_down);
    p.cycles_per_tick = 0;
    r.inject(p);
    // Calls paste_step directly instead of tick, so neither cycles nor time move after the
    // injection and the injected condition alone causes the stop. The context is read again here,
    // which lets the bumped counter differ from the one stored at the start.
    EXPECT_EQ(paste_step(&p.calc.calc, paste_context(), p.now), PASTE_STOPPED) << r.reason;
    EXPECT_STREQ(paste_state()->reason, r.reason);
    EXPECT_EQ(p.calc.key_down, INT32_MIN) << r.reason;  // the pump's key was released
    EXPECT_FALSE(paste_state()->active);
  }
  // The bound itself is inside.
  pump_t p("11c", "123");
  p.tick();
  // The cycles have not moved since the press, so this step counts as a stall and releases the
  // key, and still reports PASTE_GOING.
  EXPECT_EQ(paste_step(&p.calc.calc, paste_context(), paste_state()->start_ms + PASTE_BOUND_MS), PASTE_GOING);
  char notice[PASTE_NOTICE_MAX];
  // Sets the reason that the notice below is built from.
  paste_stop(&p.calc.calc, "Paste exceeded its five-minute bound.");
  paste_stop_notice(notice, sizeof notice);
  EXPECT_STREQ(notice,
               "Paste stopped: Paste exceeded its five-minute bound. Any input already entered remains on the "
               "calculator.");
}

TEST(PastePump, AModeChangeStopsThePaste) {
  pump_t p("25", "12");
  ASSERT_EQ(p.tick(), PASTE_GOING);
  // The 1 is already down. It is released as usual, then settling fails the run mode check until
  // 4000 cycles have passed or the calculator stalls, and the paste stops because the 2 is still
  // to come.
  sim_set_switch(p.calc.calc.sim, 1, 0);  // PRGM
  EXPECT_EQ(p.run_to_end(), PASTE_STOPPED);
  EXPECT_STREQ(paste_state()->reason, "Calculator mode or display changed.");
  // Only the key pressed before the switch moved has reached the calculator.
  EXPECT_EQ(p.calc.taken.size(), 1u);
}

TEST(PastePump, Hp41AlphaChecksTheAnnunciators) {
  {
    // A plan of numbers needs the ALPHA, PRGM and shift annunciators dark, which 0 gives.
    pump_t p("41cx", "1");
    *p.calc.lcd_ann = 0;
    EXPECT_EQ(p.run_to_end(), PASTE_DONE);
  }
  // Built by hand because pump_t starts its paste in the constructor, before ALPHA could be set.
  test_keycalc_t calc("41cx");
  calc.sleeps = true;
  calc.alpha = 1;
  *calc.lcd_ann = 1;  // ALPHA on
  paste_cancel(nullptr, false);
  paste_message_t m;
  ASSERT_TRUE(paste_begin(&calc.calc, calc.calc.sim, paste_context(), "a1", 1000, &m)) << m.text;
  // Two characters but three keys, as the digit needs the shift first.
  EXPECT_EQ(paste_state()->plan.count, 3u);  // A, shift 1
  uint64_t now = 1000;
  int r = PASTE_GOING;
  // The annunciators must be set between the emulation and the step, because the step compares
  // them with the last key pressed. With the shift lit at the wrong moment the paste would stop.
  for (int i = 0; i < 200 && r == PASTE_GOING; i++) {
    key_calc_run(&calc.calc, 100);
    // The shift annunciator follows the shift key.
    const paste_plan_t& plan = paste_state()->plan;
    *calc.lcd_ann = 1u | (plan.position > 0 && plan.keys[plan.position - 1] == 31 ? 0x80u : 0u);
    r = paste_step(&calc.calc, paste_context(), now += 16);
  }
  EXPECT_EQ(r, PASTE_DONE);
  EXPECT_EQ(calc.taken, (keys_t{11, 31, 72}));
  // ALPHA going off mid-paste stops it.
  ASSERT_TRUE(paste_begin(&calc.calc, calc.calc.sim, paste_context(), "ab", now, &m)) << m.text;
  *calc.lcd_ann = 0;
  // The plan was made for ALPHA but the annunciator is now dark. The display check before the
  // first press sees the difference, so this paste stops on its first step.
  r = PASTE_GOING;
  for (int i = 0; i < 200 && r == PASTE_GOING; i++) {
    key_calc_run(&calc.calc, 100);
    r = paste_step(&calc.calc, paste_context(), now += 16);
  }
  EXPECT_EQ(r, PASTE_STOPPED);
  EXPECT_STREQ(paste_state()->reason, "Calculator mode or display changed.");
}

TEST(PasteCommand, BeginChecksAndCancel) {
  test_keycalc_t calc("11c");
  paste_cancel(nullptr, false);
  paste_message_t m;
  EXPECT_TRUE(paste_can_begin(&calc.calc, false, &m));
  EXPECT_FALSE(paste_can_begin(&calc.calc, true, &m));
  EXPECT_STREQ(m.text, "Open and explicitly resume the calculator before pasting. Paste never unpauses it.");
  EXPECT_EQ(m.icon, PASTE_ICON_INFORMATION);

  // Stands for the value taken before the clipboard is read; the bump below makes it out of date.
  const uint64_t context = paste_context();
  paste_context_bump();
  EXPECT_FALSE(paste_begin(&calc.calc, calc.calc.sim, context, "1", 0, &m));
  EXPECT_STREQ(m.text, "Calculator context changed while reading the clipboard. Nothing was pasted.");
  // The context is current this time, so the differing simulator alone causes the refusal.
  EXPECT_FALSE(paste_begin(&calc.calc, nullptr, paste_context(), "1", 0, &m));
  calc.key_held = true;
  EXPECT_FALSE(paste_begin(&calc.calc, calc.calc.sim, paste_context(), "1", 0, &m));
  EXPECT_STREQ(m.text, "Release keys and finish the card transaction before pasting.");
  EXPECT_EQ(m.icon, PASTE_ICON_ERROR);
  calc.key_held = false;
  // Gets past the checks of paste_begin itself, so the message comes from the planner.
  EXPECT_FALSE(paste_begin(&calc.calc, calc.calc.sim, paste_context(), "x", 0, &m));
  EXPECT_STREQ(m.text, "Invalid number, grouping, or decimal separator.");
  // Succeeds only because the refusals above left no paste active.
  ASSERT_TRUE(paste_begin(&calc.calc, calc.calc.sim, paste_context(), "1", 0, &m));
  EXPECT_FALSE(paste_begin(&calc.calc, calc.calc.sim, paste_context(), "1", 0, &m));
  EXPECT_STREQ(m.text, "A paste is already in progress.");

  const uint64_t before = paste_context();
  // With notify set, the cancel notice is stored along with the reason.
  EXPECT_TRUE(paste_cancel(&calc.calc, true));
  EXPECT_EQ(paste_context(), before + 1);
  EXPECT_STREQ(paste_state()->reason, "Input or calculator context changed.");
  EXPECT_STREQ(paste_state()->notice, "Paste cancelled. Any input already entered remains on the calculator.");
  // Nothing is running any more, so the second cancel returns false.
  EXPECT_FALSE(paste_cancel(&calc.calc, false));
}

}  // namespace
