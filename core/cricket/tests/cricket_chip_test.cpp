// The Cricket CPU chip: creation and reset, keys, the display, its
// register table and the processor-table operations.
#include <gtest/gtest.h>

#include "core/cricket/testsupport/cricket_fixture.h"
#include "core/sim/sim_init.h"
#include "core/calcdef/testsupport/vcd_builder.h"
#include "core/util/clock.h"
#include "core/debug/disasm_style.h"
#include "core/debug/sim_recorder.h"

namespace {

// Shows 1 2 3 at the left and sleeps; every wake-up goes back to sleep.
const char* const display_program =
    "       display on\n"
    "       11 -> p\n"
    "       load constant 1\n"
    "       load constant 2\n"
    "       load constant 3\n"
    "       a -> dsp\n"
    "idle:  sleep\n"
    "       go to idle\n";

// Segment words as the display hand-over carries them, one per lit position. A 1 is 0x06, bits 1
// and 2 alone; a 0, checked below as 0x3F, is bits 0 to 5.
const uint64_t SEG_1 = 0x06, SEG_2 = 0x5B, SEG_3 = 0x4F;

// Opening the fixture already runs the program up to its sleep, so the test only looks at what
// that run left behind.
TEST(CricketReset, RunsTheFirmwareToItsSleepWord) {
  cricket_fixture_t fx;
  ASSERT_TRUE(cricket_open(&fx, display_program));
  EXPECT_STREQ(fx.sim->first_chip->descriptor->name, "Cricket CPU (HP-01)");
  EXPECT_EQ(fx.sim->first_chip->descriptor->kind, CHIP_KIND_CRICKET_CPU);
  EXPECT_TRUE(fx.st->sleeping);
  // The sleep word is the seventh, at address 6; pc has moved past it to 7, the jump that runs
  // after a wake-up.
  EXPECT_EQ(fx.st->pc, 7);
  EXPECT_EQ(fx.st->display_on, 1);
  // Digit 11 is the topmost nibble. With p at 11 the three constants land in digits 11, 10 and 9,
  // and the untouched digits stay 0, which is why position 3 shows a lit zero rather than a blank.
  EXPECT_EQ(cricket_get_reg(fx.st->dsp), 0x123000000000u);
  EXPECT_EQ(fx.sim->display_word_count, 9u);
  ASSERT_EQ(fx.display.size(), 9u);
  EXPECT_EQ(fx.display[0], SEG_1);
  EXPECT_EQ(fx.display[1], SEG_2);
  EXPECT_EQ(fx.display[2], SEG_3);
  EXPECT_EQ(fx.display[3], 0x3Fu);
  EXPECT_TRUE(fx.st->clock_running);
  cricket_close(&fx);
}

// Uses the real clock, since the fake one is not installed here. The conversion to local time
// takes whole seconds, so the fraction of now is added back. The tolerance of 2 seconds covers the
// time that passes between the reset and the reading of now.
TEST(CricketReset, TheWatchStartsOnLocalTime) {
  cricket_fixture_t fx;
  ASSERT_TRUE(cricket_open(&fx, display_program));
  double now = unix_time_seconds();
  int64_t local = 0;
  ASSERT_TRUE(local_time_seconds((int64_t)now, &local));
  EXPECT_NEAR(cricket_watch_time(fx.sim, fx.st), (double)local + (now - (int64_t)now), 2.0);
  EXPECT_FALSE(fx.st->frozen_time);
  cricket_close(&fx);
}

// The ROM covers 0x100 to 0x1FF only, so there is no word at address 0 for the reset to start
// from. Opening still succeeds, but no cycle is spent and the display on at 0x100 has no effect.
TEST(CricketReset, WithoutWordZeroNothingRuns) {
  cricket_fixture_t fx;
  cricket_options_t options;
  options.rom_base = 0x100;
  options.rom_size = 0x100;
  ASSERT_TRUE(cricket_open(&fx, ".org 0x100\n display on\n sleep\n", options));
  EXPECT_EQ(fx.sim->cycle_count, 0u);
  EXPECT_FALSE(fx.st->sleeping);
  EXPECT_EQ(fx.st->pc, 0);
  EXPECT_EQ(fx.st->display_on, 0);
  cricket_close(&fx);
}

// The endless loop shows that the run at reset is bounded: it gives up after 200000 cycles, so
// opening a program without a sleep still returns.
TEST(CricketReset, FirmwareThatNeverSleepsStopsAfterItsBudget) {
  cricket_fixture_t fx;
  ASSERT_TRUE(cricket_open(&fx, "loop: go to loop\n"));
  EXPECT_EQ(fx.sim->cycle_count, 200000u);
  cricket_close(&fx);
}

// Each test starts asleep with 1 2 3 on the display and the monotonic clock at 1000. The fake
// clock comes in after the opening, so the reset itself has read the real one, and times in the
// tests count from 1000.
class CricketChip : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cricket_open(&fx, display_program));
    cricket_fake_clock(&fx, 1e9, 1000);
  }
  void TearDown() override { cricket_close(&fx); }
  // Goes through the chip's event path, as a host key would, so range checks, wake-up and display
  // timeout all take part.
  void key(int code, bool pressed = true) { sim_event(fx.sim, fx.st->chip, EVENT_KEY, code, pressed, nullptr); }
  // One step at the given monotonic time; whether position 0 is lit.
  bool lit_at(double monotonic) {
    // The time must be set before the step, because the host clocks are read once per run slice.
    // The new value also stays in force afterwards, so a key sent next counts its timeout from
    // here.
    fx.monotonic = monotonic;
    cricket_advance(&fx, 1);
    return fx.display.size() == 9 && fx.display[0] != 0;
  }
  cricket_fixture_t fx;
};

// An ordinary key keeps the display for 6.5 s: pressed at 1000, still lit at 1006.49, dark at
// 1006.5.
TEST_F(CricketChip, DisplayBlanksAfterItsTimeout) {
  key(1);
  EXPECT_TRUE(lit_at(1006.49));
  EXPECT_FALSE(lit_at(1006.5));
  // The timeout darkens only the words handed over; the firmware's own flag stays set, so a later
  // key lights the display without a new display on.
  EXPECT_EQ(fx.st->display_on, 1);
  // Key 51 keeps it for 3 s only.
  key(51);
  // Counted from 1006.5, the time the last check left on the clock, which makes the limit 1009.5.
  EXPECT_TRUE(lit_at(1009.49));
  EXPECT_FALSE(lit_at(1009.5));
  // Keys 60 and 62 keep it while the firmware shows the stopwatch.
  key(60);
  fx.st->c[11] = 2;
  EXPECT_TRUE(lit_at(1100));
  // Once the top digit of c is no longer 2 the hold is gone, and the ordinary timeout, long past
  // at 1100, applies at once.
  fx.st->c[11] = 0;
  EXPECT_FALSE(lit_at(1100));
  key(62);
  fx.st->c[11] = 2;
  EXPECT_TRUE(lit_at(1200));
  // c[11] is still 2 here, so it is key 61 that ends the hold.
  key(61);
  EXPECT_FALSE(lit_at(1300));
}

// The checks stay within 6.5 s of the key, so only blinking can darken the display. In quarter
// seconds, 1001.0 is 4004 and lit, 1001.24 is still in that quarter, 1001.25 is 4005 and dark, and
// 1001.5 is 4006 and lit again.
TEST_F(CricketChip, BlinkingShowsEveryOtherQuarterSecond) {
  key(1);
  fx.st->blink = 1;
  EXPECT_TRUE(lit_at(1001.0));
  EXPECT_TRUE(lit_at(1001.24));
  EXPECT_FALSE(lit_at(1001.25));
  EXPECT_TRUE(lit_at(1001.5));
}

TEST_F(CricketChip, SegmentPatternsAndHandOffs) {
  key(1);
  const uint64_t seven[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  // Positions 0..8 show digits 11..3 of dsp.
  ASSERT_TRUE(write_chip_register_by_name(fx.sim, fx.st->chip, "dsp", 0, 0x012345678000));
  cricket_advance(&fx, 1);
  for (int i = 0; i < 9; i++) EXPECT_EQ(fx.display[i], seven[i]) << i;
  // The digits above 9 select marks instead of numerals. Positions 0 to 8 now hold 9, 10, 11, 12,
  // 13, 14, 15, 0 and 1.
  ASSERT_TRUE(write_chip_register_by_name(fx.sim, fx.st->chip, "dsp", 0, 0x9ABCDEF01000));
  cricket_advance(&fx, 1);
  // Digit 14 gives 0x4040, the marks of 10 (0x4000) and 11 (0x40) together. This is what the al ->
  // dsp operation relies on when it turns a 10 in dsp[3] into 14 for an armed alarm. Digits 13 and
  // 15 are blank.
  const uint64_t marks[9] = {0x6F, 0x4000, 0x40, 0x14000, 0, 0x4040, 0, 0x3F, 0x06};
  for (int i = 0; i < 9; i++) EXPECT_EQ(fx.display[i], marks[i]) << i;
  // Steps that change nothing hand nothing over.
  int count = fx.display_count;
  cricket_advance(&fx, 50);
  EXPECT_EQ(fx.display_count, count);
  // Switching off is handed over once, as nine zero words, not as an empty list.
  fx.st->display_on = 0;
  cricket_advance(&fx, 1);
  EXPECT_EQ(fx.display_count, count + 1);
  for (uint64_t w : fx.display) EXPECT_EQ(w, 0u);
}

TEST_F(CricketChip, KeysWakeTheProcessor) {
  sim_recorder_t* rec = sim_recorder_create(fx.sim);
  // Bit 3 of the mask is the key event; the alarm uses 4, bit 2. With breakpoints enabled, a
  // watched event both shows in device_fired and stops the run.
  rec->device_watch_mask = 8;
  sim_breakpoints_enable(fx.sim, true);
  sim_start(fx.sim);
  ASSERT_TRUE(fx.st->sleeping);
  key(063);
  EXPECT_FALSE(fx.st->sleeping);
  EXPECT_EQ(fx.st->key_buf, 063);
  EXPECT_EQ(rec->device_fired, 8u);
  EXPECT_FALSE(sim_running(fx.sim));
  // Codes outside six bits are refused where they arrive.
  fx.st->sleeping = 1;
  for (int code : {64, -1, 1000}) {
    key(code);
    EXPECT_TRUE(fx.st->sleeping) << code;
    EXPECT_EQ(fx.st->key_buf, 063) << code;
  }
  // Decimal 63 is the largest six-bit code. The 063 used above is octal, 51 in decimal, so the
  // buffer does change here.
  key(63);
  EXPECT_EQ(fx.st->key_buf, 63);
  // Without the patent ROM a held key leaves status bit 0 alone.
  fx.st->s = 0;
  key(5);
  EXPECT_EQ(fx.st->s, 0);
}

TEST_F(CricketChip, DebuggerRecordSeesCallsReturnsAndSleep) {
  // The low two bits of a jsb word are 01 and the upper eight are the place in the page: 00401 is
  // 0x101, which gives 0x40, and page 1 of the caller makes it 0x140.
  const rom_word_t words[] = {00401, 00520};  // jsb 0x140 at 0x105; return at 0x140
  sim_write_rom(fx.sim, 0, 0x105, &words[0]);
  sim_write_rom(fx.sim, 0, 0x140, &words[1]);
  sim_recorder_t* rec = sim_recorder_create(fx.sim);
  ASSERT_NE(rec, nullptr);
  fx.sim->ops->set_pc(fx.sim, 0x105);
  // A sleeping processor would not fetch the word at the new pc, so sleep has to be cleared before
  // stepping.
  fx.st->sleeping = 0;
  fx.sim->ops->execute_instruction(fx.sim);
  fx.sim->ops->execute_instruction(fx.sim);
  ASSERT_EQ(rec->calls_count, 2u);
  EXPECT_EQ(rec->calls[0].kind, INSTR_KIND_CALL);
  EXPECT_EQ(rec->calls[0].address, 0x105u);
  EXPECT_EQ(rec->calls[0].next_address, 0x140u);
  EXPECT_EQ(rec->calls[1].kind, INSTR_KIND_RETURN);
  EXPECT_EQ(rec->calls[1].next_address, 0x106u);
  // Asleep, steps count in the profile only while it records.
  fx.st->sleeping = 1;
  // A pending wake-up would end the sleep, and a tick that finds a new hour raises one. Both
  // sources are cleared so that the two steps below stay asleep.
  fx.st->wakeup_pending = 0;
  fx.st->clock_running = 0;
  fx.sim->ops->execute_instruction(fx.sim);
  EXPECT_EQ(rec->sleep_ticks, 0u);
  rec->profile_recording = 1;
  fx.sim->ops->execute_instruction(fx.sim);
  EXPECT_EQ(rec->sleep_ticks, 1u);
}

// Variant 1 selects the patent ROM, where bit 0 of s follows the key: set on press, cleared on
// release. Starting from 0x10 shows that the other status bits are left alone.
TEST(CricketPatentRom, HeldKeySetsStatusBitZero) {
  cricket_fixture_t fx;
  cricket_options_t options;
  options.variant = 1;
  ASSERT_TRUE(cricket_open(&fx, display_program, options));
  EXPECT_EQ(fx.st->patent_rom, 1);
  fx.st->s = 0x10;
  sim_event(fx.sim, fx.st->chip, EVENT_KEY, 7, 1, nullptr);
  EXPECT_EQ(fx.st->s, 0x11);
  sim_event(fx.sim, fx.st->chip, EVENT_KEY, 7, 0, nullptr);
  EXPECT_EQ(fx.st->s, 0x10);
  cricket_close(&fx);
}

// For each register the largest valid value is written first and the refused one second, so the
// final read also proves that a refused write leaves the old value in place.
TEST_F(CricketChip, RegistersRefuseValuesOutsideTheirRange) {
  struct row_t {
    const char* name;
    int element;
    uint64_t largest;
    uint64_t refused;
  } rows[] = {
      {"p", 0, 11, 12},           {"pc", 0, 07777, 010000},      {"key_buf", 0, 63, 64},
      {"rom_page", 0, 15, 16},    {"sp", 0, 1, 2},               {"f", 0, 15, 16},
      {"s", 0, 0xFFFF, 0x10000},  {"carry", 0, 1, 2},            {"stack", 1, 07777, 010000},
      {"sw_base", 0, 0x7FFFFFFF, 0x80000000},                    {"beep_count", 0, (uint64_t)-1, (uint64_t)-2},
      {"alarm_active", 0, 1, 2},
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.name);
    int reg = sim_find_chip_register(fx.sim, fx.st->chip, r.name);
    ASSERT_GE(reg, 0);
    EXPECT_TRUE(sim_write_register(fx.sim, fx.st->chip, reg, r.element, &r.largest));
    EXPECT_FALSE(sim_write_register(fx.sim, fx.st->chip, reg, r.element, &r.refused));
    uint64_t v = 0;
    EXPECT_TRUE(sim_read_register(fx.sim, fx.st->chip, reg, r.element, &v));
    // beep_count is the one row whose largest value is -1, the setting in which cricket_beep does
    // not count. It is accepted as a 64-bit -1 but reads back as 32 bits without sign extension,
    // hence 0xFFFFFFFF.
    EXPECT_EQ(v, r.largest == (uint64_t)-1 ? 0xFFFFFFFFu : r.largest);
  }
  // The table in its order, as state files and the debugger see it.
  const char* const names[] = {"a", "b", "c", "d", "m", "dsp", "cl", "sw", "al", "s", "p", "f", "pc", "key_buf",
                               "carry", "prev_carry", "sleeping", "display_on", "blink",
                               "stopwatch_keeps_display", "alarm_active", "sw_started", "sw_decrement", "scwp",
                               "wakeup_pending", "rom_page", "sp", "key_down", "clock_offset_us", "last_second",
                               "last_hour", "sw_base", "sw_saved_at_us", "frozen_time", "frozen_start_us",
                               "beep_count", "patent_rom", "stack"};
  // Comparing the count first catches a register appended to the table, which the loop over the
  // names would miss, and keeps the loop from asking for an entry that does not exist.
  ASSERT_EQ(sim_get_register_count(fx.sim, fx.st->chip), (int)(sizeof names / sizeof names[0]));
  for (int i = 0; i < (int)(sizeof names / sizeof names[0]); i++)
    EXPECT_STREQ(sim_get_register_info(fx.sim, fx.st->chip, i)->name, names[i]);
  EXPECT_TRUE(write_chip_register_by_name(fx.sim, fx.st->chip, "a", 0, 0x123456789012));
  EXPECT_EQ(cricket_get_reg(fx.st->a), 0x123456789012u);
}

// The address space is one bank of 16 pages with 256 words each. The maximum of 4096 is one past
// the last address, and a word has ten bits, so 01777 fits and 02000 is refused. The read after
// the refused writes must still find 01777.
TEST_F(CricketChip, RomOperations) {
  const processor_ops_t* ops = fx.sim->ops;
  EXPECT_EQ(ops->get_max_rom_bank(fx.sim), 1);
  EXPECT_EQ(ops->get_rom_page_size(fx.sim), 256);
  EXPECT_EQ(ops->get_max_rom_addr(fx.sim), 4096);
  EXPECT_EQ(ops->get_max_ram_addr(fx.sim), 0);
  rom_word_t w = 01777;
  EXPECT_TRUE(ops->write_rom(fx.sim, 0, 4095, &w));
  w = 02000;
  EXPECT_FALSE(ops->write_rom(fx.sim, 0, 4095, &w));
  w = 1;
  EXPECT_FALSE(ops->write_rom(fx.sim, 1, 0, &w));
  EXPECT_FALSE(ops->write_rom(fx.sim, 0, 4096, &w));
  rom_word_t r = 0;
  EXPECT_TRUE(ops->read_rom(fx.sim, 0, 4095, &r));
  EXPECT_EQ(r, 01777);
  EXPECT_FALSE(ops->read_rom(fx.sim, 0, 4096, &r));
  EXPECT_FALSE(ops->read_rom(fx.sim, 1, 0, &r));
  // The outputs start out as the opposite of what is expected, a non-null pointer and two true
  // flags, so the checks fail if the call returns true without filling them in.
  plugged_module_t* module = (plugged_module_t*)&r;
  bool ram = true, we = true;
  EXPECT_TRUE(ops->get_page_info(fx.sim, 0, 15, &module, &ram, &we));
  EXPECT_EQ(module, nullptr);
  EXPECT_FALSE(ram);
  EXPECT_FALSE(we);
  EXPECT_FALSE(ops->get_page_info(fx.sim, 0, 16, nullptr, nullptr, nullptr));
  EXPECT_FALSE(ops->get_page_info(fx.sim, 1, 0, nullptr, nullptr, nullptr));
}

// A page exists only if the ROM has words in it: with 0x100 to 0x1FF present, page 1 is reported
// and its neighbours 0 and 2 are not. The successful call also shows that the output pointers may
// be null.
TEST(CricketRom, PageInformationNeedsAWordOfThePage) {
  cricket_fixture_t fx;
  cricket_options_t options;
  options.rom_base = 0x100;
  options.rom_size = 0x100;
  ASSERT_TRUE(cricket_open(&fx, ".org 0x100\n sleep\n", options));
  EXPECT_FALSE(fx.sim->ops->get_page_info(fx.sim, 0, 0, nullptr, nullptr, nullptr));
  EXPECT_TRUE(fx.sim->ops->get_page_info(fx.sim, 0, 1, nullptr, nullptr, nullptr));
  EXPECT_FALSE(fx.sim->ops->get_page_info(fx.sim, 0, 2, nullptr, nullptr, nullptr));
  rom_word_t r;
  EXPECT_FALSE(fx.sim->ops->read_rom(fx.sim, 0, 0, &r));
  EXPECT_TRUE(fx.sim->ops->read_rom(fx.sim, 0, 0x100, &r));
  cricket_close(&fx);
}

TEST_F(CricketChip, ProgramCounterAndTransferTargets) {
  const processor_ops_t* ops = fx.sim->ops;
  ops->set_pc(fx.sim, 0x345);
  EXPECT_EQ(fx.st->pc, 0x345);
  EXPECT_EQ(fx.st->rom_page, 3);
  // Addresses are cut to twelve bits, so 0x1FFF becomes 0xFFF. rom_page is taken from the new pc,
  // as later jumps would otherwise go to the old page.
  ops->set_pc(fx.sim, 0x1FFF);
  EXPECT_EQ(fx.st->pc, 0xFFF);
  EXPECT_EQ(fx.st->rom_page, 15);
  EXPECT_TRUE(ops->at_instruction_boundary(fx.sim));

  uint32_t target = 0;
  // The stack has two entries and a return takes the one sp does not index: stack[1] for sp 0 and,
  // one step back, stack[0] for sp 1.
  fx.st->stack[0] = 0x111;
  fx.st->stack[1] = 0x222;
  fx.st->sp = 0;
  EXPECT_TRUE(ops->get_transfer_target(fx.sim, 00520, &target));
  EXPECT_EQ(target, 0x222u);
  fx.st->sp = 1;
  EXPECT_TRUE(ops->get_transfer_target(fx.sim, 00520, &target));
  EXPECT_EQ(target, 0x111u);
  // keys -> rom address: the current page while the next word stays in the
  // page of this one, else the next word's page.
  fx.st->key_buf = 7;
  fx.st->pc = 0x123;
  // rom_page differs from the page of pc on purpose. At 0x123 the next word is still in page 1, so
  // page 5 is used and key 7 gives 0x507; at 0x1FF the next word is 0x200, so page 2 wins and
  // gives 0x207.
  fx.st->rom_page = 5;
  EXPECT_TRUE(ops->get_transfer_target(fx.sim, 00220, &target));
  EXPECT_EQ(target, 0x507u);
  fx.st->pc = 0x1FF;
  EXPECT_TRUE(ops->get_transfer_target(fx.sim, 00220, &target));
  EXPECT_EQ(target, 0x207u);
  // A jsb is not resolved from the machine state. Its target follows from the word and its
  // address, and the disassembler supplies it.
  EXPECT_FALSE(ops->get_transfer_target(fx.sim, 00401, &target));
}

// The instruction texts, one row per encoding as a literal word.
TEST(CricketDisassembler, Texts) {
  // In words whose low two bits are 10, bits 2 to 4 are the field and the five bits above the
  // operation: 00052 is operation 1 on field 2, x. The first 32 rows take each operation on x, the
  // next seven operation 1 on the other fields. Pointer operands are coded: an upper digit of 7
  // means 1 in 00714 but 7 in 00754. Words without a meaning read "op @" and their octal value.
  struct row_t {
    uint16_t word;
    const char* text;
    int transfer;
  } rows[] = {
      {00012, "if c[x] = 0", 0},       {00052, "0 -> c[x]", 0},        {00112, "c + 1 -> c[x]", 0},
      {00152, "c - 1 -> c[x]", 0},     {00212, "if c[x] # 0", 0},      {00252, "c + c -> c[x]", 0},
      {00312, "0 - c -> c[x]", 0},     {00352, "0 - c - 1 -> c[x]", 0}, {00412, "a exchange c[x]", 0},
      {00452, "c -> a[x]", 0},         {00512, "a + c -> a[x]", 0},    {00552, "a - c -> a[x]", 0},
      {00612, "if a >= c[x]", 0},      {00652, "if a[x] # 0", 0},      {00712, "a + c -> c[x]", 0},
      {00752, "a - c -> c[x]", 0},     {01012, "if a >= b[x]", 0},     {01052, "0 -> a[x]", 0},
      {01112, "a + 1 -> a[x]", 0},     {01152, "a - 1 -> a[x]", 0},    {01212, "a -> b[x]", 0},
      {01252, "a exchange b[x]", 0},   {01312, "a + b -> a[x]", 0},    {01352, "a - b -> a[x]", 0},
      {01412, "0 -> b[x]", 0},         {01452, "if b[x] = 0", 0},      {01512, "b -> c[x]", 0},
      {01552, "b exchange c[x]", 0},   {01612, "shift right a[x]", 0}, {01652, "shift left a[x]", 0},
      {01712, "shift right b[x]", 0},  {01752, "shift right c[x]", 0},
      {00042, "0 -> c[p]", 0},         {00046, "0 -> c[m]", 0},        {00056, "0 -> c[w]", 0},
      {00062, "0 -> c[wp]", 0},        {00066, "0 -> c[ms]", 0},       {00072, "0 -> c[xs]", 0},
      {00076, "0 -> c[s]", 0},
      {00000, "nop", 0},               {01700, "nop", 0},              {00304, "1 -> s 3", 0},
      {00114, "11 -> p", 0},           {00714, "1 -> p", 0},           {00014, "op @0014", 0},
      {00020, "clear s 0-7", 0},       {00120, "clear s 8-15", 0},     {00220, "keys -> rom address", 3},
      {00320, "p + 1 -> p", 0},        {00420, "p - 1 -> p", 0},       {00520, "return", 7},
      {00620, "sleep", 0},             {00720, "op @0720", 0},         {00324, "if s 3 = 0", 1},
      {00530, "load constant 5", 0},   {01130, "load constant 9", 0},  {01230, "op @1230", 0},
      {00034, "clear registers", 0},   {00134, "c exchange d", 0},     {00234, "m -> c", 0},
      {00334, "d -> c", 0},            {00434, "c -> m", 0},           {00534, "op @0534", 0},
      {00734, "display on", 0},        {01034, "display off", 0},      {01134, "display blink", 0},
      {01234, "f -> a[p]", 0},         {01334, "a[p] -> f", 0},        {01434, "wakeup every second", 0},
      {01534, "wakeup off", 0},        {01634, "op @1634", 0},         {01734, "dsp -> a", 0},
      {00240, "select rom 2", 0},      {00344, "0 -> s 3", 0},         {00754, "if p # 7", 1},
      {00364, "delayed rom 3", 0},     {00010, "op @0010", 0},         {00050, "op @0050", 0},
      {00060, "op @0060", 0},          {00070, "op @0070", 0},
      {00074, "cl -> a", 0},           {00174, "a -> cl (rs)", 0},     {00274, "a -> cl", 0},
      {00374, "cl -> dsp", 0},         {00474, "a -> al", 0},          {00574, "sw -> a", 0},
      {00674, "a -> sw", 0},           {00774, "sw -> dsp", 0},        {01074, "sw dec", 0},
      {01174, "al -> dsp", 0},         {01274, "sw inc", 0},           {01374, "a -> dsp", 0},
      {01474, "al -> a", 0},           {01574, "sw start", 0},         {01674, "sw stop", 0},
      {01774, "al toggle", 0},
  };
  for (const row_t& r : rows) {
    char text[64];
    // Starts at -1 so that a row expecting 0 fails if the kind is never written.
    int transfer = -1;
    ASSERT_TRUE(cricket_instruction_text(r.word, 0x105, 0, text, sizeof text, &transfer, nullptr));
    EXPECT_STREQ(text, r.text) << std::oct << r.word;
    EXPECT_EQ(transfer, r.transfer) << std::oct << r.word;
  }
  // Calls and jumps go to the page of the word.
  struct jump_t {
    uint16_t word;
    int hint;
    const char* text;
    int transfer;
  } jumps[] = {{00401, 0, "jsb %s", 5}, {00403, 0, "if no carry go to %s", 1}, {00403, 1, "go to %s", 2}};
  // The hint changes the wording and the kind of 00403 but not its target. The %s is left in the
  // text for the caller to put in a label or address.
  for (const jump_t& j : jumps) {
    char text[64];
    int transfer = -1;
    uint32_t target = 0;
    ASSERT_TRUE(cricket_instruction_text(j.word, 0x105, j.hint, text, sizeof text, &transfer, &target));
    EXPECT_STREQ(text, j.text);
    EXPECT_EQ(transfer, j.transfer);
    EXPECT_EQ(target, 0x140u);
  }
  char text[8];
  EXPECT_FALSE(cricket_instruction_text(02000, 0, 0, text, sizeof text, nullptr, nullptr));
}

TEST_F(CricketChip, DisassembleSlot) {
  rom_word_t w = 00401;
  sim_write_rom(fx.sim, 0, 0x105, &w);
  char text[80];
  EXPECT_TRUE(sim_disassemble_at(fx.sim, 3, 0, 0x105, 0, 0, 0, 0, text, sizeof text));
  // The listing is in octal: address 0x105 prints as 0405 and the target 0x140 as 0500, with the
  // bank in front.
  EXPECT_STREQ(text, "0405: 0401  <label>  jsb 0-0500");
  disasm_args_t args = {};
  args.address = 0x105;
  // The hint goes in as 1 and must come back as 0, so a call does not pass a stale hint on to the
  // next word, while the address moves on by one.
  args.branch_hint = 1;
  EXPECT_TRUE(fx.sim->ops->disassemble(fx.sim, &args, text, sizeof text));
  EXPECT_EQ(args.address, 0x106);
  EXPECT_EQ(args.branch_hint, 0);
  EXPECT_EQ(args.transfer_kind, TRANSFER_CALL);
  EXPECT_EQ(args.target_address, 0x140);
  // The successful call advanced the address, so it is set back; the refusal then comes from the
  // continuation flag alone, not from the word.
  args.address = 0x105;
  args.continuation = 1;
  EXPECT_FALSE(fx.sim->ops->disassemble(fx.sim, &args, text, sizeof text));
}

TEST(CricketDisassembler, AbsentWordsHaveNoText) {
  cricket_fixture_t fx;
  cricket_options_t options;
  options.rom_base = 0x100;
  options.rom_size = 0x100;
  ASSERT_TRUE(cricket_open(&fx, ".org 0x100\n sleep\n", options));
  char text[80];
  // 0x0FF lies one below the first word present, so this pair of calls checks the lower edge of
  // the ROM exactly.
  EXPECT_FALSE(sim_disassemble_at(fx.sim, 0, 0, 0x0FF, 0, 0, 0, 0, text, sizeof text));
  EXPECT_TRUE(sim_disassemble_at(fx.sim, 0, 0, 0x100, 0, 0, 0, 0, text, sizeof text));
  EXPECT_STREQ(text, "sleep");
  cricket_close(&fx);
}

}  // namespace
